#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Utility;

// One waiter's day: the questions before the cash-up and its four documents, "waiter1" the
// waiter's invoices, "waiter2" the receipts the waiter took, "waiter3" the summary of cash, tips and
// what is due, "waiter4" the receipts other waiters took for the waiter's invoices. The invoices and
// receipts are read from the live Journal and its archive. Built in order on one object: "waiter3"
// sums what "waiter1" and "waiter2" read.
//
// Every reader shows the database-error box and returns false when a statement fails.
class WaiterDocuments
{
public:
    WaiterDocuments(Utility& services, const QDate& day, const QString& waiter);

    // The waiters whose invoices or receipts were posted on `day`, in order of name.
    static bool waitersOf(Utility& services, const QDate& day, QStringList* waiters);
    // Whether the waiter has a pending bill of the day.
    bool pendingBills(bool* pending);
    // The waiter's invoices of the day not yet paid (live Journal only), one "<br>"-ended line each;
    // empty when there are none.
    bool unpaidInvoices(QString* lines);

    bool waiter1(QString& doc);
    bool waiter2(QString& doc);
    void waiter3(QString& doc);
    bool waiter4(QString& doc);

private:
    void head(QString& doc, const char* type) const;

    Utility& u;
    const QDate m_day;
    const QString m_waiter;
    int m_invoiceCount = 0;
    double m_invoiced = 0;
    int m_receiptCount = 0;
    double m_received = 0;
    double m_cash = 0, m_other = 0, m_cashTips = 0, m_otherTips = 0;
};
