#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Writes a report document in its text form: the root, a head with its attributes, one item per row
// with its cells, each attribute on a line of its own. Values are written as given: texts from the
// database are escaped by the caller (Utility::escapeXML).
class ReportText
{
public:
    // Starts the document and its head, of type "report" with `title` and `columns` columns.
    ReportText(const QString& title, int columns)
    {
        m_text = QStringLiteral("<ondrema>\n  <head\n");
        attr(QStringLiteral("type"), QStringLiteral("report"));
        attr(QStringLiteral("title"), title);
        attr(QStringLiteral("columns"), QString::number(columns));
    }

    ReportText& attr(const QString& name, const QString& value)
    {
        m_text += QStringLiteral("    %1=\"%2\"\n").arg(name, value);
        return *this;
    }
    // Column i's title, and its alignment when one is given.
    ReportText& column(int i, const QString& title, const QString& align = {})
    {
        attr(QStringLiteral("col%1").arg(i), title);
        if (!align.isEmpty())
            attr(QStringLiteral("col%1align").arg(i), align);
        return *this;
    }
    // Columns 1 to 6 of a six-month report: each month as "yyyy-MM", right-aligned.
    ReportText& monthColumns(const QList<QDate>& months)
    {
        for (int i = 0; i < months.size(); ++i)
            column(i + 1, months.at(i).toString(QStringLiteral("yyyy-MM")), QStringLiteral("right"));
        return *this;
    }
    ReportText& cell(int i, const QString& value) { return attr(QStringLiteral("col%1").arg(i), value); }
    // Ends the head or the item being written and starts a new item.
    ReportText& item()
    {
        m_text += QStringLiteral(" />\n  <item\n");
        ++m_items;
        return *this;
    }
    int items() const { return m_items; }
    // The finished document.
    QString text() const { return m_text + QStringLiteral(" />\n</ondrema>\n"); }

private:
    QString m_text;
    int m_items = 0;
};
