// Dialog templates as data: a dialog's caption, size, font and style, and per
// control its number, kind, caption, rectangle, growth and style. Positions
// and sizes are in dialog units of the dialog's font: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth
// of its height. CDialog builds its window from one of these.
//
// The rectangles give the layout at the window's smallest size. A window
// whose controls all stay has that size and no other; once one control
// grows along an axis, the window can be made larger along it, and every
// control follows its growth rule.
#pragma once

#include <string_view>
#include <vector>

enum class EControlKind {
    GroupBox,
    TabStrip,       // tabs only: one row, scroll buttons, no pages
    Edit,           // single line, scrolls sideways
    MultiLineEdit,  // several lines, vertical scroll bar; Enter presses the default button
    PushButton,
    DefPushButton,  // the dialog's default button
    RadioButton,
    CheckBox,
    DropDownList,  // not editable, never sorted
    ReportList,    // columns with headers, one selected row
    ProgressBar,
    Static,   // text; left, right or centred; tabs expanded
    Picture,  // a bitmap resource, see CControlTemplate::nImage
};

// Control style flags, or-ed together in CControlTemplate::nStyle.
enum EControlStyle : unsigned {
    CS_NONE = 0,
    CS_DISABLED = 1u << 0,     // disabled at creation
    CS_RIGHT = 1u << 1,        // static text aligned right
    CS_CENTER = 1u << 2,       // static text centred
    CS_TRANSPARENT = 1u << 3,  // lies beneath the other controls, which show over it
    CS_SUNKEN = 1u << 4,       // thin sunken edge
    CS_BORDER = 1u << 5,       // edit fields and report list
    CS_VSCROLL = 1u << 6,      // vertical scroll bar
    // Static text on one line that, when it does not fit, is drawn with an
    // ellipsis in its middle and shows the whole text as its tooltip.
    CS_PATHELLIPSIS = 1u << 7,
    // The same for text that is no path: its beginning and an ellipsis.
    CS_ENDELLIPSIS = 1u << 8,
};

// Dialog style flags, or-ed together in CDialogTemplate::nStyle.
enum EDialogStyle : unsigned {
    DS_NONE = 0,
    DS_MINIMIZEBOX = 1u << 0,  // title bar has a minimise box
    DS_MAXIMIZEBOX = 1u << 1,  // title bar has a maximise box
    DS_TOOLWINDOW = 1u << 2,   // small tool-window caption
    DS_FRAMELESS = 1u << 3,    // no caption and no frame
    DS_CENTER = 1u << 4,       // centred on the screen; otherwise over the owner
};

// How a control follows when its window is larger than the template: each
// edge moves by a share, in percent, of the extra width (left and right
// edges) or height (top and bottom edges). All 0: the control stays where
// the template puts it; left and right 100: it moves with the right edge;
// left 0 and right 100: it stretches across. Shares between 0 and 100 let
// two side-by-side parts of a window split the extra width.
struct CGrowth {
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;

    bool GrowsAcross() const { return nLeft != 0 || nRight != 0; }
    bool GrowsDown() const { return nTop != 0 || nBottom != 0; }
};

struct CControlTemplate {
    int nId = 0;
    EControlKind kind = EControlKind::Static;
    std::string_view strCaption;       // '&' marks the access key of the next letter
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    CGrowth growth = {};               // when the window is larger than the template
    unsigned nStyle = CS_NONE;
    // Radio buttons with the same non-zero group clear each other when the
    // user clicks one. Other controls leave it 0.
    int nGroup = 0;
    // Picture controls: the bitmap resource number shown.
    int nImage = 0;
    // What a screen reader calls the control when its caption, or the label
    // that stands before it, does not tell it apart; empty for those.
    std::string_view strAccessibleName = {};
    // Labels and group boxes with an access key: the control the key moves
    // the focus to. 0: the next control in template order that takes the
    // focus.
    int nKeyTarget = 0;

    // This row with its accessible name, for a template's table:
    //     CControlTemplate{IDC_HELP, K::PushButton, "&Help", ...}.Named("Help on formulae")
    constexpr CControlTemplate Named(std::string_view strName) const {
        CControlTemplate named = *this;
        named.strAccessibleName = strName;
        return named;
    }
    // This row with the control its access key moves the focus to:
    //     CControlTemplate{IDC_GROUP, K::GroupBox, "&Group", ...}.KeyMovesTo(IDC_FIELD)
    constexpr CControlTemplate KeyMovesTo(int nTarget) const {
        CControlTemplate moved = *this;
        moved.nKeyTarget = nTarget;
        return moved;
    }
};

struct CDialogTemplate {
    int nId = 0;
    std::string_view strCaption;
    int cx = 0, cy = 0;  // client size in dialog units
    std::string_view strFontName;
    int nPointSize = 8;
    unsigned nStyle = DS_NONE;
    // Template order: the order of creation and of the Tab key.
    std::vector<CControlTemplate> controls;

    // Whether the window can be made wider, or higher, than the template.
    bool GrowsAcross() const {
        for (const CControlTemplate& c : controls) {
            if (c.growth.GrowsAcross()) {
                return true;
            }
        }
        return false;
    }
    bool GrowsDown() const {
        for (const CControlTemplate& c : controls) {
            if (c.growth.GrowsDown()) {
                return true;
            }
        }
        return false;
    }
};
