#include "TestDatabase.h"
#include "Teardown.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

// Voids of receipts and invoices and the retraction of an invoice, on each of the three databases:
// the Journal codes, the void register, the stock that comes back, the renewal rows, the account and
// waiter of a reopened bill, the action log, and a failing step that leaves nothing changed.
class TestVoids : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void voidReceipt_data();
    void voidReceipt();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void voidInvoice_data();
    void voidInvoice();
    void settledDocumentsAreNotVoided_data();
    void settledDocumentsAreNotVoided();
    void settledWhileTheReasonIsAsked_data();
    void settledWhileTheReasonIsAsked();
    void voidedMeanwhileByAnotherStation_data() { TestDatabase::addBackendRows(); }
    void voidedMeanwhileByAnotherStation();
    void retractInvoice_data();
    void retractInvoice();
    void failingStepRollsBack_data();
    void failingStepRollsBack();

private:
    std::function<QDateTime()> m_clock;
};

namespace {

using TestSql::exec;

const int kClient = 5;
const QDate kToday(2026, 3, 14);

struct JournalRow {
    const char* table;
    int account;
    const char* code;
    double amount;
    int number;
    int crossRef;
};

// Client 5 with invoice 7 (current lines) and invoice 8 (archived by a cash-up). Receipt 42 paid
// invoices 10 and 11 and an interest row; receipt 43 paid invoice 13.
const JournalRow kJournal[] = {
    {"Journal", kClient, "I", 100, 7, 0},     {"Journal", kClient, "I", 50, 10, 42},
    {"Journal", kClient, "I", 60, 11, 42},    {"Journal", kClient, "IA", 5, 12, 42},
    {"Journal", kClient, "I", 70, 13, 43},    {"Journal", kClient, "R", -115, 42, 0},
    {"Journal", kClient, "R", -70, 43, 0},    {"JournalArchive", kClient, "I", 40, 8, 0},
    {"JournalArchive", kClient, "R", -40, 8, 0},
};

struct ItemLine {
    const char* table;
    int number;
    int invoice;
    const char* code;
    double quantity;
    const char* description;
    int dtr;
};

// Invoice 7: item A1 on two lines, a line of -1 of B2, a returned C3, a line of an item not in
// stock, a line of an item that keeps no stock (E5), and three lines with a renewal period. Invoice 8:
// two of D4, archived.
const ItemLine kLines[] = {
    {"InvoiceItem", 1, 7, "A1", 2, "Lamp oil", 30},
    {"InvoiceItem", 2, 7, "B2", -1, "Wick", 30},
    {"InvoiceItem", 3, 7, "A1", 3, "Lamp oil", 90},
    {"InvoiceItem", 4, 7, "C3", 1, "RET: Bottle", 0},
    {"InvoiceItem", 5, 7, "ZZ", 4, "Delivery", 0},
    {"InvoiceItem", 7, 7, "E5", 2, "Gift wrap", 0},
    {"InvoiceItem", 6, 9, "A1", 1, "Lamp oil", 30},
    {"InvoiceItemArchive", 20, 8, "D4", 2, "Glass", 0},
};

bool prepare(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('Harbour Lights', :acc)"),
              {{QStringLiteral("acc"), kClient}}))
        return false;
    // E5 keeps no stock (ToQuantity 0): a sale never takes it off.
    for (const char* code : {"A1", "B2", "C3", "D4", "E5"}) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Inventory (Code, Description, Quantity, ToQuantity) "
                                 "VALUES (:code, 'x', 10, :keeps)"),
                  {{QStringLiteral("code"), QString::fromLatin1(code)},
                   {QStringLiteral("keeps"), qstrcmp(code, "E5") == 0 ? 0 : 1}}))
            return false;
    }
    for (int invoice : {7, 8, 9}) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, MyNumber, Waiter) "
                                 "VALUES ('2026-03-01', :acc, 'C', :n, 'Mia')"),
                  {{QStringLiteral("acc"), kClient}, {QStringLiteral("n"), invoice}}))
            return false;
    }
    for (const JournalRow& j : kJournal) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO ") + QLatin1String(j.table) +
                      QStringLiteral(" (AccountNumber, Description, MyDate, Amount, MyNumber, CrossRef) "
                                     "VALUES (:acc, :code, '2026-03-01', :amount, :n, :cross)"),
                  {{QStringLiteral("acc"), j.account},
                   {QStringLiteral("code"), QString::fromLatin1(j.code)},
                   {QStringLiteral("amount"), j.amount},
                   {QStringLiteral("n"), j.number},
                   {QStringLiteral("cross"), j.crossRef}}))
            return false;
    }
    for (const ItemLine& l : kLines) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO ") + QLatin1String(l.table) +
                      QStringLiteral(" (MyNumber, MyDate, InvoiceNumber, Quantity, Code, Description, DTR, Price) "
                                     "VALUES (:n, '2026-03-01', :inv, :qty, :code, :descr, :dtr, 1)"),
                  {{QStringLiteral("n"), l.number},
                   {QStringLiteral("inv"), l.invoice},
                   {QStringLiteral("qty"), l.quantity},
                   {QStringLiteral("code"), QString::fromLatin1(l.code)},
                   {QStringLiteral("descr"), QString::fromLatin1(l.description)},
                   {QStringLiteral("dtr"), l.dtr}}))
            return false;
    }
    // Renewal rows of lines 1 to 3 of invoice 7, and of a line of invoice 9.
    for (int line : {1, 2, 3, 6}) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO DTRHistory (AccountNumber, InvoiceItemNumber, Code, DateDue) "
                                 "VALUES (:acc, :line, 'A1', '2026-04-01')"),
                  {{QStringLiteral("acc"), kClient}, {QStringLiteral("line"), line}}))
            return false;
    }
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->logActions = true;
    utils->host = QStringLiteral("till1");
    utils->user = QStringLiteral("Sam");
    utils->waiter = QStringLiteral("Mia");
    utils->accountNumber = kClient;
    return true;
}

#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db()))

// The rows of a query as "a|b|c" texts in order; codes come back trimmed, numbers without padding.
// Unlike TestSql::rows, a failed query reads just "<failed>": failingStepRollsBack compares states
// read before and after a step on a dropped table.
QStringList rows(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!Sql::exec(q, sql))
        return {QStringLiteral("<failed>")};
    QStringList out;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            fields << (v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                             : v.toString().trimmed());
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// Journal rows as "number code crossref", ordered.
QStringList journal(const QSqlDatabase& db, const QString& table = QStringLiteral("Journal"))
{
    return rows(db, QStringLiteral("SELECT MyNumber, Description, CrossRef FROM ") + table +
                        QStringLiteral(" ORDER BY MyNumber, Description"));
}

QMap<QString, double> stock(const QSqlDatabase& db)
{
    QMap<QString, double> out;
    QSqlQuery q(db);
    if (Sql::exec(q, QStringLiteral("SELECT Code, Quantity FROM Inventory")))
        while (q.next())
            out[q.value(0).toString()] = q.value(1).toDouble();
    return out;
}

QStringList voids(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT Reason, DocType, Number, MyDate, Who FROM Voids ORDER BY Number"));
}

QStringList actions(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT Action, Who, Info, Status FROM Actions ORDER BY id"));
}

QStringList renewals(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT InvoiceItemNumber FROM DTRHistory ORDER BY InvoiceItemNumber"));
}

// Everything a void or retraction may change, to show that it changed nothing.
QStringList state(const QSqlDatabase& db)
{
    QStringList out = journal(db) + journal(db, QStringLiteral("JournalArchive")) + voids(db) + actions(db) +
                      renewals(db) + rows(db, QStringLiteral("SELECT MyNumber, Status FROM Invoice ORDER BY MyNumber"));
    const QMap<QString, double> s = stock(db);
    for (auto it = s.cbegin(); it != s.cend(); ++it)
        out << it.key() + QLatin1Char('=') + QString::number(it.value());
    return out;
}

void addBackends()
{
    QTest::addColumn<Backend>("backend");
}

} // namespace

void TestVoids::init()
{
    settings = Settings::open();
    settings->clear();
    m_clock = Platform::setClock([] { return QDateTime(kToday, QTime(10, 0, 0)); });
}

void TestVoids::cleanup()
{
    Platform::setClock(m_clock);
    delete utils;
    utils = nullptr;
    Teardown::closeSettings();
    // Every way out gives the wait cursor back.
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestVoids::voidReceipt_data()
{
    TestDatabase::addBackendRows();
}

// Receipt 42 becomes "VR" and the invoices it paid unpaid again; its interest row and another
// receipt's invoice keep their reference. An empty (or blank) reason asks again; the reason is
// stored upper-cased, quote and all. One action-log row.
void TestVoids::voidReceipt()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    {
        ScriptedPrompts prompts;
        const QString caption = QStringLiteral("Void Receipt");
        const QString label = QStringLiteral("Enter the reason why you will void receipt number 42");
        const QString empty = QStringLiteral("You must give a reason you are trying to void this Receipt");
        prompts.expect(Prompt::Kind::Text, caption, label).answer(QString());
        prompts.expect(Prompt::Kind::Information, caption, empty);
        prompts.expect(Prompt::Kind::Text, caption, label).answer(QStringLiteral("   "));
        prompts.expect(Prompt::Kind::Information, caption, empty);
        prompts.expect(Prompt::Kind::Text, caption, label).answer(QStringLiteral("Client's cheque bounced"));
        utils->voidReceipt(42);
        QCOMPARE(prompts.pending(), 0);
    }
    // The interest row keeps its reference; the account then owes 215.00, which its open bills (210.00)
    // no longer show, so the newest settled bill is open again and the page asks for everything.
    QCOMPARE(journal(t.db()), (QStringList{"7|I|0", "10|I|0", "11|I|0", "12|IA|42", "13|I|0", "42|VR|0",
                                           "43|R|0"}));
    QCOMPARE(voids(t.db()), QStringList{"CLIENT'S CHEQUE BOUNCED|R|42|2026-03-14|MIA"});
    QCOMPARE(actions(t.db()), QStringList{"VOID RECEIPT|REC #: 42 : TILL1|ACC: 5|0"});
    // Nothing else moves: no stock, no archive.
    QCOMPARE(stock(t.db()).value(QStringLiteral("A1")), 10.0);
    QCOMPARE(journal(t.db(), QStringLiteral("JournalArchive")), (QStringList{"8|I|0", "8|R|0"}));

    // Voided once is enough: a second void is refused before any reason is asked, and changes nothing.
    const QStringList voided = state(t.db());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Void Receipt"),
                       QStringLiteral("Receipt 42 has already been voided"));
        utils->voidReceipt(42);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(state(t.db()), voided);
}

void TestVoids::cancelChangesNothing_data()
{
    addBackends();
    QTest::addColumn<bool>("invoice");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s receipt", qPrintable(name)) << b << false;
        QTest::addRow("%s invoice", qPrintable(name)) << b << true;
    }
}

// Cancelling the reason box, even after an empty reason, shows "Operation cancelled" and writes
// nothing, not even the log row.
void TestVoids::cancelChangesNothing()
{
    QFETCH(Backend, backend);
    QFETCH(bool, invoice);
    PREPARE(t, backend);
    const QStringList before = state(t.db());
    const QString caption = invoice ? QStringLiteral("Void Invoice") : QStringLiteral("Void Receipt");
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, caption).answer(QString());
        prompts.expect(Prompt::Kind::Information, caption);
        prompts.expect(Prompt::Kind::Text, caption).cancel();
        prompts.expect(Prompt::Kind::Information, caption, QStringLiteral("Operation cancelled"));
        if (invoice)
            utils->voidInvoice(7);
        else
            utils->voidReceipt(42);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(state(t.db()), before);
}

void TestVoids::voidInvoice_data()
{
    addBackends();
    QTest::addColumn<QString>("waiter");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("who");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s waiter", qPrintable(name)) << b << QStringLiteral("Mia") << QStringLiteral("Sam")
                                                     << QStringLiteral("MIA");
        // Names run to 60 characters; the register keeps the first 10.
        QTest::addRow("%s long user name", qPrintable(name))
            << b << QString() << QStringLiteral("Maximiliane von Hohenberg-Esterhazy") << QStringLiteral("MAXIMILIAN");
    }
}

// Invoice 7 becomes "VI" and its stock comes back: the two A1 lines together (+5), the line of -1
// takes one B2 away, the returned C3, an item not in stock and an item that keeps no stock are left
// alone (the sale took none of them), and another invoice's lines are not touched. Its renewal rows go.
// No action-log row.
void TestVoids::voidInvoice()
{
    QFETCH(Backend, backend);
    QFETCH(QString, waiter);
    QFETCH(QString, user);
    QFETCH(QString, who);
    PREPARE(t, backend);
    utils->waiter = waiter;
    utils->user = user;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Invoice"),
                       QStringLiteral("Enter the reason why you will void invoice number 7"))
            .answer(QStringLiteral("Wrong table"));
        utils->voidInvoice(7);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(journal(t.db()), (QStringList{"7|VI|0", "10|I|42", "11|I|42", "12|IA|42", "13|I|43", "42|R|0",
                                           "43|R|0"}));
    QCOMPARE(voids(t.db()), QStringList{QStringLiteral("WRONG TABLE|I|7|2026-03-14|") + who});
    const QMap<QString, double> s = stock(t.db());
    QCOMPARE(s.value(QStringLiteral("A1")), 15.0);
    QCOMPARE(s.value(QStringLiteral("B2")), 9.0);
    QCOMPARE(s.value(QStringLiteral("C3")), 10.0);
    QCOMPARE(s.value(QStringLiteral("D4")), 10.0);
    QCOMPARE(s.value(QStringLiteral("E5")), 10.0);
    QCOMPARE(s.size(), 5);
    QVERIFY(actions(t.db()).isEmpty());
    // A voided sale renews nothing: its lines' renewal rows go, another invoice's stay.
    QCOMPARE(renewals(t.db()), QStringList{"6"});
}

void TestVoids::settledDocumentsAreNotVoided_data()
{
    TestDatabase::addBackendRows();
}

// Invoice 8 and its receipt 8, which a cash-up archived with the rest of their settled account, and
// invoice 10, paid by receipt 42, are refused before a reason is asked, and nothing changes: voiding
// one would leave its payment (or the invoice it paid) standing alone while the account's live
// balance stays nil. An unpaid invoice whose lines alone were archived (its account still owes) is
// voided: those lines come back into stock and lose their renewal rows. Voiding again is refused.
void TestVoids::settledDocumentsAreNotVoided()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QStringList before = state(t.db());
    const struct {
        void (Utility::*voidIt)(int);
        int number;
        const char* caption;
        const char* text;
    } refusals[] = {
        {&Utility::voidInvoice, 8, "Void Invoice",
         "Invoice 8 was settled and closed by a cash-up: it may not be voided.\nUse return instead"},
        {&Utility::voidReceipt, 8, "Void Receipt",
         "Receipt 8 was closed by a cash-up with the invoices it paid: it may not be voided"},
        {&Utility::voidInvoice, 10, "Void Invoice", "You may not Void an Invoice that has been paid.\nUse return instead"},
    };
    for (const auto& r : refusals) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QString::fromLatin1(r.caption), QString::fromLatin1(r.text));
        (utils->*r.voidIt)(r.number);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(state(t.db()), before);

    QVERIFY(exec(t.db(), QStringLiteral("UPDATE InvoiceItemArchive SET InvoiceNumber=7, DTR=30 WHERE MyNumber=20")));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO DTRHistory (AccountNumber, InvoiceItemNumber, Code, DateDue) "
                                        "VALUES (5, 20, 'D4', '2026-04-01')")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Invoice")).answer(QStringLiteral("duplicate"));
        utils->voidInvoice(7);
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(journal(t.db()).contains(QStringLiteral("7|VI|0")));
    QCOMPARE(stock(t.db()).value(QStringLiteral("D4")), 12.0);
    QCOMPARE(renewals(t.db()), QStringList{"6"});

    // Voided before: its archived row, or the register alone (a void written before the Journal row
    // existed).
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE JournalArchive SET Description='VI' WHERE MyNumber=8 "
                                        "AND Description='I'")));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Voids (Reason, DocType, Number, MyDate, Who) "
                                        "VALUES ('OLD', 'I', 9, '2026-01-01', 'SAM')")));
    const QStringList voided = state(t.db());
    for (int invoice : {7, 8, 9}) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Void Invoice"),
                       QStringLiteral("Invoice %1 has already been voided").arg(invoice));
        utils->voidInvoice(invoice);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(state(t.db()), voided);
}

void TestVoids::settledWhileTheReasonIsAsked_data()
{
    addBackends();
    QTest::addColumn<QString>("docType");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("meanwhile"); // what another station does while the reason is asked
    QTest::addColumn<QString>("refusal");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s invoice paid", qPrintable(name))
            << b << QStringLiteral("I") << 7
            << QStringList{QStringLiteral("UPDATE Journal SET CrossRef=44 WHERE MyNumber=7 AND Description='I'")}
            << QStringLiteral("You may not Void an Invoice that has been paid.\nUse return instead");
        const QString moveAccount =
            QStringLiteral("INSERT INTO JournalArchive (AccountNumber, Description, MyDate, Amount, MyNumber, "
                           "CrossRef) SELECT AccountNumber, Description, MyDate, Amount, MyNumber, CrossRef FROM "
                           "Journal WHERE AccountNumber=5");
        const QString emptyAccount = QStringLiteral("DELETE FROM Journal WHERE AccountNumber=5");
        QTest::addRow("%s invoice archived", qPrintable(name))
            << b << QStringLiteral("I") << 7 << QStringList{moveAccount, emptyAccount}
            << QStringLiteral("Invoice 7 was settled and closed by a cash-up: it may not be voided.\nUse return "
                              "instead");
        QTest::addRow("%s receipt archived", qPrintable(name))
            << b << QStringLiteral("R") << 43 << QStringList{moveAccount, emptyAccount}
            << QStringLiteral("Receipt 43 was closed by a cash-up with the invoices it paid: it may not be voided");
    }
}

// Another station pays the invoice, or a cash-up archives the account, while this one's reason box is
// up: the void finds its row gone from under it, says why, and changes nothing.
void TestVoids::settledWhileTheReasonIsAsked()
{
    QFETCH(Backend, backend);
    QFETCH(QString, docType);
    QFETCH(int, number);
    QFETCH(QStringList, meanwhile);
    QFETCH(QString, refusal);
    PREPARE(t, backend);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    const QString caption = docType == QLatin1String("I") ? QStringLiteral("Void Invoice") : QStringLiteral("Void Receipt");
    QStringList afterOther;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, caption)
            .then([&] {
                const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("till2"));
                for (const QString& sql : meanwhile)
                    QVERIFY(exec(other, sql));
                afterOther = state(t.db());
            })
            .answer(QStringLiteral("wrong"));
        prompts.expect(Prompt::Kind::Warning, caption, refusal);
        if (docType == QLatin1String("I"))
            utils->voidInvoice(number);
        else
            utils->voidReceipt(number);
        QCOMPARE(prompts.pending(), 0);
    }
    // Only a receipt void's action-log row, which records the attempt, is added.
    QCOMPARE(state(t.db()).filter(QRegularExpression(QStringLiteral("^(?!VOID RECEIPT)"))),
             afterOther.filter(QRegularExpression(QStringLiteral("^(?!VOID RECEIPT)"))));
    QCOMPARE(voids(t.db()), QStringList());
}

// Two stations void invoice 7 at once: the other one finishes while this one's reason box is up.
// This one then finds nothing left to void, says so, and puts no stock back a second time.
void TestVoids::voidedMeanwhileByAnotherStation()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    QStringList afterOther;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Invoice"))
            .then([&] {
                const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("till2"));
                QVERIFY(exec(other, QStringLiteral("UPDATE Journal SET Description='VI' WHERE MyNumber=7")));
                QVERIFY(exec(other, QStringLiteral("UPDATE Inventory SET Quantity=Quantity+5 WHERE Code='A1'")));
                QVERIFY(exec(other, QStringLiteral("INSERT INTO Voids (Reason, DocType, Number, MyDate, Who) "
                                                   "VALUES ('FIRST', 'I', 7, '2026-03-14', 'SAM')")));
                afterOther = state(t.db());
            })
            .answer(QStringLiteral("second"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Void Invoice"),
                       QStringLiteral("Invoice 7 has already been voided"));
        utils->voidInvoice(7);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(state(t.db()), afterOther);
    QCOMPARE(stock(t.db()).value(QStringLiteral("A1")), 15.0);
}

void TestVoids::retractInvoice_data()
{
    TestDatabase::addBackendRows();
}

// Retracting invoice 7 deletes its Journal row and the renewal rows of its three renewable lines
// (another invoice's stay), reopens it as "P" and makes its client and waiter the current ones.
void TestVoids::retractInvoice()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    utils->accountNumber = 2;
    utils->waiter = QStringLiteral("Sam");
    QVERIFY(utils->retractInvoice(7));
    QCOMPARE(journal(t.db()), (QStringList{"10|I|42", "11|I|42", "12|IA|42", "13|I|43", "42|R|0", "43|R|0"}));
    QCOMPARE(renewals(t.db()), QStringList{"6"});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, Status FROM Invoice ORDER BY MyNumber")),
             (QStringList{"7|P", "8|C", "9|C"}));
    QCOMPARE(utils->accountNumber, kClient);
    QCOMPARE(utils->waiter, QStringLiteral("Mia"));
    QCOMPARE(stock(t.db()).value(QStringLiteral("A1")), 10.0);
    QVERIFY(voids(t.db()).isEmpty());
}

void TestVoids::failingStepRollsBack_data()
{
    addBackends();
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("dropped");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s receipt without Voids", qPrintable(name))
            << b << QStringLiteral("receipt") << QStringLiteral("Voids");
        QTest::addRow("%s invoice without Inventory", qPrintable(name))
            << b << QStringLiteral("invoice") << QStringLiteral("Inventory");
        QTest::addRow("%s retraction without DTRHistory", qPrintable(name))
            << b << QStringLiteral("retract") << QStringLiteral("DTRHistory");
    }
}

// A step that fails shows the database error and leaves every earlier step undone. Only the log row
// of a receipt void stays: it records the attempt.
void TestVoids::failingStepRollsBack()
{
    QFETCH(Backend, backend);
    QFETCH(QString, operation);
    QFETCH(QString, dropped);
    PREPARE(t, backend);
    QSqlQuery drop(t.db());
    QVERIFY2(drop.exec(QStringLiteral("DROP TABLE ") + dropped), qPrintable(drop.lastError().text()));
    const QStringList before = state(t.db());
    utils->accountNumber = 2;
    utils->waiter = QStringLiteral("Sam");
    {
        ScriptedPrompts prompts;
        if (operation != QLatin1String("retract"))
            prompts.expect(Prompt::Kind::Text).answer(QStringLiteral("mistake"));
        prompts.expect(Prompt::Kind::Warning).textContains(dropped);
        if (operation == QLatin1String("receipt"))
            utils->voidReceipt(42);
        else if (operation == QLatin1String("invoice"))
            utils->voidInvoice(7);
        else
            QVERIFY(!utils->retractInvoice(7));
        QCOMPARE(prompts.pending(), 0);
    }
    QStringList after = state(t.db());
    if (operation == QLatin1String("receipt")) {
        QCOMPARE(actions(t.db()), QStringList{"VOID RECEIPT|REC #: 42 : TILL1|ACC: 2|0"});
        after.removeAll(QStringLiteral("VOID RECEIPT|REC #: 42 : TILL1|ACC: 2|0"));
    }
    QCOMPARE(after, before);
    // A retraction that failed reopens no bill.
    QCOMPARE(utils->accountNumber, 2);
    QCOMPARE(utils->waiter, QStringLiteral("Sam"));
}

KELVARIN_TEST_MAIN(TestVoids)
#include "tst_voids.moc"
