#include "ui/framework/accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "ui/framework/controls.h"
#include "ui/framework/qt_bytes.h"

namespace {

// Kinds that a label names: they have no caption of their own on the screen.
bool TakesItsNameFromALabel(EControlKind kind) {
    switch (kind) {
        case EControlKind::Edit:
        case EControlKind::MultiLineEdit:
        case EControlKind::DropDownList:
        case EControlKind::ReportList:
        case EControlKind::TabStrip:
        case EControlKind::ProgressBar:
            return true;
        default:
            return false;
    }
}

bool IsLabel(const CControlTemplate& ctl) {
    return ctl.kind == EControlKind::Static && !ctl.strCaption.empty();
}

// How far above a field its label may end, and how far to its left, in
// dialog units; and how far below a field's top the label on its left may
// start (a line of text).
constexpr int kLabelAboveReach = 12;
constexpr int kLabelLeftReach = 6;
constexpr int kFirstLine = 12;
// Labels and fields of a row may touch or overlap by this much.
constexpr int kSlack = 2;

// A radio button of a template group. The framework clears the other buttons
// of the group itself (see CRadioButton), so the toolkit, which knows only
// its own exclusive buttons, would call it a check box.
class CRadioButtonAccessible : public QAccessibleWidget {
public:
    explicit CRadioButtonAccessible(QAbstractButton* pButton)
        : QAccessibleWidget(pButton, QAccessible::RadioButton) {}

    QString text(QAccessible::Text text) const override {
        if (text == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return StripAccessKeyMarks(Button()->text());
        }
        return QAccessibleWidget::text(text);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& strAction) override {
        if (strAction == toggleAction() || strAction == pressAction()) {
            if (Button()->isEnabled()) {
                Button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(strAction);
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* FrameworkAccessibleFactory(const QString& strClass, QObject* pObject) {
    if (strClass == QLatin1String(CRadioButton::staticMetaObject.className())) {
        if (auto* pButton = qobject_cast<CRadioButton*>(pObject)) {
            return new CRadioButtonAccessible(pButton);
        }
    }
    return nullptr;
}

}  // namespace

QString StripAccessKeyMarks(const QString& strCaption) {
    QString out;
    out.reserve(strCaption.size());
    for (qsizetype i = 0; i < strCaption.size(); ++i) {
        if (strCaption[i] == QLatin1Char('&') && i + 1 < strCaption.size()) {
            ++i;
        }
        out.append(strCaption[i]);
    }
    return out;
}

const CControlTemplate* FindLabelBefore(const CDialogTemplate& tmpl, const CControlTemplate& ctl) {
    const CControlTemplate* pLeft = nullptr;
    const CControlTemplate* pAbove = nullptr;
    for (const CControlTemplate& label : tmpl.controls) {
        if (!IsLabel(label)) {
            continue;
        }
        const bool bSameRow = label.y < ctl.y + std::min(ctl.cy, kFirstLine) &&
                              ctl.y < label.y + label.cy &&
                              ctl.x - (label.x + label.cx) <= kLabelLeftReach;
        const bool bSameColumn = label.x < ctl.x + ctl.cx && ctl.x < label.x + label.cx;
        if (bSameRow && label.x + label.cx <= ctl.x + kSlack) {
            // The nearest on the left.
            if (!pLeft || label.x + label.cx > pLeft->x + pLeft->cx) {
                pLeft = &label;
            }
        } else if (bSameColumn && label.y + label.cy <= ctl.y + kSlack &&
                   ctl.y - (label.y + label.cy) <= kLabelAboveReach) {
            // The nearest above; of two as near, the one that starts nearer
            // the field's left edge.
            const auto distance = [&ctl](const CControlTemplate& c) {
                return std::pair(ctl.y - (c.y + c.cy), std::abs(c.x - ctl.x));
            };
            if (!pAbove || distance(label) < distance(*pAbove)) {
                pAbove = &label;
            }
        }
    }
    return pLeft ? pLeft : pAbove;
}

QString TemplateAccessibleName(const CDialogTemplate& tmpl, const CControlTemplate& ctl) {
    if (!ctl.strAccessibleName.empty()) {
        return BytesToQString(ctl.strAccessibleName);
    }
    if (!TakesItsNameFromALabel(ctl.kind)) {
        return QString();
    }
    const CControlTemplate* pLabel = FindLabelBefore(tmpl, ctl);
    if (pLabel == nullptr) {
        return QString();
    }
    QString name = StripAccessKeyMarks(BytesToQString(pLabel->strCaption)).trimmed();
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

void NameControlsForScreenReaders(const CDialogTemplate& tmpl,
                                  const std::map<int, QWidget*>& items) {
    InstallFrameworkAccessibility();
    for (const CControlTemplate& ctl : tmpl.controls) {
        QWidget* pWidget = items.at(ctl.nId);
        const QString name = TemplateAccessibleName(tmpl, ctl);
        if (!name.isEmpty()) {
            pWidget->setAccessibleName(name);
        }
        // A label whose text names the field, and only such a one: the
        // toolkit reads an ampersand in a buddy's text as an access key.
        if (!ctl.strAccessibleName.empty() || !TakesItsNameFromALabel(ctl.kind)) {
            continue;
        }
        if (const CControlTemplate* pLabel = FindLabelBefore(tmpl, ctl)) {
            auto* pText = qobject_cast<QLabel*>(items.at(pLabel->nId));
            if (pText && !pText->buddy()) {
                pText->setBuddy(pWidget);
            }
        }
    }
}

void InstallFrameworkAccessibility() {
    static const bool bInstalled = [] {
        QAccessible::installFactory(&FrameworkAccessibleFactory);
        return true;
    }();
    (void)bInstalled;
}
