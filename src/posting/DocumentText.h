#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Small pieces shared by the writers of print documents.
namespace DocumentText {

// One attribute line of a print document: four blanks, the name, the value in double quotes. The
// value must already have passed Utility::escapeXML.
inline void attribute(QString& doc, const char* name, const QString& value)
{
    doc += QStringLiteral("    ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

// A date column as the drivers hand it back: a date-time (MySQL DATETIME), a date (DATE columns) or
// text with or without the time (SQLite).
inline QDateTime dateTimeOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

} // namespace DocumentText
