// The dialog templates of the program, written as data tables.
#pragma once

#include "ui/framework/dialog_template.h"
#include "ui/resources/resource.h"

// The template with the given number (IDD_MAIN, IDD_HELP, IDD_SPLASH,
// IDD_EDIT_STRING, IDD_NOTE). An unknown number is a programming error and
// throws std::invalid_argument.
const CDialogTemplate& GetDialogTemplate(int nId);
