#include "BackupRestore.h"

#include "core/BackupMark.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace Backup {

namespace {

// A cursor over one line.
class Reader
{
public:
    explicit Reader(const QString& text)
        : m_text(text)
    {
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    // The next character, after blanks, is `c`; it is consumed.
    bool symbol(QChar c)
    {
        skipBlanks();
        if (atEnd() || m_text.at(m_pos) != c)
            return false;
        ++m_pos;
        return true;
    }

    // The next word, after blanks, is `word` (any case) and ends there.
    bool keyword(QLatin1String word)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        QString found;
        if (!identifier(&found) || found.compare(word, Qt::CaseInsensitive) != 0) {
            m_pos = start;
            return false;
        }
        return true;
    }

    // A plain name: a letter or underscore, then letters, digits and underscores.
    bool identifier(QString* name)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        if (atEnd() || !(isLetter(m_text.at(m_pos)) || m_text.at(m_pos) == QLatin1Char('_')))
            return false;
        ++m_pos;
        while (m_pos < m_text.size() &&
               (isLetter(m_text.at(m_pos)) || isDigit(m_text.at(m_pos)) || m_text.at(m_pos) == QLatin1Char('_')))
            ++m_pos;
        *name = m_text.mid(start, m_pos - start);
        return true;
    }

    // A value in single quotes. A quote inside is written twice; a backslash starts an escape as
    // MySQL reads it, which is how the backup writes line feeds and backslashes. The plain text
    // between two of those is taken over in one piece: a picture's value is millions of characters.
    bool quoted(QString* value)
    {
        skipBlanks();
        if (atEnd() || m_text.at(m_pos) != QLatin1Char('\''))
            return false;
        ++m_pos;
        const QChar* data = m_text.constData();
        const qsizetype size = m_text.size();
        QString out;
        while (m_pos < size) {
            qsizetype plain = m_pos;
            while (plain < size && data[plain] != QLatin1Char('\'') && data[plain] != QLatin1Char('\\'))
                ++plain;
            if (plain >= size)
                return false; // no closing quote
            if (out.isEmpty() && out.capacity() == 0)
                out.reserve(plain - m_pos);
            out.append(data + m_pos, plain - m_pos);
            m_pos = plain + 1;
            if (data[plain] == QLatin1Char('\'')) {
                if (m_pos < size && data[m_pos] == QLatin1Char('\'')) {
                    out += QLatin1Char('\'');
                    ++m_pos;
                    continue;
                }
                *value = out;
                return true;
            }
            if (m_pos >= size)
                return false;
            out += unescape(data[m_pos++]);
        }
        return false; // no closing quote
    }

private:
    static bool isLetter(QChar c)
    {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    static QString unescape(QChar c)
    {
        switch (c.unicode()) {
        case '0':
            return QString(QChar(0));
        case 'b':
            return QStringLiteral("\b");
        case 'n':
            return QStringLiteral("\n");
        case 'r':
            return QStringLiteral("\r");
        case 't':
            return QStringLiteral("\t");
        case 'Z':
            return QString(QChar(26));
        case '%':
        case '_':
            // MySQL keeps the backslash before the two pattern characters.
            return QLatin1Char('\\') + QString(c);
        default:
            return QString(c);
        }
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

const Schema::Table* findTable(const QString& name)
{
    for (const Schema::Table& t : Schema::tables()) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const Schema::Column* findColumn(const Schema::Table& table, const QString& name)
{
    for (const Schema::Column& c : table.columns) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace

bool parseLine(const QString& line, Row* row)
{
    Reader r(line);
    QString tableName;
    if (!r.keyword(QLatin1String("REPLACE")) || !r.keyword(QLatin1String("INTO")) || !r.identifier(&tableName))
        return false;
    const Schema::Table* table = findTable(tableName);
    if (!table)
        return false;

    QStringList columns;
    if (!r.symbol(QLatin1Char('(')))
        return false;
    do {
        QString name;
        if (!r.identifier(&name))
            return false;
        const Schema::Column* column = findColumn(*table, name);
        if (!column || columns.contains(QLatin1String(column->name)))
            return false;
        columns << QLatin1String(column->name);
    } while (r.symbol(QLatin1Char(',')));
    if (!r.symbol(QLatin1Char(')')) || !r.keyword(QLatin1String("VALUES")) || !r.symbol(QLatin1Char('(')))
        return false;

    QStringList values;
    do {
        QString value;
        if (!r.quoted(&value))
            return false;
        values << value;
    } while (r.symbol(QLatin1Char(',')));
    if (!r.symbol(QLatin1Char(')')) || values.size() != columns.size())
        return false;
    r.symbol(QLatin1Char(';'));
    r.skipBlanks();
    if (!r.atEnd())
        return false;

    if (row) {
        row->table = table;
        row->columns = columns;
        row->values = values;
    }
    return true;
}

QStringList keyColumns(const Schema::Table& table)
{
    for (const Schema::Column& c : table.columns) {
        if (c.key == Schema::Key::Primary || c.key == Schema::Key::Auto)
            return {QLatin1String(c.name)};
    }
    return {};
}

bool isTextColumn(const Schema::Column& column)
{
    const QString type = QString::fromLatin1(column.type).toUpper();
    return type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("CHAR")) ||
           type.startsWith(QLatin1String("TEXT")) || type.contains(QLatin1String("BLOB"));
}

Statement statementFor(DbFamily family, const Row& row)
{
    Statement s;
    if (!row.table)
        return s;
    QStringList valueTexts;
    for (int i = 0; i < row.columns.size(); ++i) {
        const QString& name = row.columns.at(i);
        const Schema::Column* column = findColumn(*row.table, name);
        // An empty number or date (a NULL as the backup writes it) takes the column's default: the
        // servers refuse '' for such a column (MySQL in its strict session mode).
        const bool server = family == DbFamily::PostgreSql || family == DbFamily::MySql;
        const bool useDefault = server && row.values.at(i).isEmpty() && column && !isTextColumn(*column);
        if (useDefault) {
            valueTexts << QStringLiteral("DEFAULT");
        } else {
            valueTexts << QLatin1Char(':') + name;
            s.values.append({name, row.values.at(i)});
        }
    }
    s.sql =
        Sql::upsertStatement(family, QLatin1String(row.table->name), row.columns, keyColumns(*row.table), valueTexts);
    return s;
}

LineReader::LineReader(QIODevice* device, qsizetype maxLine, qsizetype block)
    : m_device(device)
    , m_maxLine(maxLine)
    , m_block(block)
{
}

bool LineReader::fill()
{
    if (m_failed || !m_device)
        return false;
    // The lines before give their room back first: the buffer holds the line being read and one
    // block, never more.
    if (m_start > 0) {
        const qsizetype rest = m_buffer.size() - m_start;
        std::memmove(m_buffer.data(), m_buffer.constData() + m_start, size_t(rest));
        m_buffer.resize(rest);
        m_searched -= m_start;
        m_start = 0;
    }
    const qsizetype held = m_buffer.size();
    if (m_buffer.capacity() < held + m_block)
        m_buffer.reserve(qMin(qMax(held + m_block, 2 * m_buffer.capacity()), m_maxLine + 2 * m_block));
    m_buffer.resize(held + m_block);
    const qint64 got = m_device->read(m_buffer.data() + held, m_block);
    m_buffer.resize(held + qMax<qint64>(got, 0));
    m_largestHeld = qMax(m_largestHeld, m_buffer.capacity());
    if (got < 0)
        m_failed = true;
    return got > 0;
}

LineReader::Result LineReader::next(QByteArrayView* line)
{
    bool tooLong = false;
    for (;;) {
        // Only the bytes not searched before: a long line is searched once, not once per block.
        const char* begin = m_buffer.constData();
        const void* found =
            std::memchr(begin + m_searched, '\n', size_t(m_buffer.size() - m_searched));
        if (found) {
            const qsizetype end = static_cast<const char*>(found) - begin;
            const qsizetype start = m_start;
            m_start = m_searched = end + 1;
            if (tooLong || end - start > m_maxLine)
                return Result::TooLong;
            *line = QByteArrayView(begin + start, end - start);
            return Result::Line;
        }
        m_searched = m_buffer.size();
        if (tooLong || m_buffer.size() - m_start > m_maxLine) {
            // The line is too long to be a row: what was read of it goes, the rest is read past.
            tooLong = true;
            m_buffer.resize(0);
            m_start = m_searched = 0;
        }
        if (!fill()) {
            if (m_failed)
                return Result::Error;
            if (tooLong)
                return Result::TooLong;
            if (m_start >= m_buffer.size())
                return Result::End;
            const qsizetype start = m_start;
            m_start = m_searched = m_buffer.size();
            *line = QByteArrayView(m_buffer.constData() + start, m_buffer.size() - start);
            return Result::Line;
        }
    }
}

QString sequenceResetSql(const Schema::Table& table, qint64 given)
{
    const QString name = QLatin1String(table.name);
    const QString sequence = Schema::sequenceName(name);
    QString key;
    for (const Schema::Column& c : table.columns) {
        if (c.key == Schema::Key::Auto)
            key = QLatin1String(c.name);
    }
    if (sequence.isEmpty() || key.isEmpty())
        return QString();
    // The sequence has given the highest key, what the counter had given where the backup was taken, and
    // what it has given itself in this database (a restore into a used one never gives those numbers
    // again: they may be on paper); an empty table whose sequence had given nothing starts again at 1. A
    // sequence set to go on at n (setval with false) has given n - 1. Journal's keys also live on in its
    // archive: new rows are numbered past those too. Nothing is added to the key: a key at the top of its
    // type leaves the sequence at its end, not the statement out of range.
    const QString archived = name == QLatin1String("Journal")
                                 ? QStringLiteral("(SELECT COALESCE(MAX(Id), 0) FROM JournalArchive)")
                                 : QStringLiteral("0");
    return QStringLiteral("SELECT setval('%1', GREATEST(n, 1), n > 0) FROM (SELECT GREATEST(COALESCE(MAX(%2), 0), "
                          "%4, %5, (SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1)) "
                          "AS n FROM %3) AS given")
        .arg(sequence, key, name, archived, QString::number(qMax<qint64>(given, 0)));
}

QStringList counterResetSql(DbFamily family, const QString& table, qint64 highest)
{
    const Schema::Table* known = Schema::table(table);
    // A key at the top of its type has no number past it to set.
    if (!known || highest <= 0 || highest >= BackupMark::kHighestKey ||
        std::none_of(known->columns.cbegin(), known->columns.cend(),
                     [](const Schema::Column& c) { return c.key == Schema::Key::Auto; }))
        return {};
    const QString seq = QString::number(highest);
    switch (family) {
    case DbFamily::MySql:
        // The server keeps the counter past the highest key stored whatever it is told.
        return {QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2").arg(table, QString::number(highest + 1))};
    case DbFamily::Sqlite:
        // The table's row in sqlite_sequence, made anew with the higher number (an empty table has none).
        return {QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1' AND seq < %2").arg(table, seq),
                QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT '%1', %2 WHERE NOT EXISTS "
                               "(SELECT 1 FROM sqlite_sequence WHERE name = '%1')")
                    .arg(table, seq)};
    default:
        return {};
    }
}

} // namespace Backup
