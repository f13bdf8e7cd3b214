#include "core/BackupMark.h"

#include <limits>

namespace BackupMark {

namespace {

const QLatin1String kHead("-- Kelvarin backup end: ");
const QLatin1String kTail(" rows");
const QLatin1String kCounterHead("-- Kelvarin counter: ");
const QLatin1String kCounterGiven(" has given ");

// A number of plain digits up to `most`.
bool digitsOf(QStringView digits, qint64 most, qint64* number)
{
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const qint64 value = digits.toLongLong();
    if (value > most)
        return false;
    *number = value;
    return true;
}

} // namespace

QString line(qint64 rows)
{
    return kHead + QString::number(rows) + kTail;
}

bool read(QStringView text, qint64* rows)
{
    text = text.trimmed();
    if (!text.startsWith(kHead) || !text.endsWith(kTail))
        return false;
    qint64 number = 0;
    if (!digitsOf(text.mid(kHead.size(), text.size() - kHead.size() - kTail.size()),
                  std::numeric_limits<qint64>::max(), &number))
        return false;
    if (rows)
        *rows = number;
    return true;
}

const QStringList& counterTables()
{
    static const QStringList kTables = {QStringLiteral("Receipt"), QStringLiteral("Invoice")};
    return kTables;
}

QString counterLine(const QString& table, qint64 given)
{
    return kCounterHead + table + kCounterGiven + QString::number(given);
}

bool readCounter(QStringView text, QString* table, qint64* given)
{
    text = text.trimmed();
    if (!text.startsWith(kCounterHead))
        return false;
    text = text.mid(kCounterHead.size());
    const qsizetype at = text.indexOf(kCounterGiven);
    if (at < 0)
        return false;
    const QStringView name = text.left(at);
    // Only the counters the backup writes, by the name the schema gives them; the keys are INTEGER.
    for (const QString& known : counterTables()) {
        if (name == known) {
            qint64 number = 0;
            if (!digitsOf(text.mid(at + kCounterGiven.size()), std::numeric_limits<qint32>::max(), &number))
                return false;
            *table = known;
            *given = number;
            return true;
        }
    }
    return false;
}

} // namespace BackupMark
