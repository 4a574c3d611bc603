// What screen readers are told of a template's controls: the accessible
// name of each, the label that stands for a field, and the radio button role.
#pragma once

#include <QString>
#include <map>

#include "ui/framework/dialog_template.h"

class QWidget;

// A caption as it is drawn and read: "&&" is one ampersand, and a single '&'
// (the mark of the access key) is left out.
QString StripAccessKeyMarks(const QString& strCaption);

// The label of a field or list: the static text that stands before it on its
// row, or else right above it. nullptr when there is none.
const CControlTemplate* FindLabelBefore(const CDialogTemplate& tmpl, const CControlTemplate& ctl);

// The accessible name of a control, as the template gives it: its own
// accessible name; for fields, lists, tab strips and progress bars the text
// of the label before it, without its access key and a closing colon; for
// the other kinds their caption, whose changes the toolkit follows. Empty
// when the control is named by its caption or has no name.
QString TemplateAccessibleName(const CDialogTemplate& tmpl, const CControlTemplate& ctl);

// Gives every control of a built template its accessible name, and makes
// the label that names a field or list its buddy (for the screen reader's
// "label for" relation) when the label has none.
void NameControlsForScreenReaders(const CDialogTemplate& tmpl,
                                  const std::map<int, QWidget*>& items);

// Installs, once, the accessible interfaces of the framework's own controls:
// CRadioButton is read as a radio button, checked or not, although the
// framework clears the buttons of its group itself.
void InstallFrameworkAccessibility();
