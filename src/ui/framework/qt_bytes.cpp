#include "ui/framework/qt_bytes.h"

namespace {

// The control pictures: U+2400 for NUL up to U+241F, and U+2421 for DEL.
constexpr char16_t kFirstPicture = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;
// U+21C6, two arrows that point both ways: a character that sets the
// direction of the text, told apart from the replacement character that
// stands for bytes that are no UTF-8.
constexpr char16_t kDirectionMark = 0x21C6;

// The marks, embeddings, overrides and isolates of the text's direction.
bool SetsTheDirection(QChar c) {
    switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
    }
    const char16_t n = c.unicode();
    return n == 0x200E || n == 0x200F || n == 0x061C;
}

// A character that acts on the text around it or hides itself, other than
// the C0 controls, DEL and those that set the direction: C1 controls and
// the line and paragraph separators.
bool ActsOnTheText(QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

}  // namespace

QString ShownText(std::string_view bytes, EShownLines lines) {
    QString text = BytesToQString(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar& c = text[i];
        const char16_t n = c.unicode();
        // Several lines keep their breaks (the carriage return of a Windows
        // line break too, which moves nothing) and their tabs.
        const bool bBreak =
            n == '\n' || n == '\t' || (n == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        if (lines == EShownLines::Several && bBreak) {
            continue;
        }
        if (n < 0x20) {
            c = QChar(static_cast<char16_t>(kFirstPicture + n));
        } else if (n == 0x7F) {
            c = QChar(kDeletePicture);
        } else if (SetsTheDirection(c)) {
            c = QChar(kDirectionMark);
        } else if (ActsOnTheText(c)) {
            c = QChar(kReplacement);
        }
    }
    return text;
}

std::string BytesOfShownText(const QString& shown) {
    QString text = shown;
    for (QChar& c : text) {
        const char16_t n = c.unicode();
        if (n >= kFirstPicture && n < kFirstPicture + 0x20) {
            c = QChar(static_cast<char16_t>(n - kFirstPicture));
        } else if (n == kDeletePicture) {
            c = QChar(char16_t{0x7F});
        }
    }
    return QStringToBytes(text);
}
