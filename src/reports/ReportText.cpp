/*
 * Builds a report document in memory as interned attribute names and one flat block of values,
 * with item starts marking where each row's attributes begin. The head's attributes come first,
 * before any `item()` call, and each row's cells follow its `item()`. `text()` writes this out in
 * the XML text form. `readValue` tells whether a stored value reads back as written or with the
 * five entities undone, or whether the text must really be parsed.
 */
#include "reports/ReportText.h"

namespace {

// Each attribute goes on a line of its own, indented four spaces. The value is written as stored,
// since stored values are already escaped.
void appendAttributes(QString& text, const ReportText& doc, std::pair<int, int> range)
{
    for (int k = range.first; k < range.second; ++k) {
        text += QLatin1String("    ");
        text += doc.names().at(doc.attributeNames().at(k));
        text += QLatin1String("=\"");
        text += doc.values().at(k);
        text += QLatin1String("\"\n");
    }
}

// The characters a value may hold as written: no markup, no reference, no white space a reader
// would fold, nothing XML refuses.
bool plainCharacter(char16_t u)
{
    // Examples: a tab (0x09) fails, 'é' passes, and lone surrogates, 0xfffe and 0xffff fail.
    return u >= 0x20 && u != '&' && u != '<' && u != '"' && (u < 0xd800 || (u > 0xdfff && u < 0xfffe));
}

} // namespace

ReportText::ReportText(const QString& title, int columns)
{
    // These come before any `item()`, so `range(-1)` covers them as the head.
    attr(QStringLiteral("type"), QStringLiteral("report"));
    attr(QStringLiteral("title"), title);
    attr(QStringLiteral("columns"), QString::number(columns));
}

// Interns names, so a repeated name keeps its index and `names()` lists each name once.
int ReportText::nameIndex(const QString& name)
{
    const auto found = m_nameIndex.constFind(name);
    if (found != m_nameIndex.constEnd())
        return found.value();
    m_names << name;
    m_nameIndex.insert(name, int(m_names.size()) - 1);
    return int(m_names.size()) - 1;
}

ReportText& ReportText::attr(const QString& name, QStringView value)
{
    m_attributeNames << nameIndex(name);
    m_values.add(value);
    return *this;
}

ReportText& ReportText::column(int i, const QString& title, const QString& align)
{
    cell(i, title);
    if (!align.isEmpty())
        attr(QStringLiteral("col%1align").arg(i), align);
    return *this;
}

ReportText& ReportText::monthColumns(const QList<QDate>& months)
{
    for (int i = 0; i < months.size(); ++i)
        column(i + 1, months.at(i).toString(QStringLiteral("yyyy-MM")), QStringLiteral("right"));
    return *this;
}

ReportText& ReportText::cell(int i, QStringView value)
{
    if (i < 0)
        return attr(QStringLiteral("col%1").arg(i), value);
    // Column names are interned lazily. For example, `cell(3)` on a fresh document interns "col0"
    // to "col3" in order.
    while (m_columnNames.size() <= i)
        m_columnNames << nameIndex(QStringLiteral("col%1").arg(m_columnNames.size()));
    m_attributeNames << m_columnNames.at(i);
    m_values.add(value);
    return *this;
}

ReportText& ReportText::item()
{
    // An item starts at the number of values so far; an item with no cells gets an empty range.
    m_itemStarts << m_values.count();
    return *this;
}

std::pair<int, int> ReportText::range(int k) const
{
    // The last item ends at the value count. The head runs from 0 to the first item's start, or
    // over all values when there is no item.
    const int end = k + 1 < m_itemStarts.size() ? m_itemStarts.at(k + 1) : m_values.count();
    return {k < 0 ? 0 : m_itemStarts.at(k), end};
}

void ReportText::clear()
{
    m_names = QStringList();
    m_nameIndex = QHash<QString, int>();
    m_columnNames = QVector<int>();
    m_attributeNames = QVector<int>();
    m_values = TextBlock();
    m_itemStarts = QVector<int>();
}

TextBlock ReportText::takeValues()
{
    // The block is moved out before `clear()`, which then leaves an empty document behind.
    TextBlock values = std::move(m_values);
    clear();
    return values;
}

QString ReportText::text() const
{
    // For one item with one cell the output is "<ondrema>", "  <head", its attributes, " />", "
    // <item", the cell, " />", "</ondrema>", one per line.
    QString text = QStringLiteral("<ondrema>\n  <head\n");
    appendAttributes(text, *this, range(-1));
    for (int k = 0; k < items(); ++k) {
        text += QLatin1String(" />\n  <item\n");
        appendAttributes(text, *this, range(k));
    }
    text += QLatin1String(" />\n</ondrema>\n");
    return text;
}

bool ReportText::readValue(QStringView written, QString* read)
{
    const QChar* begin = written.data();
    const qsizetype size = written.size();
    qsizetype i = 0;
    // When the whole value is plain, `read` stays null and the caller uses `written` itself.
    while (i < size && plainCharacter(begin[i].unicode()))
        ++i;
    *read = QString();
    if (i == size)
        return true; // as written

    static const struct {
        QLatin1String entity;
        QChar character;
    } entities[] = {{QLatin1String("&amp;"), QLatin1Char('&')},
                    {QLatin1String("&apos;"), QLatin1Char('\'')},
                    {QLatin1String("&quot;"), QLatin1Char('"')},
                    {QLatin1String("&lt;"), QLatin1Char('<')},
                    {QLatin1String("&gt;"), QLatin1Char('>')}};
    QString plain;
    plain.reserve(size);
    plain.append(begin, i);
    while (i < size) {
        const QChar ch = begin[i];
        const char16_t u = ch.unicode();
        if (plainCharacter(u)) {
            plain += ch;
            ++i;
            continue;
        }
        // A valid surrogate pair is copied whole; a lone surrogate falls through to the '&' test
        // and fails.
        if (ch.isHighSurrogate() && i + 1 < size && begin[i + 1].isLowSurrogate()) {
            plain.append(begin + i, 2);
            i += 2;
            continue;
        }
        if (u != '&')
            return false;
        const QStringView rest = written.mid(i);
        bool known = false;
        // Example: "a&lt;b" reads as "a<b". A numeric reference such as "&#38;" matches no entry
        // and returns false.
        for (const auto& e : entities) {
            if (rest.startsWith(e.entity)) {
                plain += e.character;
                i += e.entity.size();
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    *read = plain;
    return true;
}
