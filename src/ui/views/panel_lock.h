// Locking a panel's controls while a run holds the window: buttons, radio
// buttons, check boxes, lists of choices and labels are disabled; text
// fields, the tab strip and the report list keep showing what they show but
// take no input (a text field becomes read-only, a list ignores the mouse
// and the keys), so that no focus moves because a control went away.
#pragma once

#include <initializer_list>

class CDialog;

// Locks (bLocked) or unlocks the controls nIds of window. Unlocking
// enables every control again; the panel then applies its own rules.
void LockControls(CDialog& window, std::initializer_list<int> nIds, bool bLocked);
