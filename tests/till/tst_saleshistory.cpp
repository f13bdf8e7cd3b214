/*
 * Drives the sales window's history page against a freshly seeded schema and checks what its
 * lists, buttons and menu actions show and write. Every test slot is data-driven over SQLite,
 * MariaDB and PostgreSQL. Before each row, init resets the settings, points the install folder at
 * a staged or source tree, turns action logging on and freezes the platform clock at 11:00 on
 * Wednesday 18 March 2026. BUILD then seeds journal, invoice, line, return, receipt and inventory
 * rows through build() and creates the Utility services and the Sales window. Dialogs are answered
 * by ScriptedPrompts, whose expectations each test requires to be fully consumed. Results are read
 * back from the tree widgets through listRows and from the database through TestSql queries.
 */
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// The documents page over each of the three databases: the four lists for each period, voided rows,
// reprints through the document services, a quote pulled back into the sale, the serial-number search,
// voids started from the page and returnable items booked back.
class TestSalesHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both run around every data row. cleanup must undo everything init and build set up globally,
    // because the next row builds a new schema, new services and a new window.
    void init();
    void cleanup();

    // Each _data slot adds one row per backend, and often several cases per backend, for the test
    // slot of the same name.
    void periods_data();
    void periods();
    void reprints_data();
    void reprints();
    void pullQuote_data();
    void pullQuote();
    void serialSearch_data();
    void serialSearch();
    void voidsFromThePage_data();
    void voidsFromThePage();
    void returns_data();
    void returns();

private:
    // Returns false at the first insert or service start that fails. Rows already inserted stay,
    // but BUILD's QVERIFY then ends the test row.
    bool build(const QSqlDatabase& db);

    // Owned by the test. It is created by build and deleted in cleanup before the global utils.
    Sales* m_window = nullptr;
    // The clock in effect before init replaced it, so that cleanup can put it back even after a
    // test installs its own clock.
    std::function<QDateTime()> m_clock;
};

namespace {

using TestSql::exec;
using TestSql::rows;

// The account whose history the page lists; build makes it the till's account.
const int kClient = 4; // the sample rows hold 1 CASH, 2 Table 1, 3 Table 2
// A second account with the same name. Its unpaid invoice 999 dated today must never appear in the
// client's lists.
const int kOther = 5;
// The day the frozen clock reports, unless a test row installs another date.
const QDate kWednesday(2026, 3, 18);

// One row inserted into the table named by table. crossRef ties an invoice to the receipt that
// paid it, or is 0. The invoice list shows it as a fourth column, for example 201 with 301 gives
// "201|2026-03-18|100.00|301" while unpaid 202 ends in an empty cell.
struct JournalRow {
    const char* table;
    int account;
    const char* code;
    const char* date;
    double amount;
    int number;
    int crossRef;
};

// Today is Wednesday 18 March 2026; the week started on Sunday the 15th.
const JournalRow kJournal[] = {
    {"Journal", kClient, "I", "2026-03-18", 100, 201, 301},       // today, paid by 301
    {"Journal", kClient, "R", "2026-03-18", -100, 301, 0},        // today
    {"Journal", kClient, "IA", "2026-03-18", 3, 205, 0},          // interest: never listed
    {"Journal", kClient, "I", "2025-06-01", 40, 202, 0},          // last year, unpaid
    {"Journal", kClient, "I", "2025-06-02", 30, 203, 302},        // last year, paid
    {"Journal", kClient, "R", "2025-06-02", -30, 302, 0},         // last year
    {"Journal", kClient, "VI", "2026-03-16", 25, 204, 0},         // this week, voided
    {"Journal", kClient, "VR", "2026-03-15", -50, 303, 0},        // first day of the week, voided
    {"Journal", kClient, "Q", "2026-03-14", 80, 401, 0},          // the Saturday before
    {"Journal", kClient, "RF", "2026-03-02", -12.5, 501, 0},      // this month
    {"Journal", kOther, "I", "2026-03-18", 70, 999, 0},           // another account's unpaid invoice
    {"JournalArchive", kClient, "I", "2026-01-20", 60, 150, 310}, // archived this year
    {"JournalArchive", kClient, "R", "2026-03-03", -60, 310, 0},  // archived this month
    {"JournalArchive", kClient, "R", "2026-03-18", -9, 311, 0},   // archived today: not under "Today"
};

// The folder written to /Global/InstallDir, where the document services look for their templates.
QString installFolder()
{
    // A stage folder is used only when it already holds the English invoice header template;
    // otherwise the lookup falls through to the source tree.
    const QString stage = qEnvironmentVariable("KELVARIN_STAGE_DIR");
    if (!stage.isEmpty() && QFile::exists(stage + QStringLiteral("/share/Kelvarin/English/InvoiceHead.html")))
        return stage;
    // Two levels up from this source file's folder, resolved to an absolute path.
    return QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")).absolutePath();
}

// A list's rows as "number|date|amount[|receipt]", with "|void" after a row in the voided colour that
// cannot be selected; a row with only one of the two shows "|half-void".
QStringList listRows(const QTreeWidget* list)
{
    // Each row is every column's text joined by '|'. For example, voided invoice 204 has an empty
    // receipt cell and becomes "204|2026-03-16|25.00||void".
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // Assumes every top-level row of the lists is a ZqListItem, since altVisual is read from
        // it.
        const auto* row = static_cast<const ZqListItem*>(list->topLevelItem(i));
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << row->text(c);
        // altVisual 1 is taken as the voided colour. The two marks are checked separately so a
        // list that applies only one of them is reported as "half-void" rather than passing.
        const bool visual = row->altVisual() == 1;
        const bool locked = !(row->flags() & Qt::ItemIsSelectable);
        if (visual && locked)
            cells << QStringLiteral("void");
        else if (visual || locked)
            cells << QStringLiteral("half-void");
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Finds a row by its number in column 0. The first match wins, and nullptr comes back when no row
// has that number.
QTreeWidgetItem* rowNumbered(QTreeWidget* list, int number)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QString::number(number))
            return list->topLevelItem(i);
    return nullptr;
}

// Builds the handler ScriptedPrompts calls when the print preview dialog opens. The output
// pointers are written at that moment, so the caller's strings must still exist when the dialog
// appears.
std::function<int(QDialog*)> closePreview(QString* type, QString* number, QString* document = nullptr)
{
    return [type, number, document](QDialog* d) {
        // Reads the head element of the document the print service holds while the preview is
        // open, so the type and number are those of the document actually shown.
        const QDomElement head = utils->docPrint->rootElement.firstChildElement(QStringLiteral("head"));
        *type = head.attribute(QStringLiteral("type"));
        *number = head.attribute(QStringLiteral("number"));
        // The whole document is serialised only when asked, so reprints can compare two views word
        // for word.
        if (document)
            *document = utils->docPrint->rootElement.ownerDocument().toString();
        // pushButton4 closes the preview; the handler then returns whatever result the dialog ends
        // with.
        d->findChild<QPushButton*>(QStringLiteral("pushButton4"))->click();
        return d->result();
    };
}

// Looks only in Journal, not JournalArchive. Because value(0) is used, a number with no row gives
// an empty string instead of failing.
QString journalCode(const QSqlDatabase& db, int number)
{
    const QStringList r =
        rows(db, QStringLiteral("SELECT Description FROM Journal WHERE MyNumber=:n"), {{QStringLiteral("n"), number}});
    return r.value(0);
}

// Each Returns row as "invoice|line|status" in insertion order, matching expectations such as
// "201|1|O".
QStringList returnStates(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT InvoiceNumber, InvoiceItemNumber, Status FROM Returns ORDER BY id"));
}

} // namespace

// Runs before each data row.
void TestSalesHistory::init()
{
    // The settings object is global; clearing it keeps values from an earlier row out of this one.
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), installFolder());
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    // Action logging is on so that the reprints can be checked through rows in Actions.
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    // setClock returns the clock it replaces, which cleanup reinstalls.
    m_clock = Platform::setClock([] { return QDateTime(kWednesday, QTime(11, 0, 0)); });
}

// Runs after each data row, even one that failed.
void TestSalesHistory::cleanup()
{
    // The window goes before the services it was built on; both pointers are nulled so a row that
    // failed in build leaves nothing dangling.
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    // Restores the clock from before init, also undoing any clock a test row installed.
    Platform::setClock(m_clock);
    // Resets the process-wide default locale so the next row starts from the C locale.
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    // A wait cursor still set after the row fails it here, after the window and services are gone.
    QVERIFY(Teardown::noWaitCursorLeft());
}

// The client's history, the documents behind it, two items of the catalogue; then the services and the
// window, with the client as the till's account.
bool TestSalesHistory::build(const QSqlDatabase& db)
{
    // Both accounts exist as clients, so kOther's rows are excluded only by account number and not
    // by a missing client.
    for (int account : {kClient, kOther}) {
        if (!exec(db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:a, 'Harbour Lights')"),
                  {{QStringLiteral("a"), account}}))
            return false;
    }
    // The table name comes from the fixed kJournal array; all values are bound.
    for (const JournalRow& j : kJournal) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO ") + QLatin1String(j.table) +
                      QStringLiteral(" (AccountNumber, Description, MyDate, Amount, MyNumber, CrossRef) "
                                     "VALUES (:acc, :code, :date, :amount, :n, :cross)"),
                  {{QStringLiteral("acc"), j.account},
                   {QStringLiteral("code"), QString::fromLatin1(j.code)},
                   {QStringLiteral("date"), QString::fromLatin1(j.date)},
                   {QStringLiteral("amount"), j.amount},
                   {QStringLiteral("n"), j.number},
                   {QStringLiteral("cross"), j.crossRef}}))
            return false;
    }
    // Header rows for the documents whose lines are printed or pulled. All carry 2026-03-14, yet
    // the lists show the journal dates (201 appears as 2026-03-18), so the lists take their dates
    // from Journal.
    for (int invoice : {150, 201, 202, 401, 501}) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, SequenceNo) "
                                 "VALUES (:n, '2026-03-14 10:00:00', :a, 'C', :n2)"),
                  {{QStringLiteral("n"), invoice}, {QStringLiteral("a"), kClient}, {QStringLiteral("n2"), invoice}}))
            return false;
    }
    // Lines: invoice 201 sold two returnable items and a serial-numbered one; the archived invoice 150
    // sold two crates on two lines and a serial-numbered item; quote 401 holds a remark and two items,
    // one of them archived.
    struct Line {
        // InvoiceItem or InvoiceItemArchive; the archived lines test that reprints, serial search,
        // quote pulls and returns also read the archive.
        const char* table;
        int number;
        int invoice;
        const char* category;
        const char* code;
        double quantity;
        double price;
        double discount;
        const char* description;
        const char* serial;
        const char* returnable;
    };
    // Quote 401's lines are numbered 7 (archived), 11 and 12. pullQuote expects them in that
    // ascending order, with the archived line first.
    const Line lines[] = {
        {"InvoiceItem", 1, 201, "Inventory", "BEER", 2, 10, 0, "Beer crate", "", "Y"},
        {"InvoiceItem", 2, 201, "Inventory", "GAS", 1, 30, 0, "Gas bottle", "", "Y"},
        {"InvoiceItem", 3, 201, "Inventory", "RADIO", 1, 60, 0, "Radio", "SN-1", "N"},
        {"InvoiceItemArchive", 4, 150, "Inventory", "CRATE", 1, 5, 0, "Crate", "", "Y"},
        {"InvoiceItemArchive", 5, 150, "Inventory", "CRATE", 1, 5, 0, "Crate", "", "Y"},
        {"InvoiceItemArchive", 6, 150, "Inventory", "RADIO", 1, 50, 0, "Radio", "SN-ARCH", "N"},
        {"InvoiceItemArchive", 7, 401, "Inventory", "WICK", 3, 1.5, 0, "Wick", "", "N"},
        {"InvoiceItem", 11, 401, "Remarks", "", 0, 0, 0, "Deliver on Friday", "", "N"},
        {"InvoiceItem", 12, 401, "Inventory", "LAMP", 2, 9.99, 10, "Lamp", "", "N"},
        {"InvoiceItem", 13, 501, "Inventory", "GAS", -1, 12.5, 0, "Gas bottle", "", "N"},
    };
    // Table names come from the fixed array; the line date is the same for all lines.
    for (const Line& l : lines) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO ") + QLatin1String(l.table) +
                      QStringLiteral(" (MyNumber, MyDate, InvoiceNumber, Category, Code, Quantity, Price, Discount, "
                                     "Description, SerialNo, Returnable) VALUES (:n, '2026-03-14', :inv, :cat, "
                                     ":code, :qty, :price, :disc, :descr, :serial, :ret)"),
                  {{QStringLiteral("n"), l.number},
                   {QStringLiteral("inv"), l.invoice},
                   {QStringLiteral("cat"), QString::fromLatin1(l.category)},
                   {QStringLiteral("code"), QString::fromLatin1(l.code)},
                   {QStringLiteral("qty"), l.quantity},
                   {QStringLiteral("price"), l.price},
                   {QStringLiteral("disc"), l.discount},
                   {QStringLiteral("descr"), QString::fromLatin1(l.description)},
                   {QStringLiteral("serial"), QString::fromLatin1(l.serial)},
                   {QStringLiteral("ret"), QString::fromLatin1(l.returnable)}}))
            return false;
    }
    // Outstanding returns of invoices 201 and 150; those of 202 were returned already.
    const struct {
        // Status "O" is outstanding and "R" returned; returns books "O" rows of the chosen invoice
        // as "R".
        int invoice;
        int line;
        const char* status;
    } returns[] = {{201, 1, "O"}, {201, 2, "O"}, {150, 4, "O"}, {150, 5, "O"}, {202, 9, "R"}};
    // Inserted in this order, so returnStates' ORDER BY id lists them as written here.
    for (const auto& r : returns) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Returns (InvoiceNumber, InvoiceItemNumber, Status) VALUES (:i, :l, :s)"),
                  {{QStringLiteral("i"), r.invoice},
                   {QStringLiteral("l"), r.line},
                   {QStringLiteral("s"), QString::fromLatin1(r.status)}}))
            return false;
    }
    // The receipt document behind journal row 301, needed for the receipt reprint; its cash 100
    // matches the journal's -100.
    if (!exec(db,
              QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, CashAmount, ChequeAmount, "
                             "CardAmount, EFTAmount, CouponAmount, BadDebtAmount) "
                             "VALUES (301, '2026-03-18 10:00:00', :a, 100, 0, 0, 0, 0, 0)"),
              {{QStringLiteral("a"), kClient}}))
        return false;
    // Today's prices differ from the quote's.
    if (!exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Price, Quantity) "
                                 "VALUES ('LAMP', 'Lamp', 12.5, 10)")) ||
        !exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Price, Quantity) "
                                 "VALUES ('WICK', 'Wick', 2, 10)")))
        return false;

    // The global services are created only after all rows exist.
    utils = new Utility;
    // A failure here leaves utils set; cleanup still deletes it.
    if (!utils->initClass(false))
        return false;
    // Fixed US English formatting for the figures and texts the tests compare.
    utils->locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // The user name must match the Personel row returns inserts to grant the refund right.
    utils->user = QStringLiteral("Sam");
    utils->host = QStringLiteral("till1");
    utils->setWaiter(QStringLiteral("Mia"));
    // The window is created after the services it uses and before setDetails puts the client on
    // the till.
    m_window = new Sales(nullptr, "sales");
    utils->setDetails(kClient);
    return true;
}

// QVERIFY returns from the calling function, so the macro only works directly inside a test slot.
// var is the opened schema handle that later queries read through var.db().
#define BUILD(var, backend)                                                                                            \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(build(var.db()))

// ---------------------------------------------------------------------------------------------------

void TestSalesHistory::periods_data()
{
    // Each row gives a backend, the day the clock reports, the "History Over" index, and the
    // expected rows of the invoice, receipt, quote and refund lists.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("invoices");
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<QStringList>("quotes");
    QTest::addColumn<QStringList>("refunds");

    // Receipts list their amount without sign (journal -100 shows as 100.00), while the refund
    // keeps its minus (-12.50). Invoice rows have a fourth, receipt column; receipt, quote and
    // refund rows have three.
    const QString unpaid = QStringLiteral("202|2025-06-01|40.00|");
    const QString paidToday = QStringLiteral("201|2026-03-18|100.00|301");
    const QString voidedInvoice = QStringLiteral("204|2026-03-16|25.00||void");
    const QString voidedReceipt = QStringLiteral("303|2026-03-15|50.00|void");
    const QString receiptToday = QStringLiteral("301|2026-03-18|100.00");
    const QString archivedReceipt = QStringLiteral("310|2026-03-03|60.00");
    const QString archivedToday = QStringLiteral("311|2026-03-18|9.00");
    const QString archivedInvoice = QStringLiteral("150|2026-01-20|60.00|310");
    const QString quote = QStringLiteral("401|2026-03-14|80.00");
    const QString refund = QStringLiteral("501|2026-03-02|-12.50");
    const QStringList none;
    // Indexes 0 to 4 are today, this week, this month, this year and ever, as the row names show.
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        // Unpaid invoices of any date are always listed; the archive is left out of "Today".
        QTest::newRow((n + "today").constData())
            << b << kWednesday << 0 << QStringList{unpaid, paidToday} << QStringList{receiptToday} << none << none;
        QTest::newRow((n + "this week on a Wednesday: from Sunday").constData())
            << b << kWednesday << 1 << QStringList{unpaid, voidedInvoice, paidToday}
            << QStringList{voidedReceipt, receiptToday, archivedToday} << none << none;
        // On a Sunday the week goes back to the Sunday before, so Saturday's quote is in it; the later
        // documents are dated after "today" and are listed too.
        QTest::newRow((n + "this week on a Sunday: a week back").constData())
            << b << QDate(2026, 3, 15) << 1 << QStringList{unpaid, voidedInvoice, paidToday}
            << QStringList{voidedReceipt, receiptToday, archivedToday} << QStringList{quote} << none;
        // From 1 March: adds archived receipt 310 of 3 March, quote 401 of 14 March and refund 501
        // of 2 March. Archived invoice 150 of 20 January waits for "this year".
        QTest::newRow((n + "this month").constData())
            << b << kWednesday << 2 << QStringList{unpaid, voidedInvoice, paidToday}
            << QStringList{archivedReceipt, voidedReceipt, receiptToday, archivedToday} << QStringList{quote}
            << QStringList{refund};
        // From 1 January: adds archived invoice 150. The 2025 documents 203 and 302 wait for
        // "forever", while unpaid 202 of 2025 shows in every period.
        QTest::newRow((n + "this year").constData())
            << b << kWednesday << 3 << QStringList{unpaid, archivedInvoice, voidedInvoice, paidToday}
            << QStringList{archivedReceipt, voidedReceipt, receiptToday, archivedToday} << QStringList{quote}
            << QStringList{refund};
        // Adds last year's paid invoice 203 and its receipt 302; interest row 205 and account 5's
        // invoice 999 are still absent.
        QTest::newRow((n + "forever").constData())
            << b << kWednesday << 4
            << QStringList{unpaid, QStringLiteral("203|2025-06-02|30.00|302"), archivedInvoice, voidedInvoice,
                           paidToday}
            << QStringList{QStringLiteral("302|2025-06-02|30.00"), archivedReceipt, voidedReceipt, receiptToday,
                           archivedToday}
            << QStringList{quote} << QStringList{refund};
    }
}

// Choosing a period in "History Over" lists the account's documents of that period in the four lists,
// in date order; other accounts' rows and interest rows never show.
void TestSalesHistory::periods()
{
    QFETCH(Backend, backend);
    QFETCH(QDate, today);
    QFETCH(int, period);
    QFETCH(QStringList, invoices);
    QFETCH(QStringList, receipts);
    QFETCH(QStringList, quotes);
    QFETCH(QStringList, refunds);
    // Installed before BUILD so the window and services see this day. m_clock already holds the
    // clock from before init, so the returned clock is not needed.
    Platform::setClock([today] { return QDateTime(today, QTime(11, 0, 0)); });
    BUILD(t, backend);

    // A row left over from another account goes.
    new ZqListItem(m_window->QuoteListView);
    // setCurrentIndex alone does not emit activated, which QComboBox sends only for user choices,
    // so the signal is emitted by hand to reach the page's handler.
    m_window->comboBox5->setCurrentIndex(period);
    emit m_window->comboBox5->activated(period);

    // Expected lists are in date order, for example 202 (2025), 204 (16 March) and then 201 (18
    // March) for this week.
    QCOMPARE(listRows(m_window->InvoiceListView), invoices);
    QCOMPARE(listRows(m_window->ReceiptListView), receipts);
    QCOMPARE(listRows(m_window->QuoteListView), quotes);
    QCOMPARE(listRows(m_window->RefundListView), refunds);
}

// ---------------------------------------------------------------------------------------------------

void TestSalesHistory::reprints_data()
{
    // type is the head element's type attribute as the print service writes it; action is the
    // Action text each view logs.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("action");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "invoice").constData()) << b << "InvoiceListView"
                                                   << "PushButton17" << 201 << "Invoice"
                                                   << "VIEW OLD INVOICE";
        QTest::newRow((n + "receipt").constData()) << b << "ReceiptListView"
                                                   << "PushButton18" << 301 << "receipt"
                                                   << "VIEW OLD RECEIPT";
        QTest::newRow((n + "quote").constData()) << b << "QuoteListView"
                                                 << "PushButton17_2" << 401 << "Quote"
                                                 << "VIEW OLD QUOTE";
        QTest::newRow((n + "refund").constData()) << b << "RefundListView"
                                                  << "pushButton21" << 501 << "Return"
                                                  << "VIEW OLD REFUND";
    }
}

// The view buttons reprint the selected document through the document services, in the right till
// mode, write nothing but the action log, and leave the till in sale mode. Without a selection they do
// nothing at all. Viewed a second time in the session, the document is the same, lines and figures.
void TestSalesHistory::reprints()
{
    QFETCH(Backend, backend);
    QFETCH(QString, list);
    QFETCH(QString, button);
    QFETCH(int, number);
    QFETCH(QString, type);
    QFETCH(QString, action);
    BUILD(t, backend);
    // Fills the lists for "forever" by calling the handler directly, so every document number used
    // below is listed.
    m_window->comboBox5->setCurrentIndex(4);
    m_window->historyPeriod(4);
    auto* view = m_window->findChild<QTreeWidget*>(list);
    auto* push = m_window->findChild<QPushButton*>(button);
    QVERIFY(view && push);

    // LogActions is on, so an empty Actions table shows the click did not reach the logging
    // reprint.
    push->click(); // nothing selected: no document, no prompt
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Actions")), 0);

    // The journal's row count is kept to prove viewing writes no journal rows.
    const QString journalBefore = rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal")).value(0);
    view->setCurrentItem(rowNumbered(view, number));
    // The same document is viewed twice in one session; the second text must equal the first.
    QString shown[2];
    for (QString& document : shown) {
        QString shownType;
        QString shownNumber;
        {
            // A fresh prompt script per view; each click must consume exactly its preview dialog.
            ScriptedPrompts prompts;
            prompts.expectDialog(QStringLiteral("DocPrintGui"), closePreview(&shownType, &shownNumber, &document));
            push->click();
            QCOMPARE(prompts.pending(), 0);
        }
        QCOMPARE(shownType, type);
        QCOMPARE(shownNumber, QString::number(number));
        // Checked after every view, since the reprint passes through a different till mode and
        // must end in mode 0.
        QCOMPARE(utils->mode, 0);
    }
    // The printed document must hold at least one item element, so an empty document is not
    // accepted by the equality below.
    QVERIFY(shown[0].contains(QStringLiteral("<item ")));
    QCOMPARE(shown[1], shown[0]);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal")).value(0), journalBefore);
    // For example "VIEW OLD INVOICE|201|0", logged once per view, so two identical rows are
    // expected.
    const QString logged = action + QStringLiteral("|%1|0").arg(number);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info, Status FROM Actions")), QStringList({logged, logged}));
}

// ---------------------------------------------------------------------------------------------------

void TestSalesHistory::pullQuote_data()
{
    // Both rows expect the same sale lines, with the quantity check on and off.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("qtyCheck");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "lines added at once").constData()) << b << false;
        QTest::newRow((n + "quantity check on").constData()) << b << true;
    }
}

// "Pull Quote" brings the quote's archived and current lines into the sale: the remark as it was, the
// items with the quote's quantities and discounts at today's prices; the sales page comes up.
void TestSalesHistory::pullQuote()
{
    QFETCH(Backend, backend);
    QFETCH(bool, qtyCheck);
    BUILD(t, backend);
    // Set on the window directly, before any pull, to choose the path that adds the lines.
    m_window->qtyCheck = qtyCheck;
    m_window->comboBox5->setCurrentIndex(4);
    m_window->historyPeriod(4);
    // The history tab is shown first, so the final check proves the pull switches to the sales
    // page.
    m_window->TabWidget2->setCurrentWidget(m_window->tab_5);

    // With no quote selected the sale stays empty.
    m_window->pushButton22->click(); // nothing selected
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);

    m_window->QuoteListView->setCurrentItem(rowNumbered(m_window->QuoteListView, 401));
    m_window->pushButton22->click();

    // Each sale line as quantity, description, amount, category and code joined by '|'.
    QStringList sale;
    for (int i = 0; i < m_window->VendListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = m_window->VendListView->topLevelItem(i);
        sale << QStringList{l->text(SaleLine::Quantity), l->text(SaleLine::Description), l->text(SaleLine::Amount),
                            l->text(SaleLine::Category), l->text(SaleLine::Code)}
                    .join(QLatin1Char('|'));
    }
    // Items show their code as the description and today's price: WICK 3 × 2.00 = 6.00 instead of
    // 4.50; LAMP 2 × 12.50 = 25.00, less 10%, gives 22.50. The remark keeps its text, with no
    // quantity or code and a 0.00 amount.
    QCOMPARE(sale, (QStringList{"3.000|WICK|6.00|Inventory|WICK", "|Deliver on Friday|0.00|Remarks|",
                                "2.000|LAMP|22.50|Inventory|LAMP"}));
    QCOMPARE(m_window->TabWidget2->currentWidget(), m_window->tab);
}

// ---------------------------------------------------------------------------------------------------

void TestSalesHistory::serialSearch_data()
{
    // invoice is the number the found document must carry in the preview head.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("serial"); // empty: the box is cancelled
    QTest::addColumn<int>("invoice");    // 0: not found
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "current line").constData()) << b << "SN-1" << 201;
        QTest::newRow((n + "archived line").constData()) << b << "SN-ARCH" << 150;
        // The quote marks must reach the search as part of a plain value: nothing matches and the
        // warning repeats the text.
        QTest::newRow((n + "not found, quote and all").constData()) << b << "SN' OR '1'='1" << 0;
        QTest::newRow((n + "cancelled").constData()) << b << QString() << 0;
    }
}

// "Search on S/N" reprints the invoice that sold the serial number, looking in the archive when the
// current lines do not have it; a number found nowhere says so; the typed text is only ever a value.
void TestSalesHistory::serialSearch()
{
    QFETCH(Backend, backend);
    QFETCH(QString, serial);
    QFETCH(int, invoice);
    BUILD(t, backend);
    // Quote mode is on before the search, yet the found document must still be printed as an
    // Invoice.
    utils->setQuoteMode(true);

    QString shownType;
    QString shownNumber;
    {
        ScriptedPrompts prompts;
        // The first prompt is always the serial number box; cancelling it must end the action with
        // no further prompt.
        auto& input =
            prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin"), QStringLiteral("Enter serial number."));
        if (serial.isEmpty())
            input.cancel();
        else
            input.answer(serial);
        // A preview is expected only when found; a warning only when something was typed and not
        // found; cancel expects nothing more.
        if (invoice != 0)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), closePreview(&shownType, &shownNumber));
        else if (!serial.isEmpty())
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"),
                           QStringLiteral("Could not find any matching serial number ") + serial);
        // The menu action is triggered directly, as a menu choice would do.
        m_window->editSerialSearchAction->trigger();
        QCOMPARE(prompts.pending(), 0);
    }
    if (invoice != 0) {
        QCOMPARE(shownType, QStringLiteral("Invoice"));
        QCOMPARE(shownNumber, QString::number(invoice));
    }
    // The action must leave no status bar message behind in any of the four cases.
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
}

// ---------------------------------------------------------------------------------------------------

void TestSalesHistory::voidsFromThePage_data()
{
    // shown holds the rows of invoices 202 and 201 and receipt 301 as listed after the click.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("number");        // the selected row; 0: none
    QTest::addColumn<QString>("prompt");    // "paid": the refusal; "reason": the void's reason box; empty: none
    QTest::addColumn<QStringList>("shown"); // invoices 202 and 201, receipt 301, as listed afterwards
    const QStringList before = {"202|2025-06-01|40.00|", "201|2026-03-18|100.00|301", "301|2026-03-18|100.00"};
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "unpaid invoice voided").constData())
            << b << "pushButton29" << 202 << "reason"
            << QStringList{"202|2025-06-01|40.00||void", "201|2026-03-18|100.00|301", "301|2026-03-18|100.00"};
        // 201 carries receipt 301 in its cross-reference, so it counts as paid and the void is
        // refused with the list unchanged.
        QTest::newRow((n + "paid invoice refused").constData()) << b << "pushButton29" << 201 << "paid" << before;
        // The invoice it paid is unpaid again.
        QTest::newRow((n + "receipt voided").constData())
            << b << "pushButton28" << 301 << "reason"
            << QStringList{"202|2025-06-01|40.00|", "201|2026-03-18|100.00|", "301|2026-03-18|100.00|void"};
        QTest::newRow((n + "no receipt selected").constData()) << b << "pushButton28" << 0 << QString() << before;
        QTest::newRow((n + "no invoice selected").constData()) << b << "pushButton29" << 0 << QString() << before;
    }
}

// "Void Invoice" and "Void Receipt" hand the selected document to the void service and show the lists
// again; a paid invoice is refused and nothing changes; without a selection nothing happens.
void TestSalesHistory::voidsFromThePage()
{
    QFETCH(Backend, backend);
    QFETCH(QString, button);
    QFETCH(int, number);
    QFETCH(QString, prompt);
    QFETCH(QStringList, shown);
    BUILD(t, backend);
    m_window->comboBox5->setCurrentIndex(4);
    m_window->historyPeriod(4);
    // Voided rows stay listed, marked void, so the row counts must be the same after the lists are
    // read again.
    const int invoiceRows = m_window->InvoiceListView->topLevelItemCount();
    const int receiptRows = m_window->ReceiptListView->topLevelItemCount();
    // The button name decides which list gets the selection and which reason box title is
    // expected.
    const bool receipt = button == QLatin1String("pushButton28");
    QTreeWidget* list = receipt ? m_window->ReceiptListView : m_window->InvoiceListView;
    // Number 0 leaves both lists without a selection, for the "nothing happens" rows.
    if (number != 0)
        list->setCurrentItem(rowNumbered(list, number));
    // The whole journal, ordered, is compared for the refusals and the unselected clicks.
    const QString journalSql = QStringLiteral("SELECT MyNumber, Description, CrossRef FROM Journal ORDER BY MyNumber");
    const QStringList journalBefore = rows(t.db(), journalSql);
    auto* push = m_window->findChild<QPushButton*>(button);
    push->setEnabled(true); // as for a user with the right
    {
        ScriptedPrompts prompts;
        // Only one prompt is scripted per case; the refusal shows the warning and nothing more.
        if (prompt == QLatin1String("paid"))
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"),
                           QStringLiteral("You may not Void an Invoice that has been paid.\nUse return instead"));
        else if (prompt == QLatin1String("reason"))
            prompts
                .expect(Prompt::Kind::Text, receipt ? QStringLiteral("Void Receipt") : QStringLiteral("Void Invoice"))
                .answer(QStringLiteral("Wrong client"));
        // The click runs the whole void, including the reason box, before returning.
        push->click();
        QCOMPARE(prompts.pending(), 0);
    }
    if (prompt == QLatin1String("reason"))
        QCOMPARE(journalCode(t.db(), number), receipt ? QStringLiteral("VR") : QStringLiteral("VI"));
    else
        QCOMPARE(rows(t.db(), journalSql), journalBefore);

    // The lists were read again (the period kept), with the rows as they are now.
    QCOMPARE(m_window->InvoiceListView->topLevelItemCount(), invoiceRows);
    QCOMPARE(m_window->ReceiptListView->topLevelItemCount(), receiptRows);
    QStringList now;
    // Rows are found by number wherever the reread lists place them, so the check does not depend
    // on their order.
    for (const auto& [view, n] : {std::pair{m_window->InvoiceListView, 202}, std::pair{m_window->InvoiceListView, 201},
                                  std::pair{m_window->ReceiptListView, 301}}) {
        QTreeWidgetItem* row = rowNumbered(view, n);
        QVERIFY(row);
        const int index = view->indexOfTopLevelItem(row);
        now << listRows(view).at(index);
    }
    QCOMPARE(now, shown);
}

// ---------------------------------------------------------------------------------------------------

void TestSalesHistory::returns_data()
{
    // Each row gives the typed invoice text, the expected confirmation lines, the button pressed
    // and the Returns states afterwards.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");  // empty: the box is cancelled
    QTest::addColumn<QString>("listed"); // the confirmation's lines after the first, sorted; "none": refused
    QTest::addColumn<QString>("answer"); // "&Ok" or "&Cancel"
    QTest::addColumn<QStringList>("states");
    const QStringList before = {"201|1|O", "201|2|O", "150|4|O", "150|5|O", "202|9|R"};
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        const QString two = QStringLiteral("2.00");
        const QString one = QStringLiteral("1.00");
        // Invoice 201's returnable lines, quantity and description. Its radio line is marked "N"
        // and is not offered.
        const QString invoice201 = one + QStringLiteral(" Gas bottle\n") + two + QStringLiteral(" Beer crate");
        QTest::newRow((n + "both items returned").constData())
            << b << "201" << invoice201 << "&Ok" << QStringList{"201|1|R", "201|2|R", "150|4|O", "150|5|O", "202|9|R"};
        QTest::newRow((n + "confirmation cancelled").constData()) << b << "201" << invoice201 << "&Cancel" << before;
        // Two archived lines of one item are listed once.
        QTest::newRow((n + "archived invoice").constData())
            << b << " 150 " << one + QStringLiteral(" Crate") << "&Ok"
            << QStringList{"201|1|O", "201|2|O", "150|4|R", "150|5|R", "202|9|R"};
        // Invoice 202 has only an "R" row, so it is refused with a warning that names the typed
        // text.
        QTest::newRow((n + "all returned already").constData()) << b << "202"
                                                                << "none" << QString() << before;
        // Text that is not a number also gets the refusal warning and changes no row.
        QTest::newRow((n + "not a number").constData()) << b << "201' OR '1'='1"
                                                        << "none" << QString() << before;
        // Cancelling the number box expects no second prompt.
        QTest::newRow((n + "cancelled").constData()) << b << QString() << QString() << QString() << before;
    }
}

// "Returns" lists an invoice's returnable items for confirmation and on "&Ok" books every Returns row of
// the invoice as returned; "&Cancel" (also the default button) and the refusals change nothing.
void TestSalesHistory::returns()
{
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    QFETCH(QString, answer);
    QFETCH(QStringList, states);
    BUILD(t, backend);
    // Returns need the right that guards refunds.
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Personel (Name, SP, Code, Refunds) VALUES ('Sam', 'SA', 'x', 'Y')")));
    {
        ScriptedPrompts prompts;
        // Always the first prompt; the confirmation becomes the second seen request.
        auto& input = prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin Returns"),
                                     QStringLiteral("Enter Invoice number."));
        if (typed.isEmpty())
            input.cancel();
        else
            input.answer(typed);
        // "none" scripts the refusal warning, any other non-empty text the confirmation answered
        // with the row's button, and an empty text nothing more.
        if (listed == QLatin1String("none"))
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"),
                           QStringLiteral("There are no returnable items for Invoice ") + typed);
        else if (!listed.isEmpty())
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(answer);
        // The menu action is triggered directly, as a menu choice would do.
        m_window->editReturnsAction->trigger();
        QCOMPARE(prompts.pending(), 0);

        if (!listed.isEmpty() && listed != QLatin1String("none")) {
            // Index 1 is the confirmation, after the number box at index 0.
            const Prompt::Request& box = prompts.seen().at(1);
            QCOMPARE(box.buttons, (QStringList{"&Ok", "&Cancel"}));
            // Index 1 in the button list is "&Cancel", so pressing Enter on the box books nothing.
            QCOMPARE(box.defaultButton, 1);
            QVERIFY2(box.text.startsWith(QStringLiteral("Confirm the return of ..\n")), qPrintable(box.text));
            QVERIFY(box.text.endsWith(QLatin1Char('\n')));
            // The heading line is dropped and the rest is sorted, so the order of the listed items
            // does not matter.
            QStringList lines = box.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
            lines.sort();
            QStringList expected = listed.split(QLatin1Char('\n'));
            expected.sort();
            QCOMPARE(lines, expected);
        }
    }
    // Compared for every case, so refused, cancelled and confirmed returns are all checked in the
    // table.
    QCOMPARE(returnStates(t.db()), states);
}

// Supplies main for the test class; the moc include below is needed because the Q_OBJECT class is
// declared in this source file.
KELVARIN_TEST_MAIN(TestSalesHistory)
#include "tst_saleshistory.moc"
