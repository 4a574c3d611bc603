// The control classes that CDialog builds from template kinds, with the
// operations the program needs of each. Every operation here is "from code":
// none of them emits the user-event signals that CDialog routes to handlers.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

// The tooltip of a text drawn cut: on a tooltip event of pWidget that has no
// tooltip of its own, shows strWhole when bCut, and hides any tooltip when
// not. Returns whether the event was such a one, and so handled.
bool ShowTipOfCutText(QEvent* pEvent, QWidget* pWidget, bool bCut, const QString& strWhole);

// The focus that an access key of a label or a group box gives pTarget, the
// control it heads: a radio button's group gives its Tab stop (the checked
// button). The key moves the focus only: it presses nothing, and a control
// that is disabled or hidden leaves the focus where it is.
void FocusForAccessKey(QWidget* pTarget);

// Static text: left, right or centred, word-wrapped, with tab characters
// expanded to stops every 8 average character widths. A label with an
// access key ('&') has its buddy, the control that it heads, and the key
// moves the focus there (FocusForAccessKey).
class CStaticText : public QLabel {
    Q_OBJECT
public:
    explicit CStaticText(QWidget* pParent = nullptr);

    // Distance between tab stops in pixels: 8 average character widths of
    // the widget's font (the average of the dialog's base width, unrounded).
    qreal TabStopDistance() const;

    // One line: a text too wide is drawn cut with an ellipsis, and its
    // tooltip is the whole text. A path keeps its beginning and its file's
    // name; any other text its beginning.
    enum class EEllipsis { None, Path, End };
    void SetEllipsis(EEllipsis ellipsis) { m_ellipsis = ellipsis; }
    // Whether the text is drawn as one line (cut with an ellipsis).
    bool IsOneLine() const { return m_ellipsis != EEllipsis::None; }
    // Whether the text is drawn cut with an ellipsis.
    bool IsElided() const;
    // The line as drawn: the text itself, or when it is too wide, for a path
    // its beginning and the part after the last '/' (a file's name) with an
    // ellipsis in place of what lies between, for other text its beginning
    // and an ellipsis.
    QString DrawnText() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    EEllipsis m_ellipsis = EEllipsis::None;
};

// A group box that frames controls which are its siblings, not its
// children: it takes neither the focus nor the mouse input. Its access key
// moves the focus to the control it names (FocusForAccessKey).
class CGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CGroupBox(const QString& strTitle, QWidget* pParent = nullptr);
    void SetKeyTarget(QWidget* pTarget) { m_pKeyTarget = pTarget; }
    QWidget* GetKeyTarget() const { return m_pKeyTarget; }

protected:
    bool event(QEvent* pEvent) override;

private:
    QWidget* m_pKeyTarget = nullptr;
};

// Draws the frame of a scrolling control (a field of several lines, a list)
// once more, above the control. At a fractional scale (1.5x) the toolkit
// rounds the edges of the control's children to whole device pixels, and
// where that rounding goes outwards they cover the frame that the control
// drew beneath them. As a focus frame it follows the control, takes no input
// and is no object of its own for screen readers; unlike one, it always
// lies above the control.
class CFrameOverlay : public QFocusFrame {
    Q_OBJECT
public:
    // paint draws the control's frame with the painter it is given, in the
    // control's coordinates.
    CFrameOverlay(QWidget* pControl, std::function<void(QPainter&)> paint);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::function<void(QPainter&)> m_paint;
};

// Several lines of text with a vertical scroll bar. Enter is left to the
// dialog (it presses the default button); Ctrl+Enter inserts a line break.
// Tab moves the focus on instead of inserting a tab.
class CMultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CMultiLineEdit(QWidget* pParent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};

// A radio button of a template group. A click sets it and clears the other
// buttons of its group; setting it from code touches no other button, so the
// caller decides the state of each button.
class CRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit CRadioButton(QWidget* pParent = nullptr);
    // The buttons of its group, itself included. The group is one Tab stop,
    // its checked button (or the first that is enabled); the arrow keys move
    // to the next or previous enabled button of the group and check it.
    void SetGroupPeers(std::vector<CRadioButton*> peers);
    // The button of its group that Tab stops at: the checked one that is
    // enabled, else the first enabled; itself when it has no group.
    CRadioButton* GroupTabStop();

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    // The whole rectangle of the control takes the click, not only the
    // indicator and the text.
    bool hitButton(const QPoint& pos) const override;
    // An indicator higher than the control is drawn to the control's height.
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // Gives the group's Tab stop the Tab key, and the others none.
    void UpdateGroupTabStop();

    std::vector<CRadioButton*> m_peers;
};

// A check box whose whole rectangle takes the click, and whose indicator is
// drawn no higher than the control.
class CCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CCheckBox(QWidget* pParent = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* pEvent) override;
};

// A strip of tabs without pages: one row, and the frame of a page below it,
// over which the dialog's other controls lie. When the tabs do not fit, two
// scroll buttons as high as the row stand at its end, and the selected tab is
// kept in view whenever it is set or the tabs change. Each tab carries an
// item data pointer. SelChangedByUser is emitted only when the user changes
// the selection (mouse or keyboard).
//
// Indices are those of the items, however many there are. The strip shows
// at most kMaxShownTabs of them at a time, a run of neighbours around the
// selected one, so that a strip of a hundred thousand items is as quick as
// one of a few hundred: selecting an item near either end of the run moves
// the run along.
class CTabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit CTabStrip(QWidget* pParent = nullptr);

    // Inserts a tab at nIndex (clamped to the count); returns its index.
    int InsertItem(int nIndex, const std::string& strText, void* pData = nullptr);
    void DeleteItem(int nIndex);
    void DeleteAllItems();
    // All tabs at once, in place of those there: the tabs are laid out once,
    // not once per tab. The focus stays where it is.
    void SetItems(const std::vector<std::string>& texts);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // -1 when no tab is selected.
    int GetCurSel() const { return currentIndex() < 0 ? -1 : m_nFirst + currentIndex(); }
    // The tabs shown at most, and the item of the first tab shown.
    static constexpr int kMaxShownTabs = 256;
    int GetFirstShownItem() const { return m_nFirst; }
    // Selects the tab and scrolls it into view, also when it was selected.
    void SetCurSel(int nIndex);
    void* GetItemData(int nIndex) const;
    std::string GetItemText(int nIndex) const;
    void SetItemText(int nIndex, const std::string& strText);

    // Height of the row of tabs in pixels.
    int TabRowHeight() const;

    // Whether the selection that SelChangedByUser tells of came from an
    // arrow key (or Home, End...), not a click.
    bool IsChangingByKey() const { return m_bChangingByKey; }
    // A tab chosen by key that acts only once confirmed: Enter or Space
    // then tells of the selection again, as chosen otherwise than by key.
    void SetAwaitingConfirmation(bool bAwaiting) { m_bAwaitingConfirmation = bAwaiting; }

signals:
    void SelChangedByUser();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    // Tabs no higher than the font's height and 7 pixels of padding, so that
    // the row ends above text that a template puts 14 units below the top.
    QSize tabSizeHint(int nIndex) const override;
    // The mouse wheel does not move through the tabs; it goes to the window.
    void wheelEvent(QWheelEvent* pEvent) override;
    // The style lays the scroll buttons out over the whole height of the
    // strip; they are cut back to the row of tabs here.
    void tabLayoutChange() override;
    void showEvent(QShowEvent* pEvent) override;

private:
    QSize TabRowSize() const;
    void ScrollCurrentIntoView();
    // Shows the run of items from nFirst on.
    void ShowItemsFrom(int nFirst);
    // Moves the run so that item nIndex stands in its middle, where the run
    // can be moved; the item is selected.
    void ShowAround(int nIndex);
    // After an item went in or out: the run holds as many items as it can.
    void FillShownRun();
    // Whether item nIndex has a tab now.
    bool IsShown(int nIndex) const { return nIndex >= m_nFirst && nIndex < m_nFirst + count(); }

    struct CItem {
        QString strText;
        void* pData = nullptr;
    };
    std::vector<CItem> m_items;
    int m_nFirst = 0;  // the item of the first tab shown

    int m_nFromCode = 0;  // > 0 while the selection changes from code
    // While SetItems fills the strip, the tab bar lays its tabs out after
    // every tab it takes; their sizes are measured once it has them all.
    bool m_bFilling = false;
    bool m_bChangingByKey = false;         // in a key press
    bool m_bAwaitingConfirmation = false;  // see SetAwaitingConfirmation
};

// A report-style list: columns with headers that do not sort, one selected
// row that stays visible without the focus, no tree decoration. Clicked is
// emitted when the user releases the left button over the list, and when
// the user moves the selected row with the keyboard.
class CReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CReportList(QWidget* pParent = nullptr);

    void InsertColumn(int nColumn, const std::string& strHeading, int nWidthPx);
    // Inserts a row at nRow (clamped to the count) with the first column's
    // text; returns its index.
    int InsertItem(int nRow, const std::string& strText);
    void DeleteItem(int nRow);
    // All rows at once, in place of those there; each row gives the texts
    // of its columns from the first.
    void SetItems(const std::vector<std::vector<std::string>>& rows);
    void SetItemText(int nRow, int nColumn, const std::string& strText);
    std::string GetItemText(int nRow, int nColumn) const;
    void DeleteAllItems();
    int GetItemCount() const { return topLevelItemCount(); }
    // Selects the row alone and scrolls it entirely into view; a row outside
    // the list leaves the list unchanged.
    void SelectItem(int nRow);
    // -1 when no row is selected.
    int GetSelectedItem() const;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
};

// A picture: a bitmap drawn over the whole control, scaled to its size. A
// disabled picture looks the same and lets mouse input through to the window
// beneath it.
class CPicture : public QWidget {
    Q_OBJECT
public:
    explicit CPicture(QWidget* pParent = nullptr);
    void SetPixmap(const QPixmap& pixmap);
    const QPixmap& GetPixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    QPixmap m_pixmap;
};

// A drop-down list that cannot be edited and is never sorted. SelChangedByUser
// is emitted only when the user picks an entry.
class CDropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit CDropDownList(QWidget* pParent = nullptr);

    // Inserts an entry at nIndex (clamped to the count); returns its index.
    int InsertString(int nIndex, const std::string& strText);
    int GetCount() const { return count(); }
    // -1 when nothing is selected.
    int GetCurSel() const { return currentIndex(); }
    // -1 selects nothing.
    void SetCurSel(int nIndex);
    std::string GetItemText(int nIndex) const;

signals:
    void SelChangedByUser();

protected:
    // The wheel moves the selection only while the list has the focus, as
    // its arrow keys do; otherwise it goes to the window.
    void wheelEvent(QWheelEvent* pEvent) override;
};
