// Numbers of the dialog templates, pictures and controls. Every part of the
// window names a control by these numbers; they must never change.
#pragma once

// Dialog templates.
enum : int {
    IDD_MAIN = 102,
    IDD_HELP = 129,
    IDD_SPLASH = 131,
    IDD_EDIT_STRING = 134,
    IDD_NOTE = 135,
};

// Pictures.
enum : int {
    IDR_MAINFRAME = 128,  // icon group: the grey moon
    IDB_SPLASH = 133,     // the splash bitmap
};

// Standard commands.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
};

// Main window (template 102).
enum : int {
    IDC_GENERATE = 3,
    IDC_LOAD = 4,
    IDC_SAVE = 5,
    IDC_ABOUT = 6,
    IDC_PROGRESS = 1002,
    IDC_OUTPUT_FILE = 1009,
    IDC_OVERWRITE = 1010,
    IDC_FORMULA_LIST = 1013,
    IDC_INCLUDE = 1016,
    IDC_EXPRESSION = 1018,
    IDC_REMOVE = 1019,
    IDC_SIZE_BYTE = 1020,
    IDC_SIZE_WORD = 1021,
    IDC_SIZE_DWORD = 1022,
    IDC_FORMULA_HELP = 1023,
    IDC_ORDER_LITTLE = 1024,
    IDC_ORDER_BIG = 1025,
    IDC_RANGE_START = 1026,
    IDC_RANGE_END = 1027,
    IDC_RANGE_STEP = 1028,
    IDC_RANGE_HELP = 1029,
    IDC_FORMULA_TABS = 1030,
    IDC_INCLUDED_COUNT = 1031,
    IDC_BROWSE_OUTPUT = 1032,
    IDC_GENERATING_LABEL = 1033,
    IDC_PERCENT = 1034,
    IDC_GENERATION_GROUP = 1035,
    IDC_RANGE_LABEL = 1036,
    IDC_TO_LABEL = 1037,
    IDC_STEPS_LABEL = 1038,
    IDC_OUTPUT_GROUP = 1039,
    IDC_OUTPUT_FILE_LABEL = 1040,
    IDC_FORMAT_LABEL = 1041,
    IDC_LIST_LABEL = 1042,
    IDC_SIZE_LABEL = 1043,
    IDC_CONTROL_LABEL = 1044,
    IDC_ORDER_LABEL = 1045,
    IDC_BROWSE_INPUT = 1047,
    IDC_FORMAT_HELP = 1048,
    IDC_RENAME = 1049,
    IDC_COMMENTS = 1057,
    IDC_COMMENTS_LABEL = 1058,
    IDC_TYPE_FORMULA = 1059,
    IDC_TYPE_FILENAME = 1060,
    IDC_USE_SIZE = 1061,
    IDC_TYPE_LABEL = 1062,
    IDC_POV_STRING = 1063,
    IDC_FORMAT = 1064,
    IDC_UP = 1067,
    IDC_DOWN = 1068,
};

// Splash (template 131).
enum : int {
    IDC_SPLASH_PICTURE = 1055,
};

// Help (template 129), edit-string (134) and note (135) dialogs.
enum : int {
    IDC_HELP_TEXT = 1053,  // also the note dialog's text
    IDC_HELP_TABS = 1054,
    IDC_EDIT_STRING = 1065,
    IDC_STRING_HELP = 1069,
};
