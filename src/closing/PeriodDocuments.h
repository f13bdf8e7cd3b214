#pragma once

#include <QDate>
#include <QString>

class QSqlQuery;
class Utility;

// The three documents of the period analysis, for the days `from` to `to` (both included) of the
// live tables and their archives: "monthend1" the invoices and receipts per day, "monthend2" the
// interest on arrears and the sales per department, "monthend3" the taxes and the receipts per
// tender. They are built in order on one object: "monthend3" repeats the interest total of
// "monthend2".
//
// Each builder writes the whole document into `doc` and returns true, or shows the database-error
// box and returns false; the run then ends. A department whose lines cannot be read shows its box
// and gets no item; its builder still returns true.
class PeriodDocuments
{
public:
    PeriodDocuments(Utility& services, const QDate& from, const QDate& to);

    bool monthend1(QString& doc);
    bool monthend2(QString& doc);
    bool monthend3(QString& doc);

private:
    void headStart(QString& doc, const char* type) const;
    void headEnd(QString& doc) const;
    void bindPeriod(QSqlQuery& query) const;

    Utility& u;
    const QDate m_from;
    const QDate m_to;
    double m_interest = 0;
};
