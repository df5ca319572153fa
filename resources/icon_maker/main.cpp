// Build tool: draws the icon's SVG into the PNG sizes and the icon file, so that no one edits
// pixels by hand.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ico_file.h"

namespace {

// Each size gives one PNG and one image of the icon file, in this order.
constexpr int sizes[] = {16, 32, 64};

int usage(FILE* to) {
    std::fputs("usage: korvane-icon-maker SVG OUTPUT_DIR\n"
               "Writes korvane-timer-16.png, -32.png, -64.png and korvane-timer.ico into OUTPUT_DIR.\n",
               to);
    // Help that was asked for goes to standard output and succeeds; a wrong argument count goes to
    // standard error with status 2.
    return to == stdout ? 0 : 2;
}

QImage render(QSvgRenderer& svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    // The SVG is painted into a transparent premultiplied image. Converting it lets iconImage read
    // colour values as they are, while empty pixels keep alpha 0 for the mask.
    return image.convertToFormat(QImage::Format_ARGB32); // straight alpha, as icons store it
}

resources::IconImage iconImage(const QImage& image) {
    resources::IconImage icon;
    icon.size = image.width();
    icon.maskTransparent = icon.size > 16; // the smallest image carries transparency in alpha alone
    // Pixels go in top row first, four bytes each in blue, green, red, alpha order, which is the
    // order IconImage::bgra holds.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            icon.bgra.insert(icon.bgra.end(),
                             {static_cast<std::uint8_t>(qBlue(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                              static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qAlpha(pixel))});
        }
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    // Help is checked before the argument count, so a lone --help is not a usage error.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) return usage(stdout);
    if (argc != 3) return usage(stderr);
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build machine has no display
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "korvane-icon-maker: %s is not a readable SVG image\n", argv[1]);
        return 1;
    }
    const std::string dir = argv[2];
    std::vector<resources::IconImage> icons;
    for (int size : sizes) {
        const QImage image = render(svg, size);
        const std::string png = dir + "/korvane-timer-" + std::to_string(size) + ".png";
        // Any PNG that cannot be written stops the tool with status 1 before the icon file is
        // made.
        if (!image.save(QString::fromStdString(png), "PNG")) {
            std::fprintf(stderr, "korvane-icon-maker: cannot write %s\n", png.c_str());
            return 1;
        }
        icons.push_back(iconImage(image));
    }
    const auto bytes = resources::iconFile(icons);
    const std::string ico = dir + "/korvane-timer.ico";
    // The icon file is opened in binary and truncated. A failed open or a failed write both show
    // up as a failed flush, which is reported with status 1.
    std::ofstream out(ico, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "korvane-icon-maker: cannot write %s\n", ico.c_str());
        return 1;
    }
    return 0;
}
