#pragma once

#include "closing/ChargedTax.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <initializer_list>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class Utility;

// The five documents of a cash-up ("cashup1" account movements, "cashup2" invoices and refunds,
// "cashup3" receipts by tender, "cashup4" the tender summary, "cashup5" quantities sold), built
// either from what no cash-up has taken in yet (the day-end run) or from everything dated one day in
// the live tables and their archives (the re-print). The documents are built in order on one
// object: "cashup4" takes the sums that "cashup2" and "cashup3" gathered.
//
// Each builder writes the whole document into `doc` and returns true, or shows the database-error
// box and returns false; the run then ends.
class CashUpDocuments
{
public:
    // The day-end run.
    explicit CashUpDocuments(Utility& services);
    // The re-print for `date`.
    CashUpDocuments(Utility& services, const QDate& date);

    bool cashup1(QString& doc);
    bool cashup2(QString& doc);
    bool cashup3(QString& doc);
    void cashup4(QString& doc);
    bool cashup5(QString& doc);

    // One Journal row as the documents read it.
    struct JournalRow {
        QVariant account;
        QString code; // trimmed
        QVariant date;
        double amount = 0;
        qint64 number = 0;
        double rounding = 0;
        qint64 id = 0; // the row's key
    };

    // The Journal rows of the run, read once before "cashup1" is built: every document reports these
    // rows and no other, and a processed run marks exactly these, so that a sale another station
    // posts while a document is on screen is left whole for the next cash-up.
    const QList<JournalRow>& journal() const { return m_journal; }
    // Set by a processed run that holds its receipts (CashUpPosting::holdReceipts): of the receipts, the
    // documents read the held ones, so that one a till posts meanwhile is left for the next cash-up.
    bool receiptsHeld = false;
    // The sale lines "cashup5" took in, which the run marks counted: the lines of the run's invoices
    // and refunds, and those of its quotes and voided invoices, which are no sales (current lines by
    // number; archived lines by their invoice, whose uncounted archived lines they all are, as a
    // completed invoice gets no more lines and nothing is archived between the reading and the
    // marking). The lines of pending bills are counted once their bill is posted.
    QList<qint64> linesSeen;
    QList<qint64> archivedInvoicesSeen;
    // Set by the day-end run: a failed statement is kept here (the first one) instead of shown in the
    // database-error box, and the run ends with one box of its own. The re-print shows each failure.
    QSqlError* failure = nullptr;

private:
    struct Tender {
        double sum = 0;
        int count = 0;
    };

    void head(QString& doc, const char* type, bool taxNames) const;
    QString clientName(const QMap<qint64, QString>& names, const QVariant& account, bool translated) const;
    bool namesOf(const QString& accountsSql, QMap<qint64, QString>* names);
    QString journalSource() const;
    void bindDates(class QSqlQuery& query) const;
    bool run(QSqlQuery& query, const QString& sql) const;
    void failed(const QSqlQuery& query) const;
    bool readJournal();
    // An invoice's lines: cost, and the prices that give the taxes it charged.
    struct Lines {
        double cost = 0;
        ChargedTax charged;
    };
    bool readLines(QHash<qint64, Lines>* lines);
    QList<JournalRow> rowsCoded(std::initializer_list<const char*> codes) const;

    Utility& u;
    const bool m_byDate;
    QDate m_date; // the re-print's date, or the day-end run's date once "cashup1" read it
    double m_rounding = 0;
    Tender m_cash, m_card, m_cheque, m_coupon, m_eft, m_badDebt;
    bool m_journalRead = false;
    QList<JournalRow> m_journal;
};
