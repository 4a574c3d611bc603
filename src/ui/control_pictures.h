// The control pictures (U+2400 to U+2421) that stand for control characters
// in a shown text, drawn larger than the text around them: fonts draw them
// as boxes of tiny letters, which the eye passes over at the text's size. In a
// one-line field they get a larger font of their own, given to the field as
// formats of its layout, so its text, cursor and undo stay as they are.
#pragma once

#include <QInputMethodEvent>
#include <QList>
#include <QObject>

class QFont;
class QLineEdit;

// How much larger than the text a control picture is drawn. Fonts draw each
// within one em, as a box of two or three letters a third of it tall: at one
// and a half times the size the letters come near the text's small letters,
// and the box stays within the field's line.
inline constexpr qreal kControlPictureScale = 1.5;

// The formats that draw the control pictures of text at that size, as
// attributes of an input method event for a field whose cursor stands at
// nCursor (the attributes' places count from the cursor).
QList<QInputMethodEvent::Attribute> ControlPictureFormats(const QString& text, const QFont& font,
                                                          int nCursor);

// Keeps the control pictures of a field without formats of its own at that
// size, whatever is typed or set.
class CControlPictureSizing : public QObject {
    Q_OBJECT
public:
    CControlPictureSizing(QLineEdit* pEdit, QObject* pParent);

private:
    void Apply();

    QLineEdit* m_pEdit;
};
