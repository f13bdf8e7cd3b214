#include "documents/SlipRenderer.h"

#include "core/Settings.h"
#include "documents/Allowance.h"

#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <initializer_list>

namespace SlipRenderer {

namespace {

const QRegularExpression& placeholderPattern()
{
    static const QRegularExpression re(QStringLiteral("<!--\\$([^-]+)-->"));
    return re;
}

const QRegularExpression& fixedPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[(-*\\d+)\\]"));
    return re;
}

const QRegularExpression& wrapPattern()
{
    static const QRegularExpression re(QStringLiteral("\\{(-*\\d+)\\}"));
    return re;
}

const QRegularExpression& rawBytePattern()
{
    static const QRegularExpression re(QStringLiteral("&(\\d+)&"));
    return re;
}

const QString kSnapScanTag = QStringLiteral("<SNAPSCAN>");

// Attribute values are text to print, never markup: only the templates carry printer codes. A value's
// characters that could start a raw byte marker, tag, placeholder, column marker or entity text ("&",
// "<", "[", "{") are carried through the merged text as these private-use characters, which no pattern
// matches; toPrinter() and preview() turn them back into what they stand for at the very end. Each is
// one character for one printed byte, so the room reserved for the QR image stays where it is.
constexpr char16_t kValueAmp = 0xe000;
constexpr char16_t kValueLt = 0xe001;
constexpr char16_t kValueBracket = 0xe002;
constexpr char16_t kValueBrace = 0xe003;

bool isValueMark(QChar ch)
{
    return ch.unicode() >= kValueAmp && ch.unicode() <= kValueBrace;
}

// The entity texts the printer knows, in the order they are replaced, and what each becomes.
const struct {
    const char* entity;
    const char* bytes;
} kEntities[] = {
    {"&lsquo;", "\xe2\x80\x98"},
    {"&rsquo;", "`"},
    {"&sbquo;", "\xe2\x80\x9a"},
    {"&ldquo;", "\xe2\x80\x9c"},
    {"&rdquo;", "\xe2\x80\x9d"},
    {"&bdquo;", "\xe2\x80\x9e"},
    {"&quot;", "\""},
    {"&frasl;", "/"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&apos;", "'"},
    {"&amp;", "&"},
};

// Whether a value's "&" followed by `rest` (the rest of the value) stays as it is. It does where it
// begins one of the entity texts above: those print as their characters, which the column widening
// counts on, and the preview shows them as the same characters. It also does where the value ends in
// the beginning of one ("&quot;Al&q" from a column that cut "&quot;"), unless that could still become
// "&lt;" with what the template puts after it.
bool keepsAmpersand(QStringView rest)
{
    if (QStringView(u"lt;").startsWith(rest))
        return false;
    for (const auto& e : kEntities) {
        const QLatin1String name(e.entity + 1);
        if (rest.startsWith(name) || name.startsWith(rest))
            return true;
    }
    return false;
}

// `value`, as laid out in its column, ready to go into a line. Of the entity texts only "&lt;" gives a
// character that opens a tag, so the value's "&lt;" becomes the value's "<" here (the preview shows it
// as the same "&lt;"). Private-use characters of the value itself print as "?".
QString valueText(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch == QLatin1Char('&')) {
            const QStringView rest = QStringView(value).mid(i + 1);
            if (rest.startsWith(u"lt;")) {
                out += QChar(kValueLt);
                i += 3;
            } else {
                out += keepsAmpersand(rest) ? ch : QChar(kValueAmp);
            }
        } else if (ch == QLatin1Char('<')) {
            out += QChar(kValueLt);
        } else if (ch == QLatin1Char('[')) {
            out += QChar(kValueBracket);
        } else if (ch == QLatin1Char('{')) {
            out += QChar(kValueBrace);
        } else if (isValueMark(ch)) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += ch;
        }
    }
    return out;
}

// A template line with no private-use characters of ours: such a character in a template is not a
// value's and prints as "?".
QString templateText(QString line)
{
    for (QChar& ch : line) {
        if (isValueMark(ch))
            ch = QChar(QChar::ReplacementCharacter);
    }
    return line;
}

// A column width never needs more than this; it keeps a mistyped marker from asking for gigabytes.
constexpr int kMaxWidth = 65535;

// The token table of an item line holds this many markers and placeholders at most.
constexpr int kMaxTokens = 49;

// A marker's number: "[-10]" gives -10. A number that does not fit counts as 0.
int markerNumber(const QString& digits)
{
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok)
        return 0;
    return qBound(-kMaxWidth, n, kMaxWidth);
}

// Grows |n| by `widening`, keeping the sign; 0 stays 0.
int widen(int n, int widening)
{
    if (n == 0 || widening == 0)
        return n;
    return n < 0 ? n - widening : n + widening;
}

// Takes one of `marks` off the front of `*text`; false when it begins with none of them.
bool takeMark(QStringView* text, std::initializer_list<QStringView> marks)
{
    for (const QStringView mark : marks) {
        if (!mark.isEmpty() && text->startsWith(mark)) {
            *text = text->mid(mark.size());
            return true;
        }
    }
    return false;
}

// An amount as the documents write money, quantities and numbers: digits with a sign and separators.
// The marks are those the number locale writes (the default locale, which the program sets to its
// own) - its minus and plus signs, group and decimal marks, such as the minus sign U+2212 or the "’"
// of a Swiss group - besides the ASCII ones and any blank, the non-breaking ones included. Its
// digits are never dropped to fit a column.
bool isAmount(const QString& value)
{
    const QLocale locale;
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    QStringView rest = QStringView(value).trimmed();
    takeMark(&rest, {u"-", u"+", minus, plus});
    if (rest.endsWith(u'-'))
        rest.chop(1);
    else if (!minus.isEmpty() && rest.endsWith(minus))
        rest.chop(minus.size());
    if (rest.isEmpty() || !rest.front().isDigit())
        return false;
    while (!rest.isEmpty()) {
        if (rest.front().isDigit() || rest.front().isSpace())
            rest = rest.mid(1);
        else if (!takeMark(&rest, {u".", u",", u"'", group, decimal}))
            return false;
    }
    return true;
}

// Pads `value` to |n| characters and cuts it to its first |n|: n < 0 left-justified, n > 0
// right-justified, 0 unchanged. An amount wider than its column is not cut: it stands whole.
QString fit(const QString& value, int n)
{
    const bool cut = !isAmount(value);
    if (n < 0)
        return value.leftJustified(-n, QLatin1Char(' '), cut);
    if (n > 0)
        return value.rightJustified(n, QLatin1Char(' '), cut);
    return value;
}

// Puts the value laid out in a fixed column of width n in place of the placeholder `m` (every
// occurrence of it). A right-justified amount wider than its column takes the room it lacks from the
// blanks before it, leaving one between it and the text before, so the line keeps its width as far
// as those blanks allow; beyond that the line grows.
void placeFixed(QString& line, const QRegularExpressionMatch& m, const QString& laidOut, int n)
{
    qsizetype at = m.capturedStart();
    const qsizetype excess = laidOut.size() - n;
    if (n > 0 && excess > 0) {
        qsizetype blanks = 0;
        while (blanks < at && line.at(at - blanks - 1) == QLatin1Char(' '))
            ++blanks;
        const qsizetype spare = blanks == at ? blanks : blanks - 1;
        const qsizetype take = qMin(excess, spare);
        if (take > 0) {
            line.remove(at - take, take);
            at -= take;
        }
    }
    line.replace(m.captured(0), valueText(laidOut));
}

// Removes the first match of `pattern` from `line` and returns its number (0 when there is none).
int takeMarker(QString& line, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch m = pattern.match(line);
    if (!m.hasMatch())
        return 0;
    line.remove(m.capturedStart(), m.capturedLength());
    return markerNumber(m.captured(1));
}

QString newlinesToLineFeeds(QString line)
{
    line.replace(QLatin1String("\\n"), QLatin1String("\n"));
    line.replace(QLatin1String("\\N"), QLatin1String("\n"));
    return line;
}

QString mergeHeadTailLine(QString line, const Attributes& values, Section section)
{
    // Every round replaces a placeholder of the template, and no value brings a "<" into the line, so
    // the loop ends.
    while (placeholderPattern().match(line).hasMatch()) {
        // The k-th placeholder takes the k-th fixed-column marker, wherever it stands.
        int n = takeMarker(line, fixedPattern());
        const QRegularExpressionMatch m = placeholderPattern().match(line);
        if (!m.hasMatch())
            break;
        const QString v = values.value(m.captured(1));
        const int widening = section == Section::Head ? 5 * int(v.count(QLatin1String("&apos;"))) : escapedCodeSize(v);
        n = widen(n, widening);
        placeFixed(line, m, fit(v, n), n);
    }
    return newlinesToLineFeeds(line) + QLatin1Char('\n');
}

// Lays `v` out in a column of width |w|; `part` gets what stands in the line, `overflow` the whole
// laid-out value whose segments past the first make the continuation lines. The value is laid out one
// segment at a time, each worked on in a window of its own, so the work grows with the laid-out text;
// the layout stops once it holds `limit` characters (each stored line break fills a segment, so a long
// value of them would otherwise grow by its length times the column's width).
void wrap(QString v, int w, qsizetype limit, QString* part, QString* overflow)
{
    const int width = qAbs(w);
    if (w < 0 && v.size() < width)
        v = v.leftJustified(width);
    v.replace(QLatin1String(" \\n"), QLatin1String("\n"));
    v.replace(QLatin1String(" \\N"), QLatin1String("\n"));
    v.replace(QLatin1String("\\n"), QLatin1String("\n"));
    v.replace(QLatin1String("\\N"), QLatin1String("\n"));
    if (w == 0 || v.size() <= width) {
        *overflow = v;
        *part = v.left(width == 0 ? v.size() : width);
        return;
    }

    QString out;      // the segments laid out so far
    QString window;   // the text from the current segment's start on, as far as it has been read
    qsizetype next = 0; // the first character of `v` not yet in the window
    const auto fill = [&](qsizetype size) {
        if (window.size() < size && next < v.size()) {
            const qsizetype more = qMin(size - window.size(), v.size() - next);
            window += QStringView(v).mid(next, more);
            next += more;
        }
    };
    const auto remaining = [&] { return window.size() + (v.size() - next); };
    do {
        fill(width + 1);
        // A stored line break: the text after it moves to the segment's last column.
        const qsizetype i = window.indexOf(QLatin1Char('\n'));
        if (i >= 0 && i < width) {
            window.remove(i, 1);
            window.insert(i, QString(width - 1 - i, QLatin1Char(' ')));
            fill(width + 1);
        }
        // The word that runs over the boundary starts the next segment; a word longer than the
        // column is cut.
        qsizetype b = -1;
        for (qsizetype k = qMin(qsizetype(width), remaining() - 1); k > 0; --k) {
            if (window.at(k) == QLatin1Char(' ')) {
                b = k;
                break;
            }
        }
        if (b >= 0 && b + 1 < width)
            window.insert(b + 1, QString(width - b - 1, QLatin1Char(' ')));
        out += QStringView(window).left(width);
        window.remove(0, width);
        if (out.size() >= limit) {
            *part = out.left(width);
            *overflow = std::move(out);
            return;
        }
    } while (remaining() > width);
    out += window;
    out += QStringView(v).mid(next);
    *part = out.left(width);
    *overflow = std::move(out);
}

enum class TokenKind { Fixed, Wrap, Bare };

struct Token {
    qsizetype position;
    TokenKind kind;
};

QString mergeItemLine(QString line, const Attributes& values)
{
    qsizetype given = line.size();
    for (const QString& v : values)
        given += v.size();
    Allowance allowance(given);

    QList<Token> tokens;
    QRegularExpressionMatchIterator it = fixedPattern().globalMatch(line);
    while (it.hasNext())
        tokens.append({it.next().capturedStart(), TokenKind::Fixed});
    it = wrapPattern().globalMatch(line);
    while (it.hasNext())
        tokens.append({it.next().capturedStart(), TokenKind::Wrap});
    // A placeholder right after a marker belongs to the marker's token.
    it = placeholderPattern().globalMatch(line);
    while (it.hasNext()) {
        const qsizetype p = it.next().capturedStart();
        if (p == 0 || (line.at(p - 1) != QLatin1Char(']') && line.at(p - 1) != QLatin1Char('}')))
            tokens.append({p, TokenKind::Bare});
    }
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const Token& a, const Token& b) { return a.position < b.position; });
    if (tokens.size() > kMaxTokens)
        tokens.resize(kMaxTokens);

    // Each token is taken once, so the walk ends; a placeholder left without a token stays as text.
    int w = 0;
    QString overflow;
    qsizetype column = 0;
    for (const Token& token : std::as_const(tokens)) {
        if (!placeholderPattern().match(line).hasMatch())
            break;
        int n = 0;
        if (token.kind == TokenKind::Fixed)
            n = takeMarker(line, fixedPattern());
        else if (token.kind == TokenKind::Wrap)
            n = takeMarker(line, wrapPattern());
        const QRegularExpressionMatch m = placeholderPattern().match(line);
        if (!m.hasMatch())
            break;
        QString v = values.value(m.captured(1));
        if (token.kind == TokenKind::Bare) {
            line.replace(m.captured(0), valueText(v));
            continue;
        }
        if (token.kind == TokenKind::Fixed) {
            n = widen(n, escapedCodeSize(v));
            placeFixed(line, m, fit(v, n), n);
            continue;
        }
        // A wrapped column is widened by its value's entity texts as far as one segment could need:
        // a column of |n| printed characters holds at most |n| of them, five extra characters each.
        n = widen(n, qMin(escapedCodeSize(v), 5 * qAbs(n)));
        w = n;
        QString part;
        wrap(v, w, allowance.left(), &part, &overflow);
        column = m.capturedStart();
        line.replace(m.captured(0), valueText(part));
    }

    QString out = newlinesToLineFeeds(line) + QLatin1Char('\n');
    allowance.takeUpTo(out.size());
    if (w != 0) {
        // Each continuation line repeats the indent: they stop where the allowance does.
        const int width = qAbs(w);
        const QString indent(column, QLatin1Char(' '));
        for (qsizetype from = width; from < overflow.size(); from += width) {
            const QStringView segment = QStringView(overflow).mid(from, width);
            if (!allowance.take(indent.size() + segment.size() + 1))
                break;
            out += indent;
            out += valueText(segment);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// The marks some locales write into an amount that Latin-1 lacks, as the printer's byte that means
// the same: a refund keeps its minus and a figure its group marks.
QChar latin1NumberMark(QChar ch)
{
    switch (ch.unicode()) {
    case 0x2212: // minus sign
        return QLatin1Char('-');
    case 0x2019: // right single quotation mark, a group mark
        return QLatin1Char('\'');
    case 0x2007: // figure space
    case 0x2009: // thin space
    case 0x202f: // narrow no-break space
        return QChar(0xa0);
    default:
        return QChar();
    }
}

// Every character outside Latin-1 becomes "?" (a surrogate pair counts as one character), so that
// each character of the slip is one byte; a number mark becomes its Latin-1 counterpart. The value
// characters stay; each becomes one byte later.
QString latin1Only(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() <= 0xff || isValueMark(ch)) {
            out += ch;
            continue;
        }
        if (const QChar mark = latin1NumberMark(ch); !mark.isNull()) {
            out += mark;
            continue;
        }
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out += QLatin1Char('?');
    }
    return out;
}

// n modulo 256 of a run of decimal digits of any length.
int byteOf(QStringView digits)
{
    int n = 0;
    for (const QChar d : digits)
        n = (n * 10 + (d.unicode() - '0')) % 256;
    return n;
}

void replaceRawBytes(QString& text)
{
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = rawBytePattern().match(text, from);
        if (!m.hasMatch())
            break;
        const qsizetype pos = m.capturedStart();
        text.replace(pos, m.capturedLength(), QChar(byteOf(m.capturedView(1))));
        // The new character may complete a marker that begins just before it ("&" and digits).
        from = pos;
        while (from > 0 && text.at(from - 1).unicode() >= '0' && text.at(from - 1).unicode() <= '9')
            --from;
        if (from > 0 && text.at(from - 1) == QLatin1Char('&'))
            --from;
    }
}

// Replaces every "tag" (after turning its lower-case form to upper case) by `code`. The code takes
// the tag's place whole: a shorter code is padded with blanks to the tag's length, a longer one
// pushes the rest of the line on. `tracked`, when not negative, is a position behind which the text
// may have moved; it follows the text.
void replaceTag(QString& text, const QString& tag, const QByteArray& code, qsizetype* tracked = nullptr)
{
    text.replace(tag.toLower(), tag);
    QString replacement = QString::fromLatin1(code);
    if (replacement.size() < tag.size())
        replacement += QString(tag.size() - replacement.size(), QLatin1Char(' '));
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = text.indexOf(tag, from);
        if (pos < 0)
            break;
        text.replace(pos, tag.size(), replacement);
        if (tracked && *tracked >= 0 && pos < *tracked)
            *tracked += replacement.size() - tag.size();
        from = pos + replacement.size();
    }
}

// The value characters back as the characters they stand for, one for one.
void restoreValueText(QString& text)
{
    for (QChar& ch : text) {
        switch (ch.unicode()) {
        case kValueAmp:
            ch = QLatin1Char('&');
            break;
        case kValueLt:
            ch = QLatin1Char('<');
            break;
        case kValueBracket:
            ch = QLatin1Char('[');
            break;
        case kValueBrace:
            ch = QLatin1Char('{');
            break;
        default:
            break;
        }
    }
}

// The value characters as the preview's rich text shows them.
QString valueTextAsHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case kValueAmp:
            out += QLatin1String("&amp;");
            break;
        case kValueLt:
            out += QLatin1String("&lt;");
            break;
        case kValueBracket:
            out += QLatin1Char('[');
            break;
        case kValueBrace:
            out += QLatin1Char('{');
            break;
        default:
            out += ch;
            break;
        }
    }
    return out;
}

} // namespace

Attributes attributes(const QDomElement& element)
{
    Attributes result;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attr = map.item(i).toAttr();
        result.insert(attr.name(), attr.value());
    }
    return result;
}

int escapedCodeSize(const QString& text)
{
    return int(4 * text.count(QLatin1String("&amp;")) + 5 * text.count(QLatin1String("&apos;")) +
               5 * text.count(QLatin1String("&quot;")) + 3 * text.count(QLatin1String("&lt;")) +
               3 * text.count(QLatin1String("&gt;")));
}

QByteArray parseCode(const QString& text)
{
    QByteArray bytes;
    if (text.isEmpty())
        return bytes;
    const QStringList fields = text.split(QLatin1Char(','));
    for (const QString& field : fields) {
        if (field.isEmpty() || bytes.size() >= 31)
            break;
        bool ok = false;
        const qlonglong value = field.toLongLong(&ok);
        bytes.append(char(ok ? (value & 0xff) : 0));
    }
    return bytes;
}

QString bitImageDefault()
{
    return QStringLiteral("ESC * m nL nH d1...dk");
}

Codes Codes::read(bool slip40)
{
    const QString group = slip40 ? QStringLiteral("/Slip40Codes/") : QStringLiteral("/SlipCodes/");
    auto code = [&group](const char* name) { return parseCode(Settings::text(group + QLatin1String(name))); };
    Codes c;
    c.init = code("INIT");
    c.logo = code("LOGO");
    c.bold = code("BOLD");
    c.boldOff = code("BOLDOFF");
    c.doubleOn = code("DOUBLE");
    c.doubleOff = code("DOUBLEOFF");
    c.emphasis = code("EMP");
    c.emphasisOff = code("EMPOFF");
    c.cut = code("CUT");
    c.icut = code("ICUT");
    c.eop = code("EOP");
    c.bitImage = Settings::text(group + QLatin1String("BitImage"));
    return c;
}

QString mergeLines(const QStringList& lines, const Attributes& values, Section section)
{
    QString out;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        out += mergeHeadTailLine(templateText(line), values, section);
    }
    return out;
}

QString mergeItem(const QStringList& lines, const Attributes& values)
{
    QString out;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        out += mergeItemLine(templateText(line), values);
    }
    return out;
}

bool readTemplate(const QString& path, QStringList* lines)
{
    lines->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::System);
    while (!in.atEnd())
        lines->append(in.readLine());
    return true;
}

static QString ending(bool slip40)
{
    return slip40 ? QStringLiteral(".slip40") : QStringLiteral(".slip");
}

QString headFile(const QString& base, bool slip40)
{
    return base + QLatin1String("Head") + ending(slip40);
}

QString itemFile(const QString& base, bool slip40)
{
    return base + QLatin1String("Item") + ending(slip40);
}

QString tailFile(const QString& base, bool slip40)
{
    return base + QLatin1String("Tail") + ending(slip40);
}

QString mergeDocument(const QString& base, bool slip40, const QDomElement& root, bool* headFound)
{
    QString text;
    QStringList lines;
    const bool head = readTemplate(headFile(base, slip40), &lines);
    if (headFound)
        *headFound = head;
    if (head)
        text += mergeLines(lines, attributes(root.elementsByTagName(QStringLiteral("head")).item(0).toElement()),
                           Section::Head);
    const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.count(); ++i) {
        if (readTemplate(itemFile(base, slip40), &lines))
            text += mergeItem(lines, attributes(items.item(i).toElement()));
    }
    if (readTemplate(tailFile(base, slip40), &lines))
        text += mergeLines(lines, attributes(root.elementsByTagName(QStringLiteral("tail")).item(0).toElement()),
                           Section::Tail);
    return text;
}

QString preview(const QString& slipText, bool showQr)
{
    QString text = QLatin1String("<pre>") + slipText + QLatin1String("</pre>");
    text.remove(rawBytePattern());
    text.replace(QLatin1String("<d>"), QLatin1String("<font size=\"+3\">"));
    text.replace(QLatin1String("</d>"), QLatin1String("</font>"));
    text.replace(kSnapScanTag,
                 showQr ? QStringLiteral("<center><img src=SnapScanQR><br>SnapScan</center>") : QString());
    text = valueTextAsHtml(text);

    constexpr qsizetype kBlock = 49152;
    if (text.size() <= kBlock)
        return text;
    QString split;
    qsizetype i = 0;
    for (;;) {
        const qsizetype p = text.indexOf(QLatin1Char('\n'), i + kBlock);
        if (p < 0) {
            split += text.mid(i);
            break;
        }
        split += text.mid(i, p - i) + QLatin1String("</pre><pre>");
        i = p;
    }
    return split;
}

Printed toPrinter(const QString& slipText, const Codes& codes, bool snapScanEnabled, const QrCode* qr)
{
    QString text = latin1Only(slipText);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    replaceRawBytes(text);

    for (const auto& e : kEntities)
        text.replace(QLatin1String(e.entity), QString::fromLatin1(e.bytes));

    replaceTag(text, QStringLiteral("<LOGO>"), codes.logo);
    replaceTag(text, QStringLiteral("<B>"), codes.bold);
    replaceTag(text, QStringLiteral("</B>"), codes.boldOff);
    replaceTag(text, QStringLiteral("<D>"), codes.doubleOn);
    replaceTag(text, QStringLiteral("</D>"), codes.doubleOff);
    replaceTag(text, QStringLiteral("<EM>"), codes.emphasis);
    replaceTag(text, QStringLiteral("</EM>"), codes.emphasisOff);

    // The QR code: each tag reserves the image's room in blanks; the image goes into the last one.
    text.replace(QLatin1String("<snapscan>"), kSnapScanTag);
    qsizetype imageAt = -1;
    const bool hasImage = qr && qr->isValid();
    if (!snapScanEnabled) {
        text.remove(kSnapScanTag);
    } else if (codes.bitImage == bitImageDefault()) {
        if (!hasImage) {
            text.remove(kSnapScanTag);
        } else {
            const QString room(qrImageSize(qr->width), QLatin1Char(' '));
            qsizetype from = 0;
            for (;;) {
                const qsizetype pos = text.indexOf(kSnapScanTag, from);
                if (pos < 0)
                    break;
                text.replace(pos, kSnapScanTag.size(), room);
                imageAt = pos;
                from = pos + room.size();
            }
        }
    }

    // A cut code longer than its tag moves the room along with the text before it.
    replaceTag(text, QStringLiteral("<CUT>"), codes.cut, &imageAt);
    replaceTag(text, QStringLiteral("<ICUT>"), codes.icut, &imageAt);

    if (!codes.init.isEmpty()) {
        text.prepend(QString::fromLatin1(codes.init));
        if (imageAt >= 0)
            imageAt += codes.init.size();
    }
    if (!codes.eop.isEmpty())
        text.append(QString::fromLatin1(codes.eop));

    restoreValueText(text);

    Printed printed;
    printed.text = text;
    printed.bytes = text.toLatin1();
    if (imageAt >= 0) {
        const QByteArray image = qrImage(*qr);
        printed.bytes.replace(imageAt, image.size(), image);
    }
    return printed;
}

// The left margin in blanks that centres the image on the paper.
static int qrMargin(int width)
{
    return qMax(0, int((64 - width) * 8 / 25.4));
}

int qrImageSize(int width)
{
    const int bands = width / 3 + 1;
    return 2 + bands * (qrMargin(width) + 8 + 24 * width) + 26;
}

QByteArray qrImage(const QrCode& qr)
{
    const int w = qr.width;
    const int bands = w / 3 + 1;
    const int margin = qrMargin(w);
    const int dots = 8 * w;
    QByteArray image;
    image.reserve(qrImageSize(w));
    image.append("\n\n", 2);
    for (int k = 0; k < bands; ++k) {
        image.append(margin, ' ');
        image.append(char(27)).append('*').append(char(33)).append(char(dots & 0xff)).append(char(dots >> 8));
        for (int x = 0; x < w; ++x) {
            char column[3];
            for (int j = 0; j < 3; ++j) {
                const int row = 3 * k + j;
                column[j] = row < w && qr.dark(row, x) ? char(255) : char(0);
            }
            for (int repeat = 0; repeat < 8; ++repeat)
                image.append(column, 3);
        }
        image.append(char(27)).append('J').append(char(3));
    }
    image.append('\n');
    image.append(16, ' ');
    image.append("SnapScan\n");
    return image;
}

} // namespace SlipRenderer
