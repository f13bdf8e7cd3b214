#include "TestSql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtGlobal>

namespace TestSql {

bool exec(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values)
{
    QSqlQuery q(db);
    const bool ok = Sql::exec(q, sql, values);
    if (!ok)
        qWarning("%s: %s", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    return ok;
}

bool ddl(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

bool readable(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

QString cell(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return Sql::code(value);
}

QStringList rows(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values)
{
    QSqlQuery q(db);
    if (!Sql::exec(q, sql, values))
        return {QStringLiteral("failed: ") + q.lastError().text()};
    QStringList out;
    while (q.next()) {
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << cell(q.value(i));
        out << columns.join(QLatin1Char('|'));
    }
    return out;
}

int count(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace TestSql
