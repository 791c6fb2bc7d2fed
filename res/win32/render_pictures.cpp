// Renders SVG pictures side by side into one 32-bit BMP strip with alpha
// (premultiplied, as the Windows image lists draw it), for the Windows
// program's resources. The strips in this folder were made with it from the
// SVG files the Linux windows use, so both show the same pictures:
//   g++ -std=c++20 -fPIC res/win32/render_pictures.cpp -o /tmp/render_pictures \
//       $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/render_pictures 20 16 res/win32/main.bmp \
//       res/main/{all,one,brauz,text,help,close}.svg
//   QT_QPA_PLATFORM=offscreen /tmp/render_pictures 20 16 res/win32/viewer.bmp \
//       res/viewer/{prev,next,wrap,close}.svg
// Run it again after changing a picture.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((v >> (8 * i)) & 0xFF);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT OUT.bmp PICTURE.svg...\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int count = argc - 4;
    QImage strip(width * count, height, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int i = 0; i < count; ++i) {
        QSvgRenderer picture(QString::fromLocal8Bit(argv[4 + i]));
        if (!picture.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", argv[4 + i]);
            return 1;
        }
        picture.render(&painter, QRectF(i * width, 0, width, height));
    }
    painter.end();

    // BITMAPFILEHEADER, BITMAPINFOHEADER (32 bits, BI_RGB), rows bottom-up.
    const std::uint32_t pixels = static_cast<std::uint32_t>(strip.width() * height * 4);
    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 14 + 40 + pixels);
    put32(out, 0);
    put32(out, 14 + 40);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(strip.width()));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, pixels);
    put32(out, 3780);
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(strip.constScanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            put32(out, row[x]); // 0xAARRGGBB: B, G, R, A in the file
    }
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
