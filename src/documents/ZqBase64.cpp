/*
 * Packs each three input bytes into one 24-bit value and emits its four 6-bit fields as alphabet
 * characters, checking the line length before each group.
 */
#include "documents/ZqBase64.h"

namespace {

constexpr int kLineLength = 76; // characters of output per line: 19 groups of four

} // namespace

ZqBase64::ZqBase64()
    : m_alphabet(QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
{
}

QString ZqBase64::encode(const QByteArray& data) const
{
    QByteArray out;
    const qsizetype groups = (data.size() + 2) / 3;
    // Room for the four characters of each group plus one line feed per 76 of them.
    out.reserve(groups * 4 + groups * 4 / kLineLength + 1);
    int onLine = 0;
    for (qsizetype i = 0; i < data.size(); i += 3) {
        const qsizetype left = data.size() - i;
        const quint32 b0 = quint8(data.at(i));
        const quint32 b1 = left > 1 ? quint8(data.at(i + 1)) : 0;
        const quint32 b2 = left > 2 ? quint8(data.at(i + 2)) : 0;
        const quint32 triple = (b0 << 16) | (b1 << 8) | b2;

        // The line feed goes in before a group, not after, so output that ends exactly at 76
        // characters gets no trailing feed.
        if (onLine == kLineLength) {
            out += '\n';
            onLine = 0;
        }
        out += m_alphabet.at((triple >> 18) & 0x3f);
        out += m_alphabet.at((triple >> 12) & 0x3f);
        // In a short last group, one byte left gives two characters and "==" (e.g. "M" gives
        // "TQ=="), and two bytes left give three characters and "=".
        out += left > 1 ? m_alphabet.at((triple >> 6) & 0x3f) : '=';
        out += left > 2 ? m_alphabet.at(triple & 0x3f) : '=';
        onLine += 4;
    }
    return QString::fromLatin1(out);
}
