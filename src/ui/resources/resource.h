// Numbers of the dialog templates, pictures and controls. The control
// numbers are how every part of the window names a control; they must never
// change, because the templates, the handlers and the tests share them.
#pragma once

// The standard commands, IDOK and IDCANCEL, are the framework's.
#include "ui/framework/commands.h"

// Dialog templates.
constexpr int IDD_MAIN = 102;
constexpr int IDD_HELP = 129;
constexpr int IDD_SPLASH = 131;
constexpr int IDD_EDIT_STRING = 134;
constexpr int IDD_NOTE = 135;

// Pictures.
constexpr int IDI_MAIN = 128;    // icon, 32 x 32
constexpr int IDB_SPLASH = 133;  // splash bitmap, 500 x 200

// Main window, template 102.
constexpr int IDC_GENERATE = 3;
constexpr int IDC_LOAD = 4;
constexpr int IDC_SAVE = 5;
constexpr int IDC_ABOUT = 6;
constexpr int IDC_PROGRESS = 1002;
constexpr int IDC_OUTPUT_FILE = 1009;
constexpr int IDC_OVERWRITE = 1010;
constexpr int IDC_FORMULA_LIST = 1013;
constexpr int IDC_INCLUDE = 1016;
constexpr int IDC_EXPRESSION = 1018;
constexpr int IDC_REMOVE = 1019;
constexpr int IDC_SIZE_BYTE = 1020;
constexpr int IDC_SIZE_WORD = 1021;
constexpr int IDC_SIZE_DWORD = 1022;
constexpr int IDC_FORMULA_HELP = 1023;
// The byte order buttons keep the names of their first captions, which had
// the orders the wrong way round: 1024 is "Big endian (eg, 01234567h)" (code
// 0, most significant byte first), 1025 "Little endian (eg, 67452301h)".
constexpr int IDC_ORDER_LITTLE = 1024;
constexpr int IDC_ORDER_BIG = 1025;
constexpr int IDC_RANGE_START = 1026;
constexpr int IDC_RANGE_END = 1027;
constexpr int IDC_RANGE_STEP = 1028;
constexpr int IDC_RANGE_HELP = 1029;
constexpr int IDC_FORMULA_TABS = 1030;
constexpr int IDC_INCLUDED_COUNT = 1031;
constexpr int IDC_BROWSE_OUTPUT = 1032;
constexpr int IDC_PROGRESS_LABEL = 1033;
constexpr int IDC_PERCENT = 1034;
constexpr int IDC_GENERATION_GROUP = 1035;
constexpr int IDC_RANGE_LABEL = 1036;
constexpr int IDC_TO_LABEL = 1037;
constexpr int IDC_STEP_LABEL = 1038;
constexpr int IDC_OUTPUT_GROUP = 1039;
constexpr int IDC_OUTPUT_FILE_LABEL = 1040;
constexpr int IDC_FORMAT_LABEL = 1041;
constexpr int IDC_LIST_LABEL = 1042;
constexpr int IDC_DATA_SIZE_LABEL = 1043;
constexpr int IDC_CONTROL_LABEL = 1044;
constexpr int IDC_BYTE_ORDER_LABEL = 1045;
constexpr int IDC_BROWSE_INPUT = 1047;
constexpr int IDC_FORMAT_HELP = 1048;
constexpr int IDC_RENAME = 1049;
constexpr int IDC_COMMENTS = 1057;
constexpr int IDC_COMMENTS_LABEL = 1058;
constexpr int IDC_TYPE_FORMULA = 1059;
constexpr int IDC_TYPE_FILENAME = 1060;
constexpr int IDC_USE_SIZE = 1061;
constexpr int IDC_TYPE_LABEL = 1062;
constexpr int IDC_POV_STRING = 1063;
constexpr int IDC_FORMAT = 1064;
constexpr int IDC_UP = 1067;
constexpr int IDC_DOWN = 1068;
constexpr int IDC_PREVIEW = 1070;
constexpr int IDC_PRESETS = 1071;
constexpr int IDC_FORMULA_NOTE = 1072;
constexpr int IDC_RECENT = 1073;  // beside Load: the recent projects
constexpr int IDC_EXPORT = 1074;  // beside Preview: the exports without the plot
// The row of how the formula's values are written as integers.
constexpr int IDC_INT_LABEL = 1080;
constexpr int IDC_INT_SIGNED = 1081;
constexpr int IDC_INT_BITS = 1082;
constexpr int IDC_INT_BITS_LABEL = 1083;
constexpr int IDC_INT_OVERFLOW = 1084;
constexpr int IDC_INT_ROUNDING = 1086;

// Help dialog, template 129, and note dialog, template 135.
constexpr int IDC_HELP_TEXT = 1053;  // also the note dialog's text
constexpr int IDC_HELP_TABS = 1054;

// Splash, template 131.
constexpr int IDC_SPLASH_PICTURE = 1055;

// Edit-string dialog, template 134.
constexpr int IDC_EDIT_STRING = 1065;
constexpr int IDC_STRING_HELP = 1069;
