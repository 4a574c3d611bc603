// Draws the program's pictures: icon 128, a grey cratered moon of 32 x 32
// pixels, and splash bitmap 133 of 500 x 200 pixels. Run by hand when the
// artwork changes; its output is committed under res/.
//
//     serivox_draw_artwork <output directory>
//
// writes icon128.png and splash133.png there.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

struct CCrater {
    double x, y, r;  // in units of the moon's radius, centre at 0, 0
};

QImage DrawIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(16, 16);
    const double dRadius = 14.5;
    // Lit from the upper left.
    QRadialGradient shade(centre - QPointF(5, 5), dRadius * 1.6);
    shade.setColorAt(0.0, QColor(0xE4, 0xE4, 0xE4));
    shade.setColorAt(0.6, QColor(0xA8, 0xA8, 0xA8));
    shade.setColorAt(1.0, QColor(0x5C, 0x5C, 0x5C));
    p.setPen(QPen(QColor(0x48, 0x48, 0x48), 1.0));
    p.setBrush(shade);
    p.drawEllipse(centre, dRadius, dRadius);
    const CCrater craters[] = {{-0.35, -0.30, 0.22}, {0.30, -0.42, 0.14}, {0.38, 0.20, 0.25},
                               {-0.30, 0.42, 0.16},  {0.00, 0.05, 0.10},  {-0.62, 0.05, 0.09}};
    for (const CCrater& c : craters) {
        const QPointF at = centre + QPointF(c.x, c.y) * dRadius;
        const double r = c.r * dRadius;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x70, 0x70, 0x70));
        p.drawEllipse(at, r, r);
        // The rim catches the light on the far side.
        p.setBrush(QColor(0xC8, 0xC8, 0xC8, 200));
        p.drawEllipse(at + QPointF(r * 0.25, r * 0.25), r * 0.7, r * 0.7);
        p.setBrush(QColor(0x84, 0x84, 0x84));
        p.drawEllipse(at + QPointF(r * 0.1, r * 0.1), r * 0.6, r * 0.6);
    }
    return image;
}

QImage DrawSplash() {
    const int nWidth = 500, nHeight = 200;
    QImage image(nWidth, nHeight, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Pale green ground with a raised edge: light on top and left, dark on
    // the bottom and right.
    const QColor ground(0xD8, 0xF0, 0xD0);
    p.fillRect(image.rect(), ground);
    for (int i = 0; i < 4; ++i) {
        p.setPen(QColor(0xFF, 0xFF, 0xFF));
        p.drawLine(i, i, nWidth - 1 - i, i);
        p.drawLine(i, i, i, nHeight - 1 - i);
        p.setPen(QColor(0x70, 0x90, 0x68));
        p.drawLine(i, nHeight - 1 - i, nWidth - 1 - i, nHeight - 1 - i);
        p.drawLine(nWidth - 1 - i, i, nWidth - 1 - i, nHeight - 1 - i);
    }
    // Title and version.
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(72);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 14, nWidth, 84), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("SERIVOX"));
    QFont version(QStringLiteral("Liberation Sans"));
    version.setPixelSize(20);
    version.setBold(true);
    p.setFont(version);
    p.drawText(QRect(0, 96, nWidth, 26), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("v1.1"));
    // The darker band with two credit lines.
    const QRect band(4, 134, nWidth - 8, 50);
    QLinearGradient bandShade(band.topLeft(), band.bottomLeft());
    bandShade.setColorAt(0.0, QColor(0x88, 0xB0, 0x80));
    bandShade.setColorAt(1.0, QColor(0x6C, 0x98, 0x64));
    p.fillRect(band, bandShade);
    p.setPen(QColor(0x50, 0x78, 0x48));
    p.drawLine(band.topLeft(), band.topRight());
    QFont credits(QStringLiteral("Liberation Sans"));
    credits.setPixelSize(14);
    p.setFont(credits);
    p.setPen(QColor(0x10, 0x28, 0x10));
    p.drawText(QRect(band.left(), band.top() + 5, band.width(), 20), Qt::AlignHCenter,
               QStringLiteral("Data files from formulae, one value of X at a time"));
    p.drawText(QRect(band.left(), band.top() + 25, band.width(), 20), Qt::AlignHCenter,
               QStringLiteral("Written by the Serivox developers  -  click to continue"));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: serivox_draw_artwork <output directory>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const bool bIcon = DrawIcon().save(dir.filePath(QStringLiteral("icon128.png")));
    const bool bSplash = DrawSplash().save(dir.filePath(QStringLiteral("splash133.png")));
    if (!bIcon || !bSplash) {
        std::fprintf(stderr, "serivox_draw_artwork: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
