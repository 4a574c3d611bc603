/*
 * Switches a set of controls between taking input and ignoring it, choosing the means by widget
 * type: read-only for text fields, an event filter for item views and tab bars, disabling for the
 * rest. The filter is one object per window, found again by name, so unlocking removes the same
 * filter that locking installed.
 */
#include "ui/views/panel_lock.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

#include "ui/framework/dialog.h"

namespace {

// Drops the mouse, wheel and key events of the lists it watches.
class CInputBlocker : public QObject {
public:
    explicit CInputBlocker(QObject* pParent) : QObject(pParent) {
        // BlockerOf searches for this name, so the two literals must stay equal; otherwise each
        // call would create another blocker and unlocking would remove nothing.
        setObjectName(QStringLiteral("serivox-input-blocker"));
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        switch (pEvent->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // Returning true ends the event here; other types, painting and focus changes
                // among them, still reach the widget.
                return true;
            default:
                return false;
        }
    }
};

CInputBlocker& BlockerOf(CDialog& window) {
    auto* pBlocker = window.findChild<CInputBlocker*>(QStringLiteral("serivox-input-blocker"),
                                                      Qt::FindDirectChildrenOnly);
    // The window is the parent, so it deletes the blocker.
    return pBlocker != nullptr ? *pBlocker : *new CInputBlocker(&window);
}

}  // namespace

void LockControls(CDialog& window, std::initializer_list<int> nIds, bool bLocked) {
    for (int nId : nIds) {
        QWidget* pWidget = window.GetDlgItem(nId);
        if (pWidget == nullptr) {
            continue;
        }
        if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
            pEdit->setReadOnly(bLocked);
        } else if (auto* pText = qobject_cast<QPlainTextEdit*>(pWidget)) {
            pText->setReadOnly(bLocked);
        } else if (auto* pView = qobject_cast<QAbstractItemView*>(pWidget)) {
            CInputBlocker& blocker = BlockerOf(window);
            // In Qt's item views the mouse and wheel events go to the viewport and the keys to the
            // view itself, so both need the filter.
            for (QObject* pTarget :
                 {static_cast<QObject*>(pView), static_cast<QObject*>(pView->viewport())}) {
                bLocked ? pTarget->installEventFilter(&blocker)
                        : pTarget->removeEventFilter(&blocker);
            }
        } else if (qobject_cast<QTabBar*>(pWidget) != nullptr) {
            CInputBlocker& blocker = BlockerOf(window);
            bLocked ? pWidget->installEventFilter(&blocker) : pWidget->removeEventFilter(&blocker);
        } else {
            window.EnableDlgItem(nId, !bLocked);
        }
    }
}
