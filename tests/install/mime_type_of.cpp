// mime_type_of MODE FILE...: prints the media type that the desktop's shared
// MIME database gives each file, one per line, as a file manager asks for it.
// MODE: name (the file name alone), content (the bytes alone) or both.
// The database is found through XDG_DATA_DIRS, as every desktop program
// finds it.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: mime_type_of name|content|both FILE...\n");
        return 2;
    }
    QMimeDatabase::MatchMode mode = QMimeDatabase::MatchDefault;
    if (std::strcmp(argv[1], "name") == 0) {
        mode = QMimeDatabase::MatchExtension;
    } else if (std::strcmp(argv[1], "content") == 0) {
        mode = QMimeDatabase::MatchContent;
    } else if (std::strcmp(argv[1], "both") != 0) {
        std::fprintf(stderr, "mime_type_of: unknown mode %s\n", argv[1]);
        return 2;
    }
    const QMimeDatabase db;
    for (int i = 2; i < argc; ++i) {
        const QMimeType type = db.mimeTypeForFile(QString::fromLocal8Bit(argv[i]), mode);
        std::printf("%s\n", type.name().toUtf8().constData());
    }
    return 0;
}
