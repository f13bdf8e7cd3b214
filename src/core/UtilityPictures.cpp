// Pictures as the text the picture columns hold, and that text back as a picture for a touch button.
//
// The text is PNG data in which every byte that could upset an SQL literal, a line-based file or an
// 8-bit text is written as an escape:
//
//   0, 10, 13, 92, 39, 34, 120   two backslashes and the digit 0 to 6, in that order
//   128 to 255                   "x" and the byte's value as two lowercase hexadecimal digits
//   any other byte               the byte itself
//
// The text therefore holds no quote, no backslash outside an escape and no byte above 127. Stations
// that placed the text between quotes in a MySQL statement left one backslash of each pair in the
// database; a bound value or any other database keeps both. The reader accepts either form at each
// escape, so a picture reads back whole whichever way it was stored.
#include "core/Utility.h"

#include "core/Settings.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <utility>

namespace {

// The digits of the escapes, in order: the escape "\\<n>" stands for kEscaped[n].
constexpr char kEscaped[] = {0, 10, 13, 92, 39, 34, 120};
constexpr int kEscapeCount = int(sizeof(kEscaped));
constexpr char kHexDigits[] = "0123456789abcdef";

// The escape digit of a byte that is written as an escape, or -1.
int escapeDigit(unsigned char byte)
{
    for (int i = 0; i < kEscapeCount; ++i) {
        if (byte == static_cast<unsigned char>(kEscaped[i]))
            return i;
    }
    return -1;
}

// The value of one hexadecimal digit, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The picture in the format for a colour depth in bits per pixel. A depth the image library has no
// format for leaves the picture as it is rather than losing it.
QImage toDepth(const QImage& image, int depth)
{
    switch (depth) {
    case 1:
        return image.convertToFormat(QImage::Format_Mono);
    case 8:
        return image.convertToFormat(QImage::Format_Indexed8);
    case 16:
        return image.convertToFormat(QImage::Format_RGB16);
    case 24:
        return image.convertToFormat(QImage::Format_RGB888);
    case 32:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    default:
        return image;
    }
}

// The bytes of a stored text. An escape or hexadecimal pair cut short by the end of the text ends the
// bytes there; the PNG data is then damaged and does not load.
QByteArray unescape(const char* data, int length)
{
    QByteArray bytes;
    if (!data || length <= 0)
        return bytes;
    bytes.reserve(length);
    int i = 0;
    while (i < length) {
        const char c = data[i];
        if (c == '\\') {
            // Two backslashes and a digit as written, or one backslash and a digit where a MySQL
            // literal took one away. The text holds no backslash of its own, so a second backslash
            // can only be the first form.
            int digitAt = i + 1;
            if (digitAt < length && data[digitAt] == '\\')
                ++digitAt;
            if (digitAt >= length)
                break;
            const char digit = data[digitAt];
            const int n = digit - '0';
            bytes.append(n >= 0 && n < kEscapeCount ? kEscaped[n] : '\\');
            i = digitAt + 1;
        } else if (c == 'x') {
            if (i + 2 >= length)
                break;
            const int high = hexValue(data[i + 1]);
            const int low = hexValue(data[i + 2]);
            if (high < 0 || low < 0)
                break; // not a text this program wrote: the data is damaged from here on
            bytes.append(char(high * 16 + low));
            i += 3;
        } else {
            bytes.append(c);
            ++i;
        }
    }
    return bytes;
}

// The caption of a button without a picture: the text in the touch font, centred and broken anywhere
// when it does not fit, on the palette's background, which is then made transparent from the edges in.
QImage captionPicture(const QString& caption, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage picture(width, height, QImage::Format_ARGB32);
    const QColor background = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    picture.fill(background.rgb());

    QFont font(Settings::text(QStringLiteral("/Global/TouchFont")),
               Settings::number(QStringLiteral("/Global/TouchFontSize")));
    font.setWeight(Utility::fontWeight(Settings::number(QStringLiteral("/Global/TouchFontWeight"))));
    font.setItalic(false);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWrapAnywhere, caption);
    }

    // The mask takes the background from the corners and clears it from the edges inwards; its
    // index 0 marks what is to be transparent.
    const QImage mask = picture.createHeuristicMask();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (mask.pixelIndex(x, y) == 0)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return picture;
}

} // namespace

QByteArray Utility::encodeImage(const QImage& image, int depth) const
{
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!toDepth(image, depth).save(&buffer, "PNG", 80))
            return QByteArray();
    }

    QByteArray text;
    text.reserve(png.size() * 3);
    for (const char c : std::as_const(png)) {
        const auto byte = static_cast<unsigned char>(c);
        const int digit = escapeDigit(byte);
        if (digit >= 0) {
            text.append("\\\\");
            text.append(char('0' + digit));
        } else if (byte >= 128) {
            text.append('x');
            text.append(kHexDigits[byte >> 4]);
            text.append(kHexDigits[byte & 0x0f]);
        } else {
            text.append(c);
        }
    }
    return text;
}

QImage Utility::decodeImage(const char* data, int length, const QString& caption, int width, int height) const
{
    QImage picture;
    const QByteArray bytes = unescape(data, length);
    if (!bytes.isEmpty() && picture.loadFromData(bytes) && (length > 3 || caption.isEmpty()))
        return picture.scaled(width, height - 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!caption.isEmpty())
        return captionPicture(caption, width, height);
    return QImage();
}

// The weights of the settings are on the old 0 to 99 scale (50 normal, 75 bold); the font takes
// 100 to 900. A value already on the new scale is taken as it is.
QFont::Weight Utility::fontWeight(int weight)
{
    if (weight >= 100)
        return QFont::Weight(qBound(100, weight, 900));
    struct Step {
        int old;
        QFont::Weight weight;
    };
    static constexpr Step kSteps[] = {
        {0, QFont::Thin},    {12, QFont::ExtraLight}, {25, QFont::Light},
        {50, QFont::Normal}, {57, QFont::Medium},     {63, QFont::DemiBold},
        {75, QFont::Bold},   {81, QFont::ExtraBold},  {87, QFont::Black},
    };
    const Step* nearest = &kSteps[0];
    for (const Step& step : kSteps) {
        if (qAbs(step.old - weight) < qAbs(nearest->old - weight))
            nearest = &step;
    }
    return nearest->weight;
}
