// Radio buttons and check boxes: the whole rectangle takes the click, the
// indicator fits the control's height, and a radio group is one Tab stop
// with the arrow keys inside it.
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "ui/framework/accessible.h"
#include "ui/framework/controls.h"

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

CRadioButton* CRadioButton::GroupTabStop() {
    if (m_peers.empty()) {
        return this;
    }
    for (CRadioButton* pPeer : m_peers) {
        if (pPeer->isEnabled() && pPeer->isChecked()) {
            return pPeer;
        }
    }
    for (CRadioButton* pPeer : m_peers) {
        if (pPeer->isEnabled()) {
            return pPeer;
        }
    }
    return nullptr;
}

void CRadioButton::UpdateGroupTabStop() {
    const CRadioButton* pStop = GroupTabStop();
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
