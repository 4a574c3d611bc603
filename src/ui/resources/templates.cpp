// The dialog templates. Positions and sizes are dialog units; the control
// order is the creation and Tab order.
#include "ui/resources/templates.h"

#include <stdexcept>

namespace {

using K = EControlKind;

// Radio groups of the main window.
constexpr int kGroupDataSize = 1;
constexpr int kGroupByteOrder = 2;
constexpr int kGroupType = 3;

// The templates name this font; MakeDialogFont substitutes an installed one.
constexpr const char* kDialogFont = "MS Sans Serif";

// Growth of the main window's controls. The Generation group takes this
// share, in percent, of the width the window gains and the Output group the
// rest, so that the formula field and the output file field both widen; the
// comments field and the formula list take the height it gains, and what
// lies below them moves down.
constexpr int kLeftShare = 60;
constexpr CGrowth kStay{};
constexpr CGrowth kDown{0, 100, 0, 100};
constexpr CGrowth kCorner{100, 100, 100, 100};
constexpr CGrowth kDownStretch{0, 100, 100, 100};
// The Generation group: across to the split between the groups.
constexpr CGrowth kLeftStretch{0, 0, kLeftShare, 0};
constexpr CGrowth kLeftStretchDown{0, 0, kLeftShare, 100};
// With the split between the groups: the right side of the Generation group
// and the left side of the Output group.
constexpr CGrowth kWithSplit{kLeftShare, 0, kLeftShare, 0};
constexpr CGrowth kWithSplitDown{kLeftShare, 100, kLeftShare, 100};
// The Output group: from the split to the window's right edge.
constexpr CGrowth kRightStretch{kLeftShare, 0, 100, 0};
constexpr CGrowth kRightStretchDown{kLeftShare, 0, 100, 100};
constexpr CGrowth kRightEdge{100, 0, 100, 0};

// The other dialogs: what fills them stretches, and their buttons keep to
// the right edge.
constexpr CGrowth kFill{0, 0, 100, 100};
constexpr CGrowth kAcross{0, 0, 100, 0};

CDialogTemplate MakeMainTemplate() {
    CDialogTemplate t;
    t.nId = IDD_MAIN;
    t.strCaption = "Serivox  -  v1.1";
    t.cx = 488;
    t.cy = 186;
    t.strFontName = kDialogFont;
    t.nPointSize = 8;
    t.nStyle = DS_MINIMIZEBOX | DS_MAXIMIZEBOX | DS_CENTER;
    // Access keys are unique in the window. The key of a heading moves the
    // focus to what it heads: the Generation group's to the formula field
    // (not to the tab strip, the next control), a radio group's heading to
    // the group's checked button. Where a heading and a button claimed one
    // letter, one of them gave way: the data size took the z of Use Size,
    // the byte order the t of POV str, the Generation group the r of the
    // output file's Browse; the formula list's heading "Output" has none
    // (its letters are taken), and the range's heading has the x.
    t.controls = {
        CControlTemplate{IDC_GENERATION_GROUP, K::GroupBox, "Gene&ration", 3, 1, 341, 162,
                         kLeftStretchDown, CS_TRANSPARENT}
            .KeyMovesTo(IDC_EXPRESSION),
        CControlTemplate{IDC_FORMULA_TABS, K::TabStrip, "Tab1", 8, 13, 332, 130, kLeftStretchDown}
            .Named("Formulae"),
        // Narrower by the presets button beside it, whose caption is a
        // downward triangle: it opens the menu of presets.
        CControlTemplate{IDC_EXPRESSION, K::Edit, "", 13, 30, 282, 12, kLeftStretch, CS_BORDER}
            .Named("Expression or input file"),
        CControlTemplate{IDC_PRESETS, K::PushButton, "\u25BE", 297, 30, 13, 12, kWithSplit}.Named(
            "Presets"),
        CControlTemplate{IDC_FORMULA_HELP, K::PushButton, "&Help", 312, 30, 23, 12, kWithSplit}
            .Named("Help on formulae"),
        // Under the field: where the formula fails, or the range of its
        // values; in the dialog's font, a line's height above the headings
        // of the rows below.
        CControlTemplate{IDC_FORMULA_NOTE, K::Static, "", 13, 42, 322, 9, kLeftStretch,
                         CS_ENDELLIPSIS}
            .Named("Formula check"),
        {IDC_DATA_SIZE_LABEL, K::Static, "Data type (si&ze)", 13, 52, 92, 8},
        {IDC_SIZE_BYTE, K::RadioButton, "Bytes  (DB)", 22, 64, 104, 8, kStay, CS_NONE,
         kGroupDataSize},
        {IDC_SIZE_WORD, K::RadioButton, "Words  (DW)", 22, 74, 104, 8, kStay, CS_NONE,
         kGroupDataSize},
        {IDC_SIZE_DWORD, K::RadioButton, "Double Words  (DD)", 22, 84, 104, 8, kStay, CS_NONE,
         kGroupDataSize},
        {IDC_BYTE_ORDER_LABEL, K::Static, "Data &type (order)", 117, 52, 92, 8, kStay, CS_DISABLED},
        {IDC_ORDER_LITTLE, K::RadioButton, "Big endian (eg, 01234567h)", 126, 64, 140, 8, kStay,
         CS_DISABLED, kGroupByteOrder},
        {IDC_ORDER_BIG, K::RadioButton, "Little endian (eg, 67452301h)", 126, 74, 140, 8, kStay,
         CS_DISABLED, kGroupByteOrder},
        // How the values become integers: "Written as [Signed] [all] bits,"
        // under the byte order buttons, then the overflow and the rounding
        // lists one above the other beside Include, where the panel has room
        // (their tooltips tell what they choose). The lists' heights include
        // the opened list.
        {IDC_INT_LABEL, K::Static, "Written as", 128, 85, 32, 8},
        CControlTemplate{IDC_INT_SIGNED, K::DropDownList, "", 161, 83, 56, 30, kStay, CS_VSCROLL}
            .Named("Written as"),
        CControlTemplate{IDC_INT_BITS, K::Edit, "", 219, 83, 16, 12, kStay, CS_BORDER}.Named(
            "Bits"),
        {IDC_INT_BITS_LABEL, K::Static, "bits,", 237, 85, 18, 8},
        CControlTemplate{IDC_INT_OVERFLOW, K::DropDownList, "", 211, 97, 52, 30, kStay, CS_VSCROLL}
            .Named("Overflow"),
        CControlTemplate{IDC_INT_ROUNDING, K::DropDownList, "", 211, 111, 62, 40, kStay, CS_VSCROLL}
            .Named("Rounded"),
        {IDC_TYPE_LABEL, K::Static, "T&ype of formula", 255, 52, 54, 8, kWithSplit},
        {IDC_TYPE_FORMULA, K::RadioButton, "Formula", 266, 64, 69, 8, kWithSplit, CS_NONE,
         kGroupType},
        // Between the two type buttons, and in no group.
        {IDC_POV_STRING, K::PushButton, "POV str", 282, 75, 34, 10, kWithSplit},
        {IDC_TYPE_FILENAME, K::RadioButton, "Filename", 266, 86, 69, 8, kWithSplit, CS_NONE,
         kGroupType},
        CControlTemplate{IDC_BROWSE_INPUT, K::PushButton, "&Browse", 282, 96, 34, 10, kWithSplit}
            .Named("Browse for the input file"),
        {IDC_USE_SIZE, K::PushButton, "Use Size", 282, 107, 34, 10, kWithSplit},
        {IDC_CONTROL_LABEL, K::Static, "&Control", 13, 98, 29, 8},
        {IDC_REMOVE, K::PushButton, "Re&move", 22, 107, 38, 12},
        {IDC_RENAME, K::PushButton, "Re&name", 63, 107, 38, 12},
        {IDC_INCLUDE, K::CheckBox, "&Include this formula in output", 105, 107, 106, 12},
        {IDC_COMMENTS_LABEL, K::Static, "Comments:", 13, 121, 56, 8},
        {IDC_COMMENTS, K::MultiLineEdit, "", 22, 130, 313, 12, kLeftStretchDown,
         CS_BORDER | CS_VSCROLL},
        {IDC_RANGE_LABEL, K::Static, "Range of the variable, &x, is from", 8, 148, 102, 8, kDown},
        {IDC_RANGE_START, K::Edit, "", 112, 146, 40, 12, kDown, CS_BORDER},
        {IDC_RANGE_END, K::Edit, "", 166, 146, 40, 12, kDown, CS_BORDER},
        {IDC_RANGE_STEP, K::Edit, "", 246, 146, 40, 12, kDown, CS_BORDER},
        {IDC_RANGE_HELP, K::PushButton, "H&elp on range", 290, 146, 50, 12, kWithSplitDown},
        {IDC_OUTPUT_GROUP, K::GroupBox, "Output", 348, 1, 137, 162, kRightStretchDown},
        {IDC_OUTPUT_FILE_LABEL, K::Static, "&Output file", 352, 14, 128, 8, kRightStretch},
        {IDC_OUTPUT_FILE, K::Edit, "", 361, 24, 119, 12, kRightStretch, CS_BORDER},
        // Wider than its text needs at the usual font, as far as the Browse
        // button leaves room: the indicator does not shrink with a font made
        // smaller to fit a small screen, and the text would be cut.
        {IDC_OVERWRITE, K::CheckBox, "Over&write", 361, 38, 60, 8, kWithSplit},
        CControlTemplate{IDC_BROWSE_OUTPUT, K::PushButton, "Browse", 446, 38, 34, 10, kRightEdge}
            .Named("Browse for the output file"),
        {IDC_FORMAT_LABEL, K::Static, "&Format", 352, 52, 128, 8, kRightStretch},
        // The height includes the opened list.
        {IDC_FORMAT, K::DropDownList, "", 361, 61, 119, 76, kRightStretch, CS_VSCROLL},
        // Before the format's Help in the Tab order, on its row, where the output group has
        // room; it opens the preview of what the output will hold.
        {IDC_PREVIEW, K::PushButton, "Pre&view", 361, 75, 40, 10, kWithSplit},
        // Beside it, the exports that the Preview offers, without the plot.
        {IDC_EXPORT, K::PushButton, "Export...", 403, 75, 40, 10, kWithSplit},
        CControlTemplate{IDC_FORMAT_HELP, K::PushButton, "Hel&p", 446, 75, 34, 10, kRightEdge}
            .Named("Help on output formats"),
        {IDC_LIST_LABEL, K::Static, "Output", 352, 96, 23, 8, kWithSplit},
        {IDC_FORMULA_LIST, K::ReportList, "List1", 361, 106, 119, 54, kRightStretchDown, CS_BORDER},
        {IDC_UP, K::PushButton, "&Up", 393, 95, 24, 10, kWithSplit},
        {IDC_DOWN, K::PushButton, "&Down", 419, 95, 24, 10, kWithSplit},
        {IDC_INCLUDED_COUNT, K::Static, "0 / 0", 445, 96, 35, 8, kRightEdge, CS_RIGHT},
        // Narrower by the button beside it, whose downward triangle opens
        // the projects loaded and saved last.
        {IDC_LOAD, K::PushButton, "&Load", 3, 168, 44, 15, kDown},
        CControlTemplate{IDC_RECENT, K::PushButton, "\u25BE", 47, 168, 11, 15, kDown}.Named(
            "Recent projects"),
        {IDC_SAVE, K::PushButton, "&Save", 63, 168, 55, 15, kDown},
        {IDC_ABOUT, K::PushButton, "&About", 124, 168, 32, 15, kDown},
        {IDC_GENERATE, K::DefPushButton, "&Generate", 430, 168, 55, 15, kCorner},
        // Under the percentage, leaving the label beside them two lines.
        CControlTemplate{IDC_PROGRESS, K::ProgressBar, "Progress1", 373, 174, 52, 9, kCorner,
                         CS_DISABLED}
            .Named("Progress"),
        {IDC_PERCENT, K::Static, "0%", 373, 164, 52, 8, kCorner, CS_RIGHT | CS_DISABLED},
        {IDC_TO_LABEL, K::Static, "to", 156, 148, 9, 8, kDown},
        // As wide as the row allows up to the percentage and two lines high,
        // for the line that tells what a run wrote, fitted to it uncut.
        {IDC_PROGRESS_LABEL, K::Static, "Generating datafile...", 163, 164, 208, 17, kDownStretch,
         CS_DISABLED},
        {IDC_STEP_LABEL, K::Static, "in steps of", 210, 148, 34, 8, kDown},
    };
    return t;
}

CDialogTemplate MakeHelpTemplate() {
    CDialogTemplate t;
    t.nId = IDD_HELP;
    t.strCaption = "The Amazing Help System...";
    t.cx = 399;
    t.cy = 167;
    t.strFontName = kDialogFont;
    t.controls = {
        {IDC_HELP_TEXT, K::Static, "Static", 4, 14, 393, 151, kFill},
        // Transparent, so that the text shows on its page area.
        CControlTemplate{IDC_HELP_TABS, K::TabStrip, "", 0, 0, 399, 166, kFill, CS_TRANSPARENT}
            .Named("Help pages"),
    };
    return t;
}

CDialogTemplate MakeSplashTemplate() {
    CDialogTemplate t;
    t.nId = IDD_SPLASH;
    t.cx = 333;
    t.cy = 123;
    t.strFontName = kDialogFont;
    t.nStyle = DS_FRAMELESS;
    t.controls = {
        // Disabled, so that mouse input over the picture goes to the window.
        CControlTemplate{IDC_SPLASH_PICTURE, K::Picture, "", 0, 0, 333, 123, kStay, CS_DISABLED, 0,
                         IDB_SPLASH}
            .Named("Serivox v1.1"),
    };
    return t;
}

CDialogTemplate MakeEditStringTemplate() {
    CDialogTemplate t;
    t.nId = IDD_EDIT_STRING;
    t.strCaption = "Edit string...";
    t.cx = 273;
    t.cy = 18;
    t.strFontName = kDialogFont;
    t.nStyle = DS_TOOLWINDOW;
    t.controls = {
        {IDOK, K::DefPushButton, "OK", 250, 3, 20, 12, kRightEdge},
        {IDCANCEL, K::PushButton, "Cancel", 221, 3, 26, 12, kRightEdge},
        CControlTemplate{IDC_EDIT_STRING, K::Edit, "", 3, 3, 189, 12, kAcross, CS_BORDER}.Named(
            "Text"),
        {IDC_STRING_HELP, K::PushButton, "&Help", 195, 3, 23, 12, kRightEdge},
    };
    return t;
}

CDialogTemplate MakeNoteTemplate() {
    CDialogTemplate t;
    t.nId = IDD_NOTE;
    t.strCaption = "A tiny sub-part of the fantastic help system...";
    t.cx = 281;
    t.cy = 74;
    t.strFontName = kDialogFont;
    t.nStyle = DS_TOOLWINDOW;
    t.controls = {
        {IDOK, K::DefPushButton, "Close", 228, 57, 50, 14},
        {IDC_HELP_TEXT, K::Static, "", 3, 3, 275, 51, kStay, CS_SUNKEN},
    };
    return t;
}

}  // namespace

const CDialogTemplate& GetDialogTemplate(int nId) {
    static const CDialogTemplate mainTemplate = MakeMainTemplate();
    static const CDialogTemplate helpTemplate = MakeHelpTemplate();
    static const CDialogTemplate splashTemplate = MakeSplashTemplate();
    static const CDialogTemplate editStringTemplate = MakeEditStringTemplate();
    static const CDialogTemplate noteTemplate = MakeNoteTemplate();
    switch (nId) {
        case IDD_MAIN:
            return mainTemplate;
        case IDD_HELP:
            return helpTemplate;
        case IDD_SPLASH:
            return splashTemplate;
        case IDD_EDIT_STRING:
            return editStringTemplate;
        case IDD_NOTE:
            return noteTemplate;
        default:
            throw std::invalid_argument("unknown dialog template");
    }
}
