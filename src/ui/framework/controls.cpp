#include "ui/framework/controls.h"
#include "ui/framework/qt_bytes.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "ui/framework/accessible.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/from_code.h"

namespace {

// The style elements of a check box or of a radio button.
struct CIndicatorElements {
    QStyle::SubElement indicator, contents, focus;
    QStyle::PrimitiveElement primitive;
    QStyle::ControlElement label;
};

constexpr CIndicatorElements kCheckBoxElements = {
    QStyle::SE_CheckBoxIndicator, QStyle::SE_CheckBoxContents, QStyle::SE_CheckBoxFocusRect,
    QStyle::PE_IndicatorCheckBox, QStyle::CE_CheckBoxLabel};
constexpr CIndicatorElements kRadioButtonElements = {
    QStyle::SE_RadioButtonIndicator, QStyle::SE_RadioButtonContents,
    QStyle::SE_RadioButtonFocusRect, QStyle::PE_IndicatorRadioButton, QStyle::CE_RadioButtonLabel};

// Paints a check box or radio button as the style does, except that an
// indicator higher than the control (a template gives these controls the
// font's height, which can be less than the style's indicator) is drawn as a
// square of the control's height, centred on it, so that its frame is whole.
// Returns false, having painted nothing, when the style's indicator fits.
bool PaintFittedIndicator(QWidget& button, const QStyleOptionButton& option,
                          const CIndicatorElements& elements) {
    QStyle* pStyle = button.style();
    QRect indicator = pStyle->subElementRect(elements.indicator, &option, &button);
    if (indicator.top() >= 0 && indicator.bottom() < button.height()) {
        return false;
    }
    const int nSide = std::min(indicator.height(), button.height());
    indicator = QRect(indicator.left(), (button.height() - nSide) / 2, nSide, nSide);

    QPainter painter(&button);
    QStyleOptionButton part = option;
    part.rect = indicator;
    pStyle->drawPrimitive(elements.primitive, &part, &painter, &button);
    part.rect = pStyle->subElementRect(elements.contents, &option, &button);
    pStyle->drawControl(elements.label, &part, &painter, &button);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = pStyle->subElementRect(elements.focus, &option, &button);
        pStyle->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, &button);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

CStaticText::CStaticText(QWidget* pParent) : QLabel(pParent) {
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

qreal CStaticText::TabStopDistance() const {
    return 8.0 * ComputeBaseUnits(font()).AverageWidth();
}

bool CStaticText::IsElided() const {
    return m_ellipsis != EEllipsis::None &&
           fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

QString CStaticText::DrawnText() const {
    if (!IsElided()) {
        return text();
    }
    const int nWidth = contentsRect().width() - 2 * margin();
    const QFontMetrics metrics = fontMetrics();
    if (m_ellipsis == EEllipsis::End) {
        return metrics.elidedText(text(), Qt::ElideRight, nWidth);
    }
    const qsizetype nSlash = text().lastIndexOf(QLatin1Char('/'));
    if (nSlash >= 0) {
        const QString strName = text().mid(nSlash);
        const int nHeadWidth = nWidth - metrics.horizontalAdvance(strName);
        // Room for the name and at least a few characters before it.
        if (nHeadWidth > 8 * metrics.averageCharWidth()) {
            return metrics.elidedText(text().left(nSlash), Qt::ElideRight, nHeadWidth) + strName;
        }
    }
    return metrics.elidedText(text(), Qt::ElideMiddle, nWidth);
}

bool ShowTipOfCutText(QEvent* pEvent, QWidget* pWidget, bool bCut, const QString& strWhole) {
    if (pEvent->type() != QEvent::ToolTip || !pWidget->toolTip().isEmpty()) {
        return false;
    }
    if (bCut) {
        QToolTip::showText(static_cast<QHelpEvent*>(pEvent)->globalPos(), strWhole, pWidget);
    } else {
        QToolTip::hideText();
    }
    return true;
}

bool CStaticText::event(QEvent* pEvent) {
    if (m_ellipsis != EEllipsis::None && ShowTipOfCutText(pEvent, this, IsElided(), text())) {
        return true;
    }
    return QLabel::event(pEvent);
}

void CStaticText::paintEvent(QPaintEvent* pEvent) {
    if (IsElided()) {
        QFrame::paintEvent(pEvent);
        QPainter painter(this);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        const QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        painter.drawText(rect, static_cast<int>(alignment()) | Qt::TextSingleLine, DrawnText());
        return;
    }
    // QLabel draws tabs as blanks and spaces its lines by the font's line
    // spacing, which would let the last line of a text sized in dialog units
    // fall off the bottom. Text with tabs or several lines is laid out here:
    // tab stops set, and lines one font height apart, as dialog units
    // count them. The access key underline is QLabel's; text with tabs or
    // line feeds has none in this program.
    if (!text().contains(QLatin1Char('\t')) && !text().contains(QLatin1Char('\n'))) {
        QLabel::paintEvent(pEvent);
        return;
    }
    QFrame::paintEvent(pEvent);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTabStopDistance(TabStopDistance());
    const QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const qreal dLineHeight = QFontMetricsF(font()).height();
    const QString shown = buddy() ? StripAccessKeyMarks(text()) : text();
    qreal y = rect.top();
    for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, y - rect.top()));
            y += dLineHeight;
        }
        layout.endLayout();
        layout.draw(&painter, rect.topLeft());
    }
}

// ---------------------------------------------------------------------------

CRadioButton::CRadioButton(QWidget* pParent) : QRadioButton(pParent) {
    InstallFrameworkAccessibility();
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
}

void CRadioButton::nextCheckState() {
    // A click always sets the button, as an automatic radio button does.
    setChecked(true);
    for (CRadioButton* pPeer : m_peers) {
        if (pPeer != this) {
            pPeer->setChecked(false);
        }
    }
}

void CRadioButton::SetGroupPeers(std::vector<CRadioButton*> peers) {
    m_peers = std::move(peers);
    connect(this, &QAbstractButton::toggled, this, [this] { UpdateGroupTabStop(); });
    UpdateGroupTabStop();
}

void CRadioButton::UpdateGroupTabStop() {
    CRadioButton* pStop = nullptr;
    for (CRadioButton* pPeer : m_peers) {
        if (pPeer->isEnabled() && pPeer->isChecked()) {
            pStop = pPeer;
            break;
        }
    }
    for (CRadioButton* pPeer : m_peers) {
        if (pStop == nullptr && pPeer->isEnabled()) {
            pStop = pPeer;
        }
    }
    for (CRadioButton* pPeer : m_peers) {
        pPeer->setFocusPolicy(pPeer == pStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void CRadioButton::keyPressEvent(QKeyEvent* pEvent) {
    const int nKey = pEvent->key();
    const bool bForward = nKey == Qt::Key_Down || nKey == Qt::Key_Right;
    const bool bBack = nKey == Qt::Key_Up || nKey == Qt::Key_Left;
    if ((!bForward && !bBack) || m_peers.size() < 2 || pEvent->modifiers() != Qt::NoModifier) {
        QRadioButton::keyPressEvent(pEvent);
        return;
    }
    const auto it = std::find(m_peers.begin(), m_peers.end(), this);
    const std::size_t nCount = m_peers.size();
    std::size_t nAt = it != m_peers.end() ? static_cast<std::size_t>(it - m_peers.begin()) : 0;
    for (std::size_t nTried = 1; nTried < nCount; ++nTried) {
        nAt = bForward ? (nAt + 1) % nCount : (nAt + nCount - 1) % nCount;
        CRadioButton* pNext = m_peers[nAt];
        if (pNext->isEnabled() && pNext->isVisible()) {
            pNext->setFocus(Qt::TabFocusReason);
            pNext->click();
            break;
        }
    }
    pEvent->accept();
}

void CRadioButton::changeEvent(QEvent* pEvent) {
    QRadioButton::changeEvent(pEvent);
    if (pEvent->type() == QEvent::EnabledChange && !m_peers.empty()) {
        UpdateGroupTabStop();
    }
}

bool CRadioButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void CRadioButton::paintEvent(QPaintEvent* pEvent) {
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!PaintFittedIndicator(*this, option, kRadioButtonElements)) {
        QRadioButton::paintEvent(pEvent);
    }
}

CCheckBox::CCheckBox(QWidget* pParent) : QCheckBox(pParent) {
    setFocusPolicy(Qt::StrongFocus);
}

bool CCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void CCheckBox::paintEvent(QPaintEvent* pEvent) {
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!PaintFittedIndicator(*this, option, kCheckBoxElements)) {
        QCheckBox::paintEvent(pEvent);
    }
}

// ---------------------------------------------------------------------------

CTabStrip::CTabStrip(QWidget* pParent) : QTabBar(pParent) {
    setFocusPolicy(Qt::StrongFocus);
    setUsesScrollButtons(true);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setDrawBase(false);  // the page frame below draws the base line
    connect(this, &QTabBar::currentChanged, this, [this](int nShown) {
        if (m_nFromCode != 0) {
            return;
        }
        emit SelChangedByUser();
        // Near an end of a run that can move, the run moves along once the
        // click or key is done, so that the neighbours can be reached.
        constexpr int kEdge = 8;
        const bool bMore = (nShown < kEdge && m_nFirst > 0) ||
                           (nShown >= count() - kEdge && m_nFirst + count() < GetItemCount());
        if (bMore) {
            QTimer::singleShot(0, this, [this] {
                if (GetCurSel() >= 0) {
                    ShowAround(GetCurSel());
                    ScrollCurrentIntoView();
                }
            });
        }
    });
}

int CTabStrip::InsertItem(int nIndex, const std::string& strText, void* pData) {
    const CFromCode guard(m_nFromCode);
    const int nAt = std::clamp(nIndex, 0, GetItemCount());
    m_items.insert(m_items.begin() + nAt, CItem{ShownText(strText), pData});
    if (nAt < m_nFirst || (nAt == m_nFirst && m_nFirst > 0 && count() >= kMaxShownTabs)) {
        ++m_nFirst;  // before the run: the run's items move on by one
    } else if (nAt <= m_nFirst + count()) {
        insertTab(nAt - m_nFirst, m_items[static_cast<std::size_t>(nAt)].strText);
    }
    FillShownRun();
    return nAt;
}

void CTabStrip::DeleteItem(int nIndex) {
    const CFromCode guard(m_nFromCode);
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return;
    }
    m_items.erase(m_items.begin() + nIndex);
    if (nIndex < m_nFirst) {
        --m_nFirst;
    } else if (nIndex < m_nFirst + count()) {
        removeTab(nIndex - m_nFirst);
    }
    FillShownRun();
}

// A run shorter than it can be takes the items after it, else those before.
// One longer than kMaxShownTabs gives up its last tab (or its first, when
// the last is the one selected).
void CTabStrip::FillShownRun() {
    while (count() > kMaxShownTabs) {
        if (currentIndex() != count() - 1) {
            removeTab(count() - 1);
        } else {
            removeTab(0);
            ++m_nFirst;
        }
    }
    while (count() < kMaxShownTabs && count() < GetItemCount()) {
        if (m_nFirst + count() < GetItemCount()) {
            insertTab(count(), m_items[static_cast<std::size_t>(m_nFirst + count())].strText);
        } else {
            --m_nFirst;
            insertTab(0, m_items[static_cast<std::size_t>(m_nFirst)].strText);
        }
    }
}

// A tab bar lays all its tabs out again after each tab added or removed; the
// sizes are measured once the run is in place.
void CTabStrip::ShowItemsFrom(int nFirst) {
    const CFromCode guard(m_nFromCode);
    m_bFilling = true;
    while (count() > 0) {
        removeTab(count() - 1);
    }
    m_nFirst = std::clamp(nFirst, 0, std::max(0, GetItemCount() - kMaxShownTabs));
    const int nEnd = std::min(GetItemCount(), m_nFirst + kMaxShownTabs);
    for (int n = m_nFirst; n < nEnd; ++n) {
        insertTab(count(), m_items[static_cast<std::size_t>(n)].strText);
    }
    m_bFilling = false;
    if (count() > 0) {
        setTabText(0, tabText(0));  // sets the layout going again
    }
}

void CTabStrip::ShowAround(int nIndex) {
    const CFromCode guard(m_nFromCode);
    const int nFirst =
        std::clamp(nIndex - kMaxShownTabs / 2, 0, std::max(0, GetItemCount() - kMaxShownTabs));
    if (nFirst != m_nFirst) {
        ShowItemsFrom(nFirst);
    }
    if (IsShown(nIndex)) {
        setCurrentIndex(nIndex - m_nFirst);
    }
}

void CTabStrip::SetItems(const std::vector<std::string>& texts) {
    const CFromCode guard(m_nFromCode);
    m_items.clear();
    m_items.reserve(texts.size());
    for (const std::string& strText : texts) {
        m_items.push_back(CItem{ShownText(strText), nullptr});
    }
    ShowItemsFrom(0);
}

void CTabStrip::DeleteAllItems() {
    const CFromCode guard(m_nFromCode);
    m_items.clear();
    m_nFirst = 0;
    while (count() > 0) {
        removeTab(count() - 1);
    }
}

void CTabStrip::SetCurSel(int nIndex) {
    const CFromCode guard(m_nFromCode);
    if (nIndex >= 0 && nIndex < GetItemCount()) {
        if (!IsShown(nIndex)) {
            ShowAround(nIndex);
        }
        setCurrentIndex(nIndex - m_nFirst);
        ScrollCurrentIntoView();
    }
}

void CTabStrip::ScrollCurrentIntoView() {
    // QTabBar scrolls a tab into view when it becomes the current one, but
    // not when it already was (a rebuild that selects the same index, or the
    // user having scrolled it away); its own resize handling lays the tabs
    // out again and scrolls the current tab into view.
    if (isVisible()) {
        QResizeEvent event(size(), size());
        QTabBar::resizeEvent(&event);
    }
}

void CTabStrip::showEvent(QShowEvent* pEvent) {
    QTabBar::showEvent(pEvent);
    ScrollCurrentIntoView();
}

void CTabStrip::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    const int nRow = TabRowHeight();
    for (const char* pszName : {"ScrollLeftButton", "ScrollRightButton"}) {
        if (auto* pButton =
                findChild<QToolButton*>(QLatin1String(pszName), Qt::FindDirectChildrenOnly)) {
            QRect rect = pButton->geometry();
            rect.setTop(0);
            rect.setHeight(nRow);
            pButton->setGeometry(rect);
        }
    }
}

void* CTabStrip::GetItemData(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(nIndex)].pData;
}

std::string CTabStrip::GetItemText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return {};
    }
    return BytesOfShownText(m_items[static_cast<std::size_t>(nIndex)].strText);
}

void CTabStrip::SetItemText(int nIndex, const std::string& strText) {
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return;
    }
    QString strShown = ShownText(strText);
    QString& strItem = m_items[static_cast<std::size_t>(nIndex)].strText;
    if (strItem != strShown) {
        strItem = std::move(strShown);
        if (IsShown(nIndex)) {
            setTabText(nIndex - m_nFirst, strItem);
        }
    }
}

QSize CTabStrip::tabSizeHint(int nIndex) const {
    if (m_bFilling) {
        return {1, 1};
    }
    QSize size = QTabBar::tabSizeHint(nIndex);
    size.setHeight(std::min(size.height(), fontMetrics().height() + 7));
    return size;
}

void CTabStrip::wheelEvent(QWheelEvent* pEvent) {
    pEvent->ignore();
}

QSize CTabStrip::TabRowSize() const {
    return QTabBar::sizeHint();
}

void CTabStrip::paintEvent(QPaintEvent* pEvent) {
    QTabBar::paintEvent(pEvent);
    // The display area below the tabs gets the frame of a tab page: a light
    // ground with a border, open below the selected tab. It is drawn after
    // the tabs, because the style draws the selected tab a little into it.
    // The controls that lie over it are drawn above the strip.
    QPainter painter(this);
    const int nRow = TabRowHeight();
    const QRect pane(0, nRow, width(), height() - nRow);
    painter.fillRect(pane, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(pane.bottomLeft(), pane.bottomRight());
    painter.drawLine(pane.topLeft(), pane.bottomLeft());
    painter.drawLine(pane.topRight(), pane.bottomRight());
    const QRect selected = currentIndex() >= 0 ? tabRect(currentIndex()) : QRect();
    if (selected.isValid()) {
        painter.drawLine(QPoint(0, nRow - 1), QPoint(selected.left(), nRow - 1));
        painter.drawLine(QPoint(selected.right(), nRow - 1), QPoint(width() - 1, nRow - 1));
        painter.setPen(palette().color(QPalette::Base));
        painter.drawLine(QPoint(selected.left() + 1, nRow - 1),
                         QPoint(selected.right() - 1, nRow - 1));
    } else {
        painter.drawLine(QPoint(0, nRow - 1), QPoint(width() - 1, nRow - 1));
    }
}

int CTabStrip::TabRowHeight() const {
    int nHeight = 0;
    for (int i = 0; i < count(); ++i) {
        nHeight = std::max(nHeight, tabRect(i).bottom() + 1);
    }
    return nHeight > 0 ? nHeight : TabRowSize().height();
}

// ---------------------------------------------------------------------------

CPicture::CPicture(QWidget* pParent) : QWidget(pParent) {
    setFocusPolicy(Qt::NoFocus);
}

void CPicture::SetPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    update();
}

void CPicture::paintEvent(QPaintEvent*) {
    if (m_pixmap.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pixmap);
}

void CPicture::changeEvent(QEvent* pEvent) {
    if (pEvent->type() == QEvent::EnabledChange) {
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    }
    QWidget::changeEvent(pEvent);
}

// ---------------------------------------------------------------------------

void CTabStrip::keyPressEvent(QKeyEvent* pEvent) {
    const int nKey = pEvent->key();
    if (m_bAwaitingConfirmation &&
        (nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Space)) {
        m_bAwaitingConfirmation = false;
        pEvent->accept();
        emit SelChangedByUser();
        return;
    }
    m_bChangingByKey = true;
    QTabBar::keyPressEvent(pEvent);
    m_bChangingByKey = false;
}

void CTabStrip::mousePressEvent(QMouseEvent* pEvent) {
    m_bAwaitingConfirmation = false;
    QTabBar::mousePressEvent(pEvent);
}

CDropDownList::CDropDownList(QWidget* pParent) : QComboBox(pParent) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this, [this](int) { emit SelChangedByUser(); });
}

int CDropDownList::InsertString(int nIndex, const std::string& strText) {
    const int nAt = std::clamp(nIndex, 0, count());
    const int nKeep = currentIndex();
    insertItem(nAt, ShownText(strText));
    // Inserting into an empty list must not select the entry.
    if (nKeep < 0) {
        setCurrentIndex(-1);
    }
    return nAt;
}

void CDropDownList::SetCurSel(int nIndex) {
    setCurrentIndex(nIndex >= 0 && nIndex < count() ? nIndex : -1);
}

void CDropDownList::wheelEvent(QWheelEvent* pEvent) {
    if (!hasFocus()) {
        pEvent->ignore();
        return;
    }
    QComboBox::wheelEvent(pEvent);
}

std::string CDropDownList::GetItemText(int nIndex) const {
    return BytesOfShownText(itemText(nIndex));
}
