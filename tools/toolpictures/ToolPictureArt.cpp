#include "ToolPictureArt.h"

#include <initializer_list>
#include <QPointF>

using namespace ToolPictureColours;

namespace {

// Red, green, blue of each palette index; index 0 is never shown.
constexpr uint8_t kPalette[8][3] = {
    {255, 255, 255}, // transparent
    {48, 48, 48},    // outline
    {160, 160, 160}, // shank
    {212, 160, 23},  // insert
    {200, 200, 200}, // drill body
    {112, 112, 112}, // flute
    {0, 0, 0},       {255, 255, 255},
};
constexpr int kPaletteBits = 3;

// A picture under construction: shapes are filled where the centre of a pixel lies inside them,
// which needs no antialiasing and gives the same pixels everywhere.
class Sketch {
public:
    Sketch(QString name, int width, int height, QPoint cutPoint) {
        art_.name = std::move(name);
        art_.width = width;
        art_.height = height;
        art_.pixels.assign(static_cast<size_t>(width * height), kTransparent);
        art_.cutPoint = cutPoint;
    }

    Sketch& polygon(std::initializer_list<QPointF> corners, uint8_t colour) {
        const std::vector<QPointF> p(corners);
        for (int y = 0; y < art_.height; ++y) {
            for (int x = 0; x < art_.width; ++x) {
                if (inside(p, QPointF(x + 0.5, y + 0.5)))
                    set(x, y, colour);
            }
        }
        return *this;
    }
    Sketch& rect(double left, double top, double right, double bottom, uint8_t colour) {
        return polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, colour);
    }

    // Every drawn pixel next to a transparent one becomes the outline; the picture's own edges
    // count as drawn, so a shank that runs off the picture stays open there.
    ToolPictureArt finish() {
        std::vector<uint8_t> out = art_.pixels;
        for (int y = 0; y < art_.height; ++y) {
            for (int x = 0; x < art_.width; ++x) {
                if (art_.at(x, y) == kTransparent)
                    continue;
                const bool edge =
                    clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1);
                if (edge)
                    out[static_cast<size_t>(y * art_.width + x)] = kOutline;
            }
        }
        art_.pixels = std::move(out);
        return art_;
    }

private:
    static bool inside(const std::vector<QPointF>& p, QPointF c) {
        bool in = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].y() > c.y()) != (p[j].y() > c.y()) &&
                c.x() <
                    (p[j].x() - p[i].x()) * (c.y() - p[i].y()) / (p[j].y() - p[i].y()) + p[i].x())
                in = !in;
        }
        return in;
    }
    void set(int x, int y, uint8_t colour) {
        art_.pixels[static_cast<size_t>(y * art_.width + x)] = colour;
    }
    bool clear(int x, int y) const {
        if (x < 0 || y < 0 || x >= art_.width || y >= art_.height)
            return false;
        return art_.at(x, y) == kTransparent;
    }

    ToolPictureArt art_;
};

// Upright tools are 27 x 88 with the tip half way down, so that the picture never covers the
// work beyond the tip; the side tool (the drill) is 88 x 27 and points along the axis.
constexpr int kNarrow = 27;
constexpr int kLong = 88;

ToolPictureArt turning(const QString& name) {
    // A right-hand tool: the tip is the leading corner on the headstock side.
    return Sketch(name, kNarrow, kLong, QPoint(4, 44))
        .rect(7, 60, 23, 88, kShank)
        .polygon({{4, 44}, {17, 47.5}, {23, 60}, {7, 60}}, kInsert)
        .finish();
}

ToolPictureArt boring() {
    return Sketch(QStringLiteral("tools/boring.gif"), kNarrow, kLong, QPoint(4, 44))
        .rect(8, 52, 16, 88, kShank)
        .polygon({{4, 44}, {14, 46}, {16, 52}, {8, 52}}, kInsert)
        .finish();
}

ToolPictureArt parting() {
    return Sketch(QStringLiteral("tools/parting.gif"), kNarrow, kLong, QPoint(4, 44))
        .rect(4, 44, 9, 70, kInsert)
        .rect(4, 66, 22, 88, kShank)
        .finish();
}

ToolPictureArt threading() {
    // A 60 degree point in the middle of the insert.
    return Sketch(QStringLiteral("tools/threading.gif"), kNarrow, kLong, QPoint(13, 44))
        .polygon({{13.5, 44}, {21, 57}, {6, 57}}, kInsert)
        .rect(6, 57, 21, 62, kInsert)
        .rect(7, 62, 20, 88, kShank)
        .finish();
}

ToolPictureArt drill() {
    Sketch s(QStringLiteral("tools/drill.gif"), kLong, kNarrow, QPoint(4, 13));
    s.polygon({{4, 13.5}, {9, 6}, {60, 6}, {60, 21}, {9, 21}}, kDrillBody);
    for (int k = 0; k < 3; ++k) {
        const double z = 16 + 14 * k;
        s.polygon({{z + 4, 6}, {z + 8, 6}, {z + 4, 21}, {z, 21}}, kFlute);
    }
    return s.rect(60, 8, 88, 19, kShank).finish();
}

// Writes codes of a fixed width, least significant bit first, in sub-blocks of 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(int width) : width_(width) {}
    void put(int code) {
        bits_ |= static_cast<uint32_t>(code) << count_;
        count_ += width_;
        while (count_ >= 8) {
            bytes_.append(static_cast<char>(bits_ & 0xff));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    QByteArray blocks() {
        if (count_ > 0)
            bytes_.append(static_cast<char>(bits_ & 0xff));
        QByteArray out;
        for (qsizetype i = 0; i < bytes_.size(); i += 255) {
            const QByteArray chunk = bytes_.mid(i, 255);
            out.append(static_cast<char>(chunk.size()));
            out.append(chunk);
        }
        out.append('\0');
        return out;
    }

private:
    int width_;
    uint32_t bits_ = 0;
    int count_ = 0;
    QByteArray bytes_;
};

void putWord(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

} // namespace

std::vector<ToolPictureArt> shippedToolPictures() {
    std::vector<ToolPictureArt> out;
    for (const ToolPictureArt& p :
         {turning(QStringLiteral("default.gif")), turning(QStringLiteral("tools/turning.gif")),
          boring(), parting(), threading(), drill()}) {
        out.push_back(p);
        out.push_back(mirroredTwin(p));
    }
    return out;
}

ToolPictureArt mirroredTwin(const ToolPictureArt& picture) {
    ToolPictureArt twin = picture;
    twin.name = picture.name.left(picture.name.size() - 4) + QStringLiteral("x.gif");
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            twin.pixels[static_cast<size_t>(y * picture.width + x)] =
                y == 0 ? kTransparent : picture.at(x, picture.height - y);
        }
    }
    twin.cutPoint = QPoint(picture.cutPoint.x(), picture.height - picture.cutPoint.y());
    return twin;
}

QByteArray encodeGif(const ToolPictureArt& picture) {
    QByteArray out("GIF89a");
    putWord(out, picture.width);
    putWord(out, picture.height);
    // Global colour table of 2^kPaletteBits entries, background index 0.
    out.append(static_cast<char>(0x80 | ((kPaletteBits - 1) << 4) | (kPaletteBits - 1)));
    out.append('\0');
    out.append('\0');
    for (const auto& rgb : kPalette)
        out.append(reinterpret_cast<const char*>(rgb), 3);
    // Graphic control extension: index 0 is transparent.
    out.append("\x21\xf9\x04\x01\x00\x00\x00\x00", 8);
    out.append(',');
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, picture.width);
    putWord(out, picture.height);
    out.append('\0');

    // Every pixel is sent as its own code and the table is cleared before it could grow past
    // the first code width: plain data any reader takes, and small pictures stay small.
    constexpr int kClear = 1 << kPaletteBits;
    constexpr int kEnd = kClear + 1;
    constexpr int kCodesPerClear = kClear - 2;
    out.append(static_cast<char>(kPaletteBits));
    CodeWriter codes(kPaletteBits + 1);
    int sent = kCodesPerClear;
    for (const uint8_t index : picture.pixels) {
        if (sent == kCodesPerClear) {
            codes.put(kClear);
            sent = 0;
        }
        codes.put(index);
        ++sent;
    }
    codes.put(kEnd);
    out.append(codes.blocks());
    out.append(';');
    return out;
}
