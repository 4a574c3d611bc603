// Message boxes: an icon, the buttons (OK; OK and Cancel; Save, Discard and
// Cancel), a caption and a text.
#pragma once

#include <string>

#include "model/notice.h"

class QWidget;

enum class EMessageIcon { Exclamation, Information, Question };
// OkCancelSafe, SaveDiscardCancelSafe: the same buttons as OkCancel and
// SaveDiscardCancel, with Cancel the default button, for a question whose
// other answers Enter or Space must not give by mistake.
enum class EMessageButtons { Ok, OkCancel, OkCancelSafe, SaveDiscardCancel, SaveDiscardCancelSafe };
enum class EMessageResult { Ok, Cancel, Save, Discard };

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows the box modally over pOwner (the calling dialog) and returns the
    // button chosen; closing the box counts as Cancel, or as OK when OK is
    // the only button. The first button is the default one, but for
    // the safe kinds. Caption and text are bytes, shown as ShownText shows
    // them.
    virtual EMessageResult Show(QWidget* pOwner, EMessageIcon icon, EMessageButtons buttons,
                                const std::string& strCaption, const std::string& strText) = 0;
};

// Shows a notice of the core: a warning with the exclamation icon and OK,
// information with the information icon and OK, a question with the question
// icon and OK and Cancel (Cancel the default when the notice says so).
EMessageResult ShowNotice(IMessageBox& box, QWidget* pOwner, const CNotice& notice);
