/*
 * Turns a notice's kind into the icon and button set of one modal call on the given box and hands
 * back the button chosen; only a question offers a button besides OK.
 */
#include "ui/platform/message_box.h"

EMessageResult ShowNotice(IMessageBox& box, QWidget* pOwner, const CNotice& notice) {
    switch (notice.kind) {
        case CNotice::Kind::Information:
            return box.Show(pOwner, EMessageIcon::Information, EMessageButtons::Ok,
                            notice.strCaption, notice.strText);
        case CNotice::Kind::Question:
            return box.Show(
                pOwner, EMessageIcon::Question,
                notice.bCancelByDefault ? EMessageButtons::OkCancelSafe : EMessageButtons::OkCancel,
                notice.strCaption, notice.strText);
        case CNotice::Kind::Warning:
            // Leaves the switch for the call at the end.
            break;
    }
    return box.Show(pOwner, EMessageIcon::Exclamation, EMessageButtons::Ok, notice.strCaption,
                    notice.strText);
}
