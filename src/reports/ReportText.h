#pragma once

#include "reports/TextBlock.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

// A report document as the report commands write it: the root, a head with its attributes, one item
// per row with its cells. Values are written as they stand in the document: texts from the database
// are escaped by the caller (Utility::escapeXML). The attributes are kept as written, so the report
// window takes the rows as they are, without the document being written out as text and read back;
// text() gives the text form (each attribute on a line of its own) where the text itself is wanted.
class ReportText
{
public:
    // Starts the document and its head, of type "report" with `title` and `columns` columns.
    ReportText(const QString& title, int columns);

    ReportText& attr(const QString& name, QStringView value);
    // Column i's title, and its alignment when one is given.
    ReportText& column(int i, const QString& title, const QString& align = {});
    // Columns 1 to 6 of a six-month report: each month as "yyyy-MM", right-aligned.
    ReportText& monthColumns(const QList<QDate>& months);
    ReportText& cell(int i, QStringView value);
    // Ends the head or the item being written and starts a new item.
    ReportText& item();
    int items() const { return int(m_itemStarts.size()); }
    // The finished document.
    QString text() const;

    // The attribute names used, each once.
    const QStringList& names() const { return m_names; }
    // Every attribute as written, the head's, then each item's: its name (in names()) and its value.
    const QVector<int>& attributeNames() const { return m_attributeNames; }
    const TextBlock& values() const { return m_values; }
    // The values, taken out: the document is cleared.
    TextBlock takeValues();
    // The first and one past the last attribute of item `k`, or of the head for -1.
    std::pair<int, int> range(int k) const;

    // `written` as a reader of the text form gets it: `read` null when that is the value as written,
    // else the value with the five entities of Utility::escapeXML replaced by their characters. False
    // for anything else such a reader would treat differently from the written characters or refuse
    // (another reference, a bare '&', '<' or '"', a tab or line break, a character XML does not
    // allow): the text form must be read then.
    static bool readValue(QStringView written, QString* read);

private:
    int nameIndex(const QString& name);
    // Drops the head and items, giving their memory back.
    void clear();

    QStringList m_names;
    QHash<QString, int> m_nameIndex;
    QVector<int> m_columnNames; // the name index of "col0", "col1", ...
    QVector<int> m_attributeNames;
    TextBlock m_values;
    QVector<int> m_itemStarts; // where each item's attributes start
};
