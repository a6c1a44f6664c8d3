// Draws the application and tray icons into a folder (the repository's icons/ folder). Run it by
// hand after changing a drawing; the build embeds the PNG files it wrote, not this program.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Palette shared by the drawings; `kNavy` fills the tile and also outlines the small shield badge.
const QColor kNavy(0x02, 0x05, 0x0B);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLightGrey(0xE2, 0xE8, 0xF0);
const QColor kStreakGrey(0x94, 0xA3, 0xB8);
const QColor kOrange(0xFF, 0x6A, 0x00);
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kSlateLight(0xCB, 0xD5, 0xE1);
const QColor kSlateDark(0x64, 0x74, 0x8B);

// Every drawing works in a 32 x 32 unit square and is scaled to the requested size.
using Drawing = std::function<void(QPainter&)>;

// One colour for each part of the mark, so the live and paused icons share all geometry and differ
// only here.
struct MarkColours {
    QColor crossbar;
    QColor stroke;
    QColor streaks;
    QColor line;
    QColor tip;
};

// The tile is inset one unit on every side, which leaves a transparent margin of one pixel at 32
// pixels and four pixels at 128.
void draw_tile(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNavy);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
}

// Round caps reach half the pen width past each end point, so drawn lines are slightly longer than
// their coordinates.
void draw_line(QPainter& painter, QPointF from, QPointF to, const QColor& colour, double width) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
}

// The product mark: a vertical stroke under a short crossbar, speed streaks to its left, crossed
// by a horizontal line that ends in a short tip on the right.
void draw_mark(QPainter& painter, const MarkColours& colours) {
    // Filled parts are drawn first with no pen; `draw_line` sets its own pen afterwards, so the
    // streaks, line and tip sit on top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.crossbar);
    painter.drawRoundedRect(QRectF(11.5, 7, 13, 3.2), 1.2, 1.2);
    painter.setBrush(colours.stroke);
    painter.drawRoundedRect(QRectF(16.4, 9.5, 3.2, 16), 1.2, 1.2);
    draw_line(painter, {5.5, 12.5}, {12.5, 12.5}, colours.streaks, 1.5);
    draw_line(painter, {7.5, 15.2}, {13, 15.2}, colours.streaks, 1.5);
    draw_line(painter, {6, 22.5}, {13.5, 22.5}, colours.streaks, 1.5);
    draw_line(painter, {5.5, 18.8}, {23.5, 18.8}, colours.line, 2.2);
    draw_line(painter, {24.2, 18.8}, {27, 18.8}, colours.tip, 2.2);
}

// Traces a shield from the top centre: straight shoulders down to 15% of the height, straight
// sides to 46%, then two cubic curves meeting in a point at the bottom centre. For example,
// `shield_path(7, 4, 18, 23)` has its top point at (16, 4), its sides at x = 7 and x = 25, and its
// bottom point at (16, 27).
QPainterPath shield_path(double left, double top, double width, double height) {
    QPainterPath path;
    const double mid = left + width / 2;
    path.moveTo(mid, top);
    path.lineTo(left + width, top + height * 0.15);
    path.lineTo(left + width, top + height * 0.46);
    path.cubicTo(left + width, top + height * 0.72, left + width * 0.78, top + height * 0.9, mid,
                 top + height);
    path.cubicTo(left + width * 0.22, top + height * 0.9, left, top + height * 0.72, left,
                 top + height * 0.46);
    path.lineTo(left, top + height * 0.15);
    path.closeSubpath();
    return path;
}

void draw_live(QPainter& painter) {
    draw_tile(painter);
    draw_mark(painter, {kWhite, kLightGrey, kStreakGrey, kOrange, kGreen});
}

// Every part is slate and the accent colours of the live mark are dropped, so the paused tray icon
// reads as inactive.
void draw_paused(QPainter& painter) {
    draw_tile(painter);
    draw_mark(painter, {kSlateLight, kSlateLight, kSlateDark, kSlateDark, kSlateDark});
}

// Draws an outlined shield on the tile, a white bar and stem with an orange line through them, and
// a small filled orange shield in the lower right.
void draw_shield(QPainter& painter) {
    draw_tile(painter);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kStreakGrey, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shield_path(7, 4, 18, 23));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kWhite);
    painter.drawRoundedRect(QRectF(12.5, 9.5, 7, 2.2), 0.8, 0.8);
    painter.drawRoundedRect(QRectF(15, 11, 2.2, 10), 0.8, 0.8);
    draw_line(painter, {11.5, 16}, {20.5, 16}, kOrange, 1.6);
    // The navy outline separates the orange badge from the outlined shield it overlaps.
    painter.setPen(QPen(kNavy, 1.2));
    painter.setBrush(kOrange);
    painter.drawPath(shield_path(19, 18.5, 10, 12));
}

// Scales the 32-unit drawing by size / 32; at size 128 the factor is 4, so the 30-unit tile covers
// 120 pixels.
QByteArray render_png(const Drawing& drawing, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives only in this block, so it finishes painting before the image is
        // converted and saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        drawing(painter);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The image is painted in premultiplied form and converted to plain ARGB32 before it is
    // encoded.
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return png;
}

// Writes the lowest `bytes` bytes of `value`, least significant first; for example, 262 with two
// bytes gives 0x06 then 0x01.
void append_le(QByteArray& out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// An ICO container whose images are stored as PNG, which every current reader accepts.
QByteArray build_ico(const Drawing& drawing, const std::vector<int>& sizes) {
    // Every size is rendered first, because the directory needs each PNG's length before any image
    // data is written.
    std::vector<QByteArray> images;
    for (int size : sizes) {
        images.push_back(render_png(drawing, size));
    }
    QByteArray out;
    // Header: a reserved zero, type 1 for an icon, then the image count.
    append_le(out, 0, 2);
    append_le(out, 1, 2);
    append_le(out, static_cast<unsigned>(images.size()), 2);
    // The first image starts after the 6-byte header and one 16-byte directory entry per image;
    // with five sizes that is 86.
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // ICO stores width and height in one byte each, where 0 stands for 256, so sizes of 256
        // and above are written as 0.
        const unsigned edge = sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]);
        append_le(out, edge, 1);
        append_le(out, edge, 1);
        // Colour count 0 (no palette) and a reserved 0, then one plane and 32 bits per pixel.
        append_le(out, 0, 1);
        append_le(out, 0, 1);
        append_le(out, 1, 2);
        append_le(out, 32, 2);
        append_le(out, static_cast<unsigned>(images[i].size()), 4);
        // Each entry gives its PNG's length and start; the running offset grows by each length, so
        // the images must be appended in the same order below.
        append_le(out, offset, 4);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const QByteArray& image : images) {
        out.append(image);
    }
    return out;
}

// Fails and prints the path when the file cannot be opened or fewer bytes are written than given.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage; exit code 1 means a write failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The argument is read in the local 8-bit encoding, and a slash is appended so the file names
    // can be added directly.
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    struct Output {
        const char* name;
        QByteArray bytes;
    };
    // Every image is rendered before any file is written.
    const std::vector<Output> outputs = {
        {"tray-live.png", render_png(draw_live, 32)},
        {"tray-paused.png", render_png(draw_paused, 32)},
        {"tray-shield.png", render_png(draw_shield, 32)},
        {"32x32.png", render_png(draw_live, 32)},
        {"128x128.png", render_png(draw_live, 128)},
        {"128x128@2x.png", render_png(draw_live, 256)},
        {"icon.png", render_png(draw_live, 512)},
        {"icon.ico", build_ico(draw_live, {16, 32, 48, 128, 256})},
    };
    bool ok = true;
    for (const Output& output : outputs) {
        // The write comes before `&& ok`, so a failure does not skip the remaining files.
        ok = write_file(folder + output.name, output.bytes) && ok;
    }
    return ok ? 0 : 1;
}
