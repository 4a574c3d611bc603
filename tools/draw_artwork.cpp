// Draws the program's pictures: icon 128, a grey cratered moon of 32 x 32
// pixels, the same moon at the sizes of the desktop's icon theme and as SVG,
// and splash bitmap 133 of 500 x 200 pixels. Run by hand when the artwork
// changes; its output is committed under res/.
//
//     serivox_draw_artwork <output directory>
//
// writes icon128.png, splash133.png, and icons/serivox-N.png (N = 16, 32,
// 48, 64, 128, 256) and icons/serivox.svg there.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <string>

namespace {

// The moon, in the pixels of the 32 x 32 icon; other sizes scale it.
constexpr double kIconSize = 32.0;
constexpr double kCentre = 16.0;
constexpr double kRadius = 14.5;
constexpr double kOutlineWidth = 1.0;
// Lit from the upper left: the shading's centre and radius.
constexpr double kShadeOffset = -5.0;
constexpr double kShadeRadius = kRadius * 1.6;

struct CStop {
    double dAt;
    QRgb rgb;
};
constexpr CStop kShade[] = {{0.0, 0xE4E4E4}, {0.6, 0xA8A8A8}, {1.0, 0x5C5C5C}};
constexpr QRgb kOutline = 0x484848;

// One crater: a dark floor, the rim that catches the light on the far side,
// and the floor again over the rim's inner part.
struct CCrater {
    double x, y, r;  // in units of the moon's radius, centre at 0, 0
};
constexpr CCrater kCraters[] = {{-0.35, -0.30, 0.22}, {0.30, -0.42, 0.14}, {0.38, 0.20, 0.25},
                                {-0.30, 0.42, 0.16},  {0.00, 0.05, 0.10},  {-0.62, 0.05, 0.09}};
struct CDisc {
    double dShift;   // of the centre towards the lower right, in crater radii
    double dRadius;  // in crater radii
    QRgb rgb;
    int nAlpha;
};
constexpr CDisc kCraterDiscs[] = {
    {0.0, 1.0, 0x707070, 255}, {0.25, 0.7, 0xC8C8C8, 200}, {0.1, 0.6, 0x848484, 255}};

QImage DrawIcon(int nSize) {
    QImage image(nSize, nSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(nSize / kIconSize, nSize / kIconSize);
    const QPointF centre(kCentre, kCentre);
    QRadialGradient shade(centre + QPointF(kShadeOffset, kShadeOffset), kShadeRadius);
    for (const CStop& stop : kShade) {
        shade.setColorAt(stop.dAt, QColor(stop.rgb));
    }
    p.setPen(QPen(QColor(kOutline), kOutlineWidth));
    p.setBrush(shade);
    p.drawEllipse(centre, kRadius, kRadius);
    p.setPen(Qt::NoPen);
    for (const CCrater& c : kCraters) {
        const QPointF at = centre + QPointF(c.x, c.y) * kRadius;
        const double r = c.r * kRadius;
        for (const CDisc& disc : kCraterDiscs) {
            QColor colour(disc.rgb);
            colour.setAlpha(disc.nAlpha);
            p.setBrush(colour);
            p.drawEllipse(at + QPointF(r * disc.dShift, r * disc.dShift), r * disc.dRadius,
                          r * disc.dRadius);
        }
    }
    return image;
}

std::string Number(double d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", d);
    return buffer;
}

std::string Colour(QRgb rgb) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return buffer;
}

std::string Circle(double x, double y, double r, const std::string& strPaint) {
    return "  <circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"" + Number(r) + "\" " +
           strPaint + "/>\n";
}

// The same moon as DrawIcon, as an SVG document of 32 x 32 user units.
std::string IconSvg() {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
        "viewBox=\"0 0 32 32\">\n"
        "  <defs>\n"
        "    <radialGradient id=\"shade\" gradientUnits=\"userSpaceOnUse\" cx=\"" +
        Number(kCentre + kShadeOffset) + "\" cy=\"" + Number(kCentre + kShadeOffset) + "\" r=\"" +
        Number(kShadeRadius) + "\">\n";
    for (const CStop& stop : kShade) {
        svg += "      <stop offset=\"" + Number(stop.dAt) + "\" stop-color=\"" + Colour(stop.rgb) +
               "\"/>\n";
    }
    svg += "    </radialGradient>\n  </defs>\n";
    svg += Circle(kCentre, kCentre, kRadius,
                  "fill=\"url(#shade)\" stroke=\"" + Colour(kOutline) + "\" stroke-width=\"" +
                      Number(kOutlineWidth) + "\"");
    for (const CCrater& c : kCraters) {
        const double r = c.r * kRadius;
        for (const CDisc& disc : kCraterDiscs) {
            std::string strPaint = "fill=\"" + Colour(disc.rgb) + "\"";
            if (disc.nAlpha != 255) {
                strPaint += " fill-opacity=\"" + Number(disc.nAlpha / 255.0) + "\"";
            }
            svg += Circle(kCentre + c.x * kRadius + r * disc.dShift,
                          kCentre + c.y * kRadius + r * disc.dShift, r * disc.dRadius, strPaint);
        }
    }
    svg += "</svg>\n";
    return svg;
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

bool WriteText(const QString& strPath, const std::string& text) {
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: serivox_draw_artwork <output directory>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    bool bWritten = DrawIcon(32).save(dir.filePath(QStringLiteral("icon128.png"))) &&
                    DrawSplash().save(dir.filePath(QStringLiteral("splash133.png"))) &&
                    dir.mkpath(QStringLiteral("icons"));
    // The sizes of the desktop's icon theme.
    for (int nSize : {16, 32, 48, 64, 128, 256}) {
        bWritten = bWritten && DrawIcon(nSize).save(
                                   dir.filePath(QStringLiteral("icons/serivox-%1.png").arg(nSize)));
    }
    bWritten = bWritten && WriteText(dir.filePath(QStringLiteral("icons/serivox.svg")), IconSvg());
    if (!bWritten) {
        std::fprintf(stderr, "serivox_draw_artwork: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
