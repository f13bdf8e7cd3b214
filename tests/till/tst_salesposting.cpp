#include "PrinterSink.h"
#include "RestoreRequest.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/BackupMark.h"
#include "core/DbConnection.h"
#include "core/LoginCode.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "reports/ReportData.h"
#include "till/SaleLine.h"
#include "till/TableEntry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// The till's sale posting over each of the three databases: a sale on an account through the order and
// the sale pass, a cash sale whose bill comes back into the sale list under its kept number, quotes and
// refunds, orders collected in one pending bill with their kitchen slips, and a posting that fails
// half-way and leaves nothing behind.
class TestSalesPosting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saleOnAccount_data();
    void saleOnAccount();
    void billNumberAfterRestore_data();
    void billNumberAfterRestore();
    void lastNumber_data();
    void lastNumber();
    void cashSaleComesBackUnderItsNumber_data() { TestDatabase::addBackendRows(); }
    void cashSaleComesBackUnderItsNumber();
    void cashSaleOnTheUsersCashAccount_data();
    void cashSaleOnTheUsersCashAccount();
    void editedBillKeepsItsUnchangedRows_data();
    void editedBillKeepsItsUnchangedRows();
    void quoteAndRefund_data();
    void quoteAndRefund();
    void quoteThenSale_data() { TestDatabase::addBackendRows(); }
    void quoteThenSale();
    void ordersCollectInOnePendingBill_data() { TestDatabase::addBackendRows(); }
    void ordersCollectInOnePendingBill();
    void failedPostingWritesNothing_data() { TestDatabase::addBackendRows(); }
    void failedPostingWritesNothing();
    void printBillWithTheSessionLost_data();
    void printBillWithTheSessionLost();
    void printBillRefused_data();
    void printBillRefused();
    void receiptPageWithTheSessionLost_data();
    void receiptPageWithTheSessionLost();
    void receiptPageBalanceRefused_data() { TestDatabase::addBackendRows(); }
    void receiptPageBalanceRefused();
    void processWithTheSessionLost_data();
    void processWithTheSessionLost();
    void nothingToPost();
    void clientMergedAwayMeanwhile_data() { TestDatabase::addBackendRows(); }
    void clientMergedAwayMeanwhile();
    void tableBillEditedAndPaid_data() { TestDatabase::addBackendRows(); }
    void tableBillEditedAndPaid();
    void tillResetAsksThenClears();
    void tillResetForAdminAndCashOnly();

private:
    bool build(const QSqlDatabase& db);
    // The user signed in at this station (so that the window's timer finds her session), and a second
    // connection `admin` to the database that can end the till's session.
    bool signInWithAdmin(const TestDatabase& t, QSqlDatabase* admin);
    // The window's timer ticks until it has reached the database again; false when it has not.
    bool reachedAgain();

    Sales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

using TestSql::exec;
using TestSql::rows;

// The window with the waiter keypad that follows a till reset counted instead of shown.
class CountingSales : public Sales
{
public:
    using Sales::Sales;
    int waiterAsked = 0;
    bool askWaiter = false; // the waiter keypad and the table picker shown, as after a login

protected:
    void guiWaiter() override
    {
        ++waiterAsked;
        if (askWaiter)
            Sales::guiWaiter();
    }
};

const int kClient = 4; // John Smith; the sample rows hold 1 CASH, 2 Table 1, 3 Table 2

QString installFolder()
{
    const QString stage = qEnvironmentVariable("KELVARIN_STAGE_DIR");
    if (!stage.isEmpty() && QFile::exists(stage + QStringLiteral("/share/Kelvarin/English/InvoiceHead.html")))
        return stage;
    return QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")).absolutePath();
}

std::function<int(QDialog*)> press(const QString& name)
{
    return [name](QDialog* d) {
        d->findChild<QPushButton*>(name)->click();
        return d->result();
    };
}
const QString kProcess = QStringLiteral("pushButton2");
const QString kClose = QStringLiteral("pushButton4");

// A sale line with the 17 texts as the till keeps them.
struct Line {
    QString quantity, description, amount, category, code, department, cost, returnable;
};

// After the line `after`, by default the last one.
void addLine(QTreeWidget* list, const Line& l, QTreeWidgetItem* after = nullptr)
{
    auto* item = new ZqListItem(list, after ? after : list->topLevelItem(list->topLevelItemCount() - 1));
    const QStringList texts = {l.quantity, l.description, QStringLiteral("0.00"), l.amount, l.category, l.code,
                               QStringLiteral("each"), QStringLiteral("2024-01-15 12:10:00"), QStringLiteral("Y"),
                               QStringLiteral("N"), QString(), QStringLiteral("sp1"), l.department, l.cost,
                               l.returnable, QStringLiteral("0"), QStringLiteral("0")};
    for (int c = 0; c < SaleLine::ColumnCount; ++c)
        item->setText(c, texts.at(c));
    // The figures as the till keeps them, beside their texts.
    for (const SaleLine::Column c : {SaleLine::Quantity, SaleLine::Discount, SaleLine::Amount, SaleLine::Cost})
        SaleLine::setFigure(item, c, item->text(c).toDouble(), item->text(c));
}

// Two crates of beer for the bar (returnable, stock kept), a steak for the grill (no stock kept) and a
// remark, which goes to the kitchen with the steak: 110.00 in all.
void ringUpSale(QTreeWidget* list)
{
    addLine(list, {"2", "Beer crate", "20.00", "Inventory", "BEER", "Bar", "12.00", "Y"});
    addLine(list, {"1", "Steak", "90.00", "Inventory", "STEAK", "Grill", "40.00", "N"});
    addLine(list, {"", "No onions", "0.00", "Remarks", "", "", "0.00", ""});
}

// The sale of ringUpSale on the client's account, through "F8 Print Bill" with its preview answered: true
// when the preview came and nothing else.
bool billPrinted(Sales* window)
{
    utils->setDetails(kClient);
    ringUpSale(window->VendListView);
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
    window->processInvoice();
    return prompts.pending() == 0;
}

QString value(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {})
{
    const QStringList r = rows(db, sql, values);
    return r.isEmpty() ? QStringLiteral("<none>") : r.first();
}

QString stock(const QSqlDatabase& db, const char* code)
{
    return value(db, QStringLiteral("SELECT Quantity FROM Inventory WHERE Code=:c"),
                 {{QStringLiteral("c"), QString::fromLatin1(code)}});
}

// Invoice rows: number|account|status|waiter.
QStringList invoices(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT MyNumber, AccountNumber, Status, Waiter FROM Invoice ORDER BY MyNumber"));
}

// Lines of an invoice: code|quantity|price|cost|category|description|sp|returnable|printed.
QStringList lines(const QSqlDatabase& db, int invoice)
{
    QStringList out;
    QSqlQuery q(db);
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Code, Quantity, Price, Cost, Category, Description, SP, Returnable, Printed "
                                  "FROM InvoiceItem WHERE InvoiceNumber=:n ORDER BY MyNumber"),
                   {{QStringLiteral("n"), invoice}}))
        return {QStringLiteral("failed")};
    while (q.next()) {
        out << QStringList{TestSql::cell(q.value(0)),         Sql::money(q.value(1).toDouble()),
                           Sql::money(q.value(2).toDouble()), Sql::money(q.value(3).toDouble()),
                           TestSql::cell(q.value(4)),         TestSql::cell(q.value(5)),
                           TestSql::cell(q.value(6)),         TestSql::cell(q.value(7)),
                           TestSql::cell(q.value(8))}
                   .join(QLatin1Char('|'));
    }
    return out;
}

QStringList journal(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Description, Amount, AccountNumber, MyNumber FROM Journal ORDER BY MyNumber")))
        return {QStringLiteral("failed")};
    while (q.next())
        out << QStringList{Sql::code(q.value(0)), Sql::money(q.value(1).toDouble()), TestSql::cell(q.value(2)),
                           TestSql::cell(q.value(3))}
                   .join(QLatin1Char('|'));
    return out;
}

QStringList saleList(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = list->topLevelItem(i);
        out << QStringList{l->text(0), l->text(1), l->text(3), l->text(4), l->text(5), l->text(16)}.join(
            QLatin1Char('|'));
    }
    return out;
}

// The number the table's next row gets, drawn by a probe row that is removed again. Numbers are never
// given twice, so two probes tell how many rows were inserted between them.
qint64 nextNumber(const QSqlDatabase& db, const QString& table, const QString& key)
{
    QSqlQuery q(db);
    qint64 number = -1;
    const QString columns = table == QLatin1String("InvoiceItem") ? QStringLiteral("InvoiceNumber, Description")
                                                                   : QStringLiteral("InvoiceNumber, Status");
    if (!Sql::insertReturningKey(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (0, 'X')").arg(table, columns), key, {},
                                 &number)
        || !exec(db, QStringLiteral("DELETE FROM %1 WHERE %2=:n").arg(table, key), {{QStringLiteral("n"), number}}))
        return -1;
    return number;
}

// The InvoiceItem numbers of an invoice, in their order.
QList<qint64> lineNumbers(const QSqlDatabase& db, int invoice)
{
    QList<qint64> out;
    for (const QString& n : rows(db, QStringLiteral("SELECT MyNumber FROM InvoiceItem WHERE InvoiceNumber=:n ORDER BY "
                                                    "MyNumber"),
                                 {{QStringLiteral("n"), invoice}}))
        out << n.toLongLong();
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestSalesPosting::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), installFolder());
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    // The invoice comes up in the preview, so each test answers it; the slips print at once, to files.
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/LabelPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/KitchenPrinter/Mode"), QStringLiteral("slip"));
    m_clock = Platform::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(12, 30, 0)); });
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSalesPosting::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    m_dir.reset();
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

// The business, a client, the stock and the departments with their printers (1 labels, 2 kitchen); then
// the services and the window, with the slips going to files. Departments are kept in capitals, as the
// invoice lines carry them.
bool TestSalesPosting::build(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("UPDATE SysInfo SET SequenceNo=100, Tax1=0.14, Tax2=0, TaxMode='I', Rounding=0")))
        return false;
    if (!exec(db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:a, 'John Smith')"),
              {{QStringLiteral("a"), kClient}}))
        return false;
    if (!exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, Quantity, ToQuantity, "
                                 "Returnable) VALUES ('BEER', 'Beer crate', 'Bar', 10, 10, 1, 'Y')"))
        || !exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, Quantity, "
                                    "ToQuantity) VALUES ('STEAK', 'Steak', 'Grill', 90, 5, 0)")))
        return false;
    // The user, whose cash account is the sample row "CASH".
    if (!exec(db, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES ('SAM', 'S1', 'x', 1)")))
        return false;
    for (const auto& d : {std::pair{"GRILL", 2}, std::pair{"BAR", 1}}) {
        if (!exec(db, QStringLiteral("INSERT INTO Departments (Department, Rank, Image, Printer) VALUES (:d, 0, '', :m)"),
                  {{QStringLiteral("d"), QString::fromLatin1(d.first)}, {QStringLiteral("m"), d.second}}))
            return false;
    }
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->locale = QLocale(QLocale::English, QLocale::UnitedStates);
    utils->user = QStringLiteral("Sam");
    utils->setWaiter(QStringLiteral("Mia"));
    utils->docPrint->labelPrinter->setOutputFileName(m_dir->filePath(QStringLiteral("label.prn")));
    utils->docPrint->kitchenPrinter->setOutputFileName(m_dir->filePath(QStringLiteral("kitchen.prn")));
    m_window = new CountingSales(nullptr, "sales");
    return true;
}

bool TestSalesPosting::signInWithAdmin(const TestDatabase& t, QSqlDatabase* admin)
{
    QString error;
    if (!t.openAnother(QStringLiteral("admin"), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    *admin = QSqlDatabase::database(QStringLiteral("admin"));
    return exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', :host)"),
                {{QStringLiteral("host"), utils->host}});
}

bool TestSalesPosting::reachedAgain()
{
    m_window->rightsTicks = 100;
    for (int tick = 0; tick < 3 && !DbConnection::answers(utils->db()); ++tick)
        m_window->checkGuiPerms();
    return DbConnection::answers(utils->db());
}

#define BUILD(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(build(var.db()))

void TestSalesPosting::saleOnAccount_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("account");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "a client").constData()) << b << kClient;
        QTest::newRow((n + "cash").constData()) << b << 1;
    }
}

// "F8 Print Bill" on a client's account or on cash: the order pass writes the bill and sends the slips,
// the sale pass finds the same bill, prints it and closes it; the till moves to the receipt page. The
// bill's lines and their returns are written once: the sale pass posts the rows the order pass wrote
// (on cash, where the bill came back into the sale list in between, too).
void TestSalesPosting::saleOnAccount()
{
    QFETCH(Backend, backend);
    QFETCH(int, account);
    BUILD(t, backend);
    utils->setDetails(account);
    ringUpSale(m_window->VendListView);
    const qint64 firstLine = nextNumber(t.db(), QStringLiteral("InvoiceItem"), QStringLiteral("MyNumber"));
    const qint64 firstReturn = nextNumber(t.db(), QStringLiteral("Returns"), QStringLiteral("id"));
    QVERIFY(firstLine > 0 && firstReturn > 0);
    // A mark on the lines rung up, to tell them from lines read back from the bill.
    constexpr int kRungUp = Qt::UserRole + 50;
    QTreeWidget* list = m_window->VendListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setData(0, kRungUp, true);

    QStringList posted;
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            posted << list->topLevelItem(i)->text(SaleLine::Code) + (list->topLevelItem(i)->data(0, kRungUp).toBool()
                                                                         ? QStringLiteral(" as rung up")
                                                                         : QStringLiteral(" read back"));
        return press(kProcess)(d);
    });
    m_window->processInvoice();
    QCOMPARE(prompts.pending(), 0);
    // On cash the sale pass posts the lines as they were rung up, without reading them back between the
    // passes; on an account the list gives way to the pending bill after the order pass.
    const QStringList asRungUp = {"BEER as rung up", "STEAK as rung up", " as rung up"};
    QCOMPARE(posted, account == kClient ? QStringList() : asRungUp);

    const QStringList bills = invoices(t.db());
    QCOMPARE(bills.size(), 1);
    const int invoice = bills.first().section(QLatin1Char('|'), 0, 0).toInt();
    QCOMPARE(bills.first(), QStringLiteral("%1|%2|C|Mia").arg(invoice).arg(account));
    QCOMPARE(lines(t.db(), invoice),
             (QStringList{"BEER|2.00|20.00|12.00|Inventory|BEER CRATE|SP1|Y|1",
                          "STEAK|1.00|90.00|40.00|Inventory|STEAK|SP1|N|1",
                          "|0.00|0.00|0.00|Remarks|NO ONIONS|SP1||1"}));
    QCOMPARE(lineNumbers(t.db(), invoice), (QList<qint64>{firstLine + 1, firstLine + 2, firstLine + 3}));
    QCOMPARE(nextNumber(t.db(), QStringLiteral("InvoiceItem"), QStringLiteral("MyNumber")), firstLine + 4);
    QCOMPARE(nextNumber(t.db(), QStringLiteral("Returns"), QStringLiteral("id")), firstReturn + 2);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT r.InvoiceNumber, i.Code, r.DateDone, r.Status FROM Returns r, "
                                         "InvoiceItem i WHERE r.InvoiceItemNumber=i.MyNumber")),
             QStringList{QStringLiteral("%1|BEER|2024-01-15|O").arg(invoice)});
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 8.0);
    QCOMPARE(stock(t.db(), "STEAK").toDouble(), 5.0); // keeps no stock
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("I|110.00|%1|%2").arg(account).arg(invoice)});
    QVERIFY(readFile(m_dir->filePath(QStringLiteral("kitchen.prn"))).contains("STEAK"));
    QVERIFY(readFile(m_dir->filePath(QStringLiteral("label.prn"))).contains("BEER"));

    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
    QCOMPARE(m_window->TabWidget2->currentIndex(), 1);
    QCOMPARE(utils->mode, 0);
    QCOMPARE(m_window->reservedInvoiceNumber, -1);
}

void TestSalesPosting::billNumberAfterRestore_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("given"); // what the backup's bill counter line says it has given
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "bill counter at the top").constData()) << b << QStringLiteral("2147483647");
        QTest::newRow((n + "bill counter one below the top").constData()) << b << QStringLiteral("2147483646");
    }
}

// The next bill of a shop restored from a backup whose bill counter line leaves no next number (a
// damaged or edited file): the restore names the line, and the till numbers the bill past the highest
// stored. A counter one below the highest key is carried: the bill gets the highest key.
void TestSalesPosting::billNumberAfterRestore()
{
    QFETCH(Backend, backend);
    QFETCH(QString, given);
    BUILD(t, backend);
    const bool atTop = given == QLatin1String("2147483647");
    const QString fileName = m_dir->filePath(QStringLiteral("shop.qbk"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString backup =
            QStringLiteral("REPLACE INTO Invoice (MyNumber,MyDate,AccountNumber,Status) VALUES "
                           "('7','2024-01-14 10:00:00','1','C')\n-- Kelvarin counter: Invoice has given %1\n%2\n")
                .arg(given, BackupMark::line(1));
        QVERIFY(file.write(backup.toUtf8()) > 0);
    }
    QVERIFY(restoreDone(restoreRequest(t, fileName), QStringLiteral("restore"), atTop));
    QSqlDatabase::removeDatabase(QStringLiteral("restore"));
    const QString highest = value(t.db(), QStringLiteral("SELECT MAX(MyNumber) FROM Invoice"));

    QVERIFY(billPrinted(m_window));
    QCOMPARE(invoices(t.db()).last(),
             QStringLiteral("%1|%2|C|Mia")
                 .arg(atTop ? QString::number(highest.toLongLong() + 1) : QStringLiteral("2147483647"))
                 .arg(kClient));
}

void TestSalesPosting::lastNumber_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table"); // Receipt or Invoice: what is numbered last
    QTest::addColumn<bool>("restored"); // the counter set by a restore's counter line; else a PostgreSQL
                                        // sequence that ends below the key's top
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "receipt at the key's top").constData()) << b << QStringLiteral("Receipt") << true;
        QTest::newRow((n + "bill at the key's top").constData()) << b << QStringLiteral("Invoice") << true;
    }
    const QByteArray pg = TestDatabase::backendName(Backend::PostgreSql).toLatin1() + ": ";
    QTest::newRow((pg + "receipt at the sequence's end").constData())
        << Backend::PostgreSql << QStringLiteral("Receipt") << false;
    QTest::newRow((pg + "bill at the sequence's end").constData())
        << Backend::PostgreSql << QStringLiteral("Invoice") << false;
}

// The last number a receipt or bill can have: the counter one below it, the next sale gets it; the sale
// after that is refused in words that say the numbering is used up, nothing of it is written and it
// stays on screen. No receipt or bill is numbered past the top or below 1.
void TestSalesPosting::lastNumber()
{
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    QFETCH(bool, restored);
    BUILD(t, backend);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    const bool receipts = table == QLatin1String("Receipt");
    qint64 last = 2147483647; // the highest an INTEGER key holds
    if (restored) {
        const QString fileName = m_dir->filePath(QStringLiteral("shop.qbk"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString backup = QStringLiteral("REPLACE INTO Invoice (MyNumber,MyDate,AccountNumber,Status) VALUES "
                                              "('7','2024-01-14 10:00:00','1','C')\n%1\n%2\n")
                                   .arg(BackupMark::counterLine(table, last - 1), BackupMark::line(1));
        QVERIFY(file.write(backup.toUtf8()) > 0);
        file.close();
        QVERIFY(restoreDone(restoreRequest(t, fileName), QStringLiteral("restore"), false));
        QSqlDatabase::removeDatabase(QStringLiteral("restore"));
    } else {
        // The shop's sequence ends at 41, and has given 40.
        last = 41;
        const QString sequence = Sql::sequenceName(table);
        QVERIFY(exec(t.db(), QStringLiteral("SELECT setval('%1', 40)").arg(sequence)));
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("ALTER SEQUENCE %1 MAXVALUE 41").arg(sequence)));
    }
    // Receipt, Journal, Invoice and InvoiceItem rows and the stock, as one text.
    const auto written = [&] {
        return QStringList{QString::number(TestSql::count(t.db(), QStringLiteral("Receipt"))),
                           QString::number(TestSql::count(t.db(), QStringLiteral("Journal"))),
                           QString::number(TestSql::count(t.db(), QStringLiteral("Invoice"))),
                           QString::number(TestSql::count(t.db(), QStringLiteral("InvoiceItem"))),
                           stock(t.db(), "BEER")}
            .join(QLatin1Char('|'));
    };
    // "F8 Process" of `cash` on the client's account; `refusal` the box expected, or none.
    const auto pay = [&](const QString& cash, const QString& refusal) {
        utils->setDetails(kClient);
        m_window->refreshReceipt(kClient);
        m_window->CashAmountEdit->setText(cash);
        m_window->amountTenderedChanged();
        ScriptedPrompts prompts;
        if (!refusal.isEmpty())
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"), refusal);
        m_window->processReceipt();
        return prompts.pending() == 0 && prompts.seen().size() == (refusal.isEmpty() ? 0 : 1);
    };
    const QString highest = QStringLiteral("SELECT MAX(MyNumber), MIN(MyNumber) FROM %1").arg(table);
    QVERIFY(billPrinted(m_window));
    if (receipts)
        QVERIFY(pay(QStringLiteral("50.00"), QString()));
    QCOMPARE(value(t.db(), highest), QStringLiteral("%1|%2").arg(last).arg(receipts || !restored ? last : 7));

    const QString before = written();
    if (receipts) {
        QVERIFY(pay(QStringLiteral("60.00"), QStringLiteral("Receipt numbers are used up: the next number would not "
                                                            "fit. Nothing was written; the sale stays on screen.")));
        QCOMPARE(m_window->CashAmountEdit->text(), QStringLiteral("60.00"));
        QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("60.00"));
    } else {
        utils->setDetails(kClient);
        ringUpSale(m_window->VendListView);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Sales"),
                       QStringLiteral("Bill numbers are used up: the next number would not fit. Nothing was written; "
                                      "the sale stays on screen."));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(saleList(m_window->VendListView).size(), 3);
    }
    QCOMPARE(written(), before);
    QCOMPARE(value(t.db(), highest), QStringLiteral("%1|%2").arg(last).arg(receipts || !restored ? last : 7));
}

// A cash sale: the order pass brings the bill back into the sale list, the sale pass posts the list in its
// place under the same number. A declined print brings it back once more, the bill staying pending in the
// database meanwhile; the next "F8 Print Bill" posts it under that number still, the stock taken off once
// and one sequence number drawn.
void TestSalesPosting::cashSaleComesBackUnderItsNumber()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    ringUpSale(m_window->VendListView);

    int invoice = 0;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Pomerac - Sales"))
            .textContains(QStringLiteral("process it as a CASH sale"))
            .press(QStringLiteral("&Yes"));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            // The bill is in, under the number it was ordered with, and nothing was reserved meanwhile.
            const QStringList bills = invoices(t.db());
            invoice = bills.value(0).section(QLatin1Char('|'), 0, 0).toInt();
            return press(kClose)(d);
        });
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(invoice > 0);
    QCOMPARE(utils->getAccountNumber(), 1);
    QCOMPARE(m_window->NameComboBox->currentText(), QStringLiteral("CASH"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info FROM Actions WHERE Info='FALLBACK TO CASH ACC'")).size(),
             1);
    // Declined: the lines are back (marked printed, in the order they were rung up) and the number kept;
    // the bill stays in the database as it was, its stock still taken off.
    QCOMPARE(saleList(m_window->VendListView),
             (QStringList{"2.000|BEER CRATE|20.00|Inventory|BEER|1", "1.000|STEAK|90.00|Inventory|STEAK|1",
                          "0.000|NO ONIONS|0.00|Remarks||1"}));
    QCOMPARE(invoices(t.db()), QStringList{QStringLiteral("%1|1|P|Mia").arg(invoice)});
    QCOMPARE(lines(t.db(), invoice).size(), 3);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Returns")), 1);
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 8.0);
    QCOMPARE(m_window->reservedInvoiceNumber, invoice);
    // The bill in the sale list is not pending on top of it.
    QVERIFY(m_window->EditPushButton->isHidden());
    QCOMPARE(m_window->TotalLCD->text(), QStringLiteral("110.00"));
    QCOMPARE(journal(t.db()), QStringList());

    // Printed this time: the kitchen does not get the steak again.
    QFile::remove(m_dir->filePath(QStringLiteral("kitchen.prn")));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(invoices(t.db()), QStringList{QStringLiteral("%1|1|C|Mia").arg(invoice)});
    QCOMPARE(lines(t.db(), invoice).size(), 3);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Returns")), 1);
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 8.0);
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("I|110.00|1|%1").arg(invoice)});
    // The order pass numbered the bill; its two sale passes drew no further number.
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SequenceNo FROM SysInfo")), QStringLiteral("101"));
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SequenceNo FROM Invoice")), QStringLiteral("101"));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("kitchen.prn"))));
    QCOMPARE(m_window->reservedInvoiceNumber, -1);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
}

void TestSalesPosting::cashSaleOnTheUsersCashAccount_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("twin"); // "WEISS", with cash account 8, stored before her
    const struct {
        const char* row;
        const char* user;
        bool twin;
    } cases[] = {
        {"Dee", "Dee", false},
        {"Zoë", "Zoë", false},
        {"Мария", "Мария", false},
        {"Weiß", "Weiß", false},
        {"Weiß beside WEISS", "Weiß", true},
    };
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases)
            QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), c.row)
                << backend << QString::fromUtf8(c.user) << c.twin;
    }
}

// A user with a cash account of her own (7): her cash sale is invoiced and booked on it, whatever
// letters her name is written in and whoever else is stored with a name like hers.
void TestSalesPosting::cashSaleOnTheUsersCashAccount()
{
    QFETCH(Backend, backend);
    QFETCH(QString, user);
    QFETCH(bool, twin);
    BUILD(t, backend);
    const QString person = QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES (:n, :sp, :c, :a)");
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (7, 'CASH 7'), "
                                        "(8, 'CASH 8')")));
    if (twin)
        QVERIFY(exec(t.db(), person,
                     {{QStringLiteral("n"), QStringLiteral("WEISS")},
                      {QStringLiteral("sp"), QStringLiteral("WS")},
                      {QStringLiteral("c"), QStringLiteral("w")},
                      {QStringLiteral("a"), 8}}));
    QVERIFY(exec(t.db(), person,
                 {{QStringLiteral("n"), user},
                  {QStringLiteral("sp"), QStringLiteral("U1")},
                  {QStringLiteral("c"), QStringLiteral("u")},
                  {QStringLiteral("a"), 7}}));
    utils->user = user;
    ringUpSale(m_window->VendListView);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Pomerac - Sales"))
            .textContains(QStringLiteral("process it as a CASH sale"))
            .press(QStringLiteral("&Yes"));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    const QStringList bills = invoices(t.db());
    QCOMPARE(bills.size(), 1);
    const int invoice = bills.first().section(QLatin1Char('|'), 0, 0).toInt();
    QCOMPARE(bills.first(), QStringLiteral("%1|7|C|Mia").arg(invoice));
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("I|110.00|7|%1").arg(invoice)});
}

void TestSalesPosting::editedBillKeepsItsUnchangedRows_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QList<int>>("kept");     // which of the bill's three rows stay, in the bill's order
    QTest::addColumn<QStringList>("bill");    // code|quantity of the bill's lines afterwards
    QTest::addColumn<double>("beer");         // stock of BEER afterwards (10 before the bill)
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "unchanged").constData())
            << b << "none" << QList<int>{0, 1, 2} << QStringList{"BEER|2.00", "STEAK|1.00", "|0.00"} << 8.0;
        QTest::newRow((n + "a line added").constData())
            << b << "add" << QList<int>{0, 1, 2} << QStringList{"BEER|2.00", "STEAK|1.00", "|0.00", "BEER|1.00"}
            << 7.0;
        QTest::newRow((n + "a line put after the first").constData())
            << b << "insert" << QList<int>{0}
            << QStringList{"BEER|2.00", "BEER|1.00", "STEAK|1.00", "|0.00"} << 7.0;
        QTest::newRow((n + "the middle line removed").constData())
            << b << "remove" << QList<int>{0, 2} << QStringList{"BEER|2.00", "|0.00"} << 8.0;
        // The lines after a changed one are written after it, so the bill keeps the list's order.
        QTest::newRow((n + "the middle line changed").constData())
            << b << "steak" << QList<int>{0} << QStringList{"BEER|2.00", "STEAK|3.00", "|0.00"} << 8.0;
        QTest::newRow((n + "the first line changed").constData())
            << b << "beer" << QList<int>{} << QStringList{"BEER|5.00", "STEAK|1.00", "|0.00"} << 5.0;
    }
}

// A table's bill taken back with Edit and ordered again: the rows of the lines left as they were stay,
// the others are replaced, with the stock and the returns following.
void TestSalesPosting::editedBillKeepsItsUnchangedRows()
{
    QFETCH(Backend, backend);
    QFETCH(QString, edit);
    QFETCH(QList<int>, kept);
    QFETCH(QStringList, bill);
    QFETCH(double, beer);
    BUILD(t, backend);
    const int table = 2;
    utils->setDetails(table);
    ringUpSale(m_window->VendListView);
    m_window->orderInvoice(false);
    const QStringList bills = invoices(t.db());
    QCOMPARE(bills.size(), 1);
    const int invoice = bills.first().section(QLatin1Char('|'), 0, 0).toInt();
    const QList<qint64> before = lineNumbers(t.db(), invoice);
    QCOMPARE(before.size(), 3);

    m_window->editInvoice();
    QTreeWidget* list = m_window->VendListView;
    QCOMPARE(list->topLevelItemCount(), 3);
    const Line oneBeer = {"1", "Beer crate", "10.00", "Inventory", "BEER", "Bar", "6.00", "Y"};
    if (edit == QLatin1String("add")) {
        addLine(list, oneBeer);
    } else if (edit == QLatin1String("insert")) {
        addLine(list, oneBeer, list->topLevelItem(0));
    } else if (edit == QLatin1String("remove")) {
        delete list->topLevelItem(1);
    } else if (edit == QLatin1String("steak")) {
        SaleLine::setFigure(list->topLevelItem(1), SaleLine::Quantity, 3, QStringLiteral("3.000"));
        SaleLine::setFigure(list->topLevelItem(1), SaleLine::Amount, 270, QStringLiteral("270.00"));
    } else if (edit == QLatin1String("beer")) {
        SaleLine::setFigure(list->topLevelItem(0), SaleLine::Quantity, 5, QStringLiteral("5.000"));
        SaleLine::setFigure(list->topLevelItem(0), SaleLine::Amount, 50, QStringLiteral("50.00"));
    }
    m_window->orderInvoice(false);
    QCOMPARE(m_window->reservedInvoiceNumber, -1);

    QCOMPARE(invoices(t.db()), bills);
    QStringList codes;
    for (const QString& l : lines(t.db(), invoice))
        codes << l.section(QLatin1Char('|'), 0, 1);
    QCOMPARE(codes, bill);
    const QList<qint64> after = lineNumbers(t.db(), invoice);
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(after.at(i), before.at(kept.at(i)));
    for (int i = kept.size(); i < after.size(); ++i)
        QVERIFY(after.at(i) > before.last());
    QCOMPARE(stock(t.db(), "BEER").toDouble(), beer);
    // One return for each returnable line, none for a line that is gone.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT i.Code FROM Returns r, InvoiceItem i WHERE "
                                         "r.InvoiceItemNumber=i.MyNumber AND i.InvoiceNumber=r.InvoiceNumber")),
             QStringList(bill.filter(QStringLiteral("BEER")).size(), QStringLiteral("BEER")));
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Returns")), bill.filter(QStringLiteral("BEER")).size());
}

void TestSalesPosting::quoteAndRefund_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QString>("quantity"); // as rung up
    QTest::addColumn<QString>("line");     // the InvoiceItem row
    QTest::addColumn<QString>("journal");
    QTest::addColumn<double>("stock"); // of BEER afterwards (10 before)
    QTest::addColumn<QString>("returnable");
    QTest::addColumn<QStringList>("returns"); // the Returns rows' status
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "refund: a positive line taken back").constData())
            << b << true << "2" << "BEER|-2.00|-20.00|-12.00" << "RF|-20.00" << 12.0 << "N" << QStringList();
        // The crates came back with their deposit: nothing is left outstanding for them.
        QTest::newRow((n + "refund: a returnable line is returned").constData())
            << b << true << "2" << "BEER|-2.00|-20.00|-12.00" << "RF|-20.00" << 12.0 << "Y" << QStringList{"R"};
        // A quote is no sale: it moves no stock.
        QTest::newRow((n + "quote: a negative line made positive").constData())
            << b << false << "-2" << "BEER|2.00|20.00|12.00" << "Q|20.00" << 10.0 << "N" << QStringList();
        // Nor does anybody owe its returnable crates back.
        QTest::newRow((n + "quote: a returnable line owes no return").constData())
            << b << false << "2" << "BEER|2.00|20.00|12.00" << "Q|20.00" << 10.0 << "Y" << QStringList();
    }
}

void TestSalesPosting::quoteAndRefund()
{
    QFETCH(Backend, backend);
    QFETCH(bool, refund);
    QFETCH(QString, quantity);
    QFETCH(QString, line);
    QFETCH(QString, journal);
    QFETCH(double, stock);
    QFETCH(QString, returnable);
    QFETCH(QStringList, returns);
    BUILD(t, backend);
    utils->setDetails(kClient);
    const QString sign = quantity.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString();
    addLine(m_window->VendListView,
            {quantity, "Beer crate", sign + "20.00", "Inventory", "BEER", "Bar", sign + "12.00", returnable});

    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
    if (refund)
        m_window->refundInvoice();
    else
        m_window->quoteInvoice();
    QCOMPARE(prompts.pending(), 0);

    const QStringList bills = invoices(t.db());
    QCOMPARE(bills.size(), 1);
    const int invoice = bills.first().section(QLatin1Char('|'), 0, 0).toInt();
    QCOMPARE(bills.first().section(QLatin1Char('|'), 2, 2), QStringLiteral("C"));
    QCOMPARE(lines(t.db(), invoice).value(0).section(QLatin1Char('|'), 0, 3), line);
    QCOMPARE(::journal(t.db()), QStringList{journal + QStringLiteral("|%1|%2").arg(kClient).arg(invoice)});
    QCOMPARE(::stock(t.db(), "BEER").toDouble(), stock);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM Returns")), returns);
    QCOMPARE(utils->mode, 0);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
}

// A quote of two returnable crates leaves the stock as it was and lists no return; pulled into a sale
// and posted with "F8 Print Bill", the crates are taken off once and the sale's return is outstanding.
void TestSalesPosting::quoteThenSale()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    utils->setDetails(kClient);
    addLine(m_window->VendListView, {"2", "Beer crate", "20.00", "Inventory", "BEER", "Bar", "12.00", "Y"});
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->quoteInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 10.0);
    const QStringList quotes = invoices(t.db());
    QCOMPARE(quotes.size(), 1);
    const int quote = quotes.first().section(QLatin1Char('|'), 0, 0).toInt();
    // The returnables report: invoice|account|description of each outstanding return.
    const auto outstanding = [&t] {
        const ReportData::Rows report = ReportData::outstandingReturns(t.db());
        QStringList out;
        if (!report.ok)
            out << QStringLiteral("failed");
        for (const QVariantList& row : report.rows)
            out << QStringLiteral("%1|%2|%3").arg(row.at(0).toString(), row.at(3).toString(), row.at(8).toString());
        return out;
    };
    QCOMPARE(outstanding(), QStringList());
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Returns")), 0);

    m_window->historyPeriod(0);
    QTreeWidget* quoteList = m_window->QuoteListView;
    QCOMPARE(quoteList->topLevelItemCount(), 1);
    quoteList->setCurrentItem(quoteList->topLevelItem(0));
    m_window->pullQuote();
    QCOMPARE(saleList(m_window->VendListView), QStringList{"2.000|BEER CRATE|20.00|Inventory|BEER|0"});
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 8.0);
    QCOMPARE(journal(t.db()).size(), 2);
    QCOMPARE(journal(t.db()).first(), QStringLiteral("Q|20.00|%1|%2").arg(kClient).arg(quote));
    QVERIFY(journal(t.db()).last().startsWith(QStringLiteral("I|20.00|")));
    const QString sale = journal(t.db()).last().section(QLatin1Char('|'), 3, 3);
    QCOMPARE(outstanding(), QStringList{QStringLiteral("%1|%2|BEER CRATE").arg(sale).arg(kClient)});
}

// "F7 Order" twice on a client's account: one pending bill collects both orders, and each order sends
// only its own lines to the kitchen, marking them printed. The till keeps the account.
void TestSalesPosting::ordersCollectInOnePendingBill()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    utils->setDetails(kClient);
    const QString kitchen = m_dir->filePath(QStringLiteral("kitchen.prn"));

    addLine(m_window->VendListView, {"1", "Steak", "90.00", "Inventory", "STEAK", "Grill", "40.00", "N"});
    m_window->orderInvoice();
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
    const QStringList bills = invoices(t.db());
    QCOMPARE(bills.size(), 1);
    const int invoice = bills.first().section(QLatin1Char('|'), 0, 0).toInt();
    QCOMPARE(bills.first(), QStringLiteral("%1|%2|P|Mia").arg(invoice).arg(kClient));
    QVERIFY(readFile(kitchen).contains("STEAK"));
    QCOMPARE(m_window->TotalLCD->text(), QStringLiteral("90.00"));
    QVERIFY(!m_window->EditPushButton->isHidden());

    QFile::remove(kitchen);
    addLine(m_window->VendListView, {"-2", "Steak", "-180.00", "Inventory", "STEAK", "Grill", "-80.00", "N"});
    m_window->orderInvoice();
    QCOMPARE(invoices(t.db()), bills);
    QCOMPARE(lines(t.db(), invoice),
             (QStringList{"STEAK|1.00|90.00|40.00|Inventory|STEAK|SP1|N|1",
                          "STEAK|2.00|180.00|80.00|Inventory|STEAK|SP1|N|1"}));
    QCOMPARE(readFile(kitchen).count("STEAK"), 1);
    QCOMPARE(journal(t.db()), QStringList());
    QCOMPARE(utils->getAccountNumber(), kClient);
    QCOMPARE(utils->mode, 0);
    QCOMPARE(m_window->TotalLCD->text(), QStringLiteral("270.00"));
}

// A statement that fails half-way (the Returns table is gone) rolls the whole bill back: no Invoice row,
// no lines, the stock untouched, and the sale list still holds every line.
void TestSalesPosting::failedPostingWritesNothing()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Returns")));
    utils->setDetails(kClient);
    // The stock line comes first, so its update is in before the returnable line fails.
    addLine(m_window->VendListView, {"1", "Steak", "90.00", "Inventory", "STEAK", "Grill", "40.00", "N"});
    addLine(m_window->VendListView, {"3", "Beer crate", "30.00", "Inventory", "BEER", "Bar", "18.00", "Y"});
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Inventory SET ToQuantity=1 WHERE Code='STEAK'")));

    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("INSERT INTO Returns"));
    m_window->orderInvoice(false);
    QCOMPARE(prompts.pending(), 0);

    QCOMPARE(invoices(t.db()), QStringList());
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("InvoiceItem")), 0);
    QCOMPARE(stock(t.db(), "STEAK").toDouble(), 5.0);
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 10.0);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 2);
    QCOMPARE(utils->mode, 0);
}

void TestSalesPosting::printBillWithTheSessionLost_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("step"); // where the session ends
    QTest::addColumn<int>("account");
    QTest::addColumn<bool>("billWritten"); // the bill is in the database, pending, after the failure
    const struct {
        const char* step;
        bool billWritten;
    } steps[] = {
        {"before", false},         // before F8: the order pass's bill is not written
        {"order written", true},   // the order pass's number and slips fail
        {"between passes", true},  // the sale pass's bill is not written
        {"sale written", true},    // the sale's bill is not built
        {"print", true},           // the printed bill is not posted
    };
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& s : steps) {
            for (const int account : {kClient, 1})
                QTest::addRow("%s: %s, %s", qPrintable(TestDatabase::backendName(b)), s.step,
                              account == kClient ? "a client" : "cash")
                    << b << QString::fromLatin1(s.step) << account << s.billWritten;
        }
    }
}

// "F8 Print Bill" whose database session ends at one of its passes (a dropped network, a server
// restart): F8 ends at the pass that failed, with one box that names the reason in words and says that
// the sale was not posted, and nothing is posted. Once the window's timer has reached the database
// again, F8 posts the sale once (a client's bill from a restarted till): one Journal row, the stock
// taken once.
void TestSalesPosting::printBillWithTheSessionLost()
{
    QFETCH(Backend, backend);
    QFETCH(QString, step);
    QFETCH(int, account);
    QFETCH(bool, billWritten);
    BUILD(t, backend);
    QSqlDatabase admin;
    QVERIFY(signInWithAdmin(t, &admin));
    utils->setDetails(account);
    ringUpSale(m_window->VendListView);

    int ended = 0;
    const auto endSession = [&] {
        ++ended;
        QVERIFY(TestSql::endSession(utils->db(), admin));
    };
    const QHash<QString, Sales::PrintBillStep> hooked = {
        {QStringLiteral("order written"), Sales::PrintBillStep::OrderWritten},
        {QStringLiteral("between passes"), Sales::PrintBillStep::BetweenPasses},
        {QStringLiteral("sale written"), Sales::PrintBillStep::SaleWritten},
    };
    Sales::printBillStep() = [&](Sales::PrintBillStep reached) {
        if (ended == 0 && hooked.contains(step) && hooked.value(step) == reached)
            endSession();
    };
    const auto unhook = qScopeGuard([] { Sales::printBillStep() = {}; });
    if (step == QLatin1String("before"))
        endSession();
    {
        ScriptedPrompts prompts;
        if (step == QLatin1String("print"))
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
                endSession();
                return press(kProcess)(d);
            });
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Print Bill"))
            .textContains(QStringLiteral("\n\nThe sale was not posted. F8 Print Bill posts it once the database can "
                                         "be reached again."));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
        const QString text = prompts.seen().constLast().text;
        // The reason is the driver's words, never a statement.
        QVERIFY2(!text.startsWith(QLatin1Char('\n')) && !text.contains(QLatin1String("INSERT"))
                     && !text.contains(QLatin1String("SELECT")) && !text.contains(QLatin1String("UPDATE")),
                 qPrintable(text));
    }
    QCOMPARE(ended, 1);
    QCOMPARE(journal(admin), QStringList());
    const QStringList pending = invoices(admin);
    QCOMPARE(pending.size(), billWritten ? 1 : 0);
    if (billWritten) {
        QCOMPARE(pending.first().section(QLatin1Char('|'), 2), QStringLiteral("P|Mia"));
        QCOMPARE(lines(admin, pending.first().section(QLatin1Char('|'), 0, 0).toInt()).size(), 3);
    }
    QCOMPARE(stock(admin, "BEER").toDouble(), billWritten ? 8.0 : 10.0);

    QVERIFY(reachedAgain());
    // A client's bill stays pending on the account: a restarted till (a new window) shows it and posts
    // it. A cash sale is still in this till's sale list.
    if (billWritten && account == kClient) {
        delete m_window;
        m_window = new CountingSales(nullptr, "sales");
        utils->setDetails(account);
        m_window->checkPending();
        QVERIFY(!m_window->EditPushButton->isHidden());
    }
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    const QStringList bills = invoices(admin);
    QCOMPARE(bills.size(), 1);
    const int invoice = bills.first().section(QLatin1Char('|'), 0, 0).toInt();
    QCOMPARE(bills.first(), QStringLiteral("%1|%2|C|Mia").arg(invoice).arg(account));
    QCOMPARE(lines(admin, invoice).size(), 3);
    QCOMPARE(journal(admin), QStringList{QStringLiteral("I|110.00|%1|%2").arg(account).arg(invoice)});
    QCOMPARE(stock(admin, "BEER").toDouble(), 8.0);
    QCOMPARE(TestSql::count(admin, QStringLiteral("Returns")), 1);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
}

void TestSalesPosting::printBillRefused_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("cause");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        QTest::addRow("%s: a table gone", qPrintable(TestDatabase::backendName(b))) << b << QStringLiteral("table");
    // The bill's lines are numbered up to the key's top: the second line finds no number.
    QTest::newRow("MariaDB: the lines' counter at its end") << Backend::MariaDb << QStringLiteral("counter");
    QTest::newRow("PostgreSQL: the lines' counter at its end") << Backend::PostgreSql << QStringLiteral("counter");
}

// "F8 Print Bill" that the database refuses while it can be reached: the box gives the reason in words
// and says the sale was not posted, without the promise that it posts once the database can be reached
// again (it could be reached). Nothing is posted.
void TestSalesPosting::printBillRefused()
{
    QFETCH(Backend, backend);
    QFETCH(QString, cause);
    BUILD(t, backend);
    if (cause == QLatin1String("table")) {
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Returns")));
    } else if (backend == Backend::MariaDb) {
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("ALTER TABLE InvoiceItem AUTO_INCREMENT=4294967295")));
    } else {
        const QString sequence = Sql::sequenceName(QStringLiteral("InvoiceItem"));
        QVERIFY(exec(t.db(), QStringLiteral("SELECT setval('%1', 40)").arg(sequence)));
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("ALTER SEQUENCE %1 MAXVALUE 41").arg(sequence)));
    }
    utils->setDetails(kClient);
    ringUpSale(m_window->VendListView);
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Print Bill"))
        .textContains(QStringLiteral("\n\nThe sale was not posted: the database refused it, for the reason above."));
    m_window->processInvoice();
    QCOMPARE(prompts.pending(), 0);
    const QString text = prompts.seen().constLast().text;
    QVERIFY2(!text.contains(QLatin1String("reached again")) && !text.startsWith(QLatin1Char('\n'))
                 && !text.contains(QLatin1String("INSERT")) && !text.contains(QLatin1String("SELECT")),
             qPrintable(text));
    QCOMPARE(journal(t.db()), QStringList());
    QCOMPARE(invoices(t.db()), QStringList());
}

void TestSalesPosting::processWithTheSessionLost_data()
{
    QTest::addColumn<Backend>("backend");
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql})
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

// "F8 Process" whose database session ended before it runs: one box that names the reason in words
// (never an empty one), no receipt; once the window's timer has reached the database again, the receipt
// is posted once.
void TestSalesPosting::processWithTheSessionLost()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    QSqlDatabase admin;
    QVERIFY(signInWithAdmin(t, &admin));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(billPrinted(m_window));
    const auto pay = [&] {
        utils->setDetails(kClient);
        m_window->refreshReceipt(kClient);
        QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("110.00"));
        m_window->CashAmountEdit->setText(QStringLiteral("110.00"));
        m_window->amountTenderedChanged();
    };
    pay();
    QVERIFY(TestSql::endSession(utils->db(), admin));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Database error"))
            .textContains(QStringLiteral("\n\nThe receipt was not posted."));
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        const QString text = prompts.seen().constFirst().text.trimmed();
        QVERIFY2(!text.isEmpty() && !text.contains(QLatin1String("SELECT")) && !text.contains(QLatin1String("INSERT"))
                     && !text.contains(QLatin1String("UPDATE")),
                 qPrintable(prompts.seen().constFirst().title + QStringLiteral(": ") + text));
    }
    QCOMPARE(rows(admin, QStringLiteral("SELECT Description FROM Journal WHERE Description='R'")), QStringList());
    QCOMPARE(TestSql::count(admin, QStringLiteral("Receipt")), 0);

    QVERIFY(reachedAgain());
    pay();
    {
        ScriptedPrompts prompts;
        m_window->processReceipt();
    }
    QCOMPARE(rows(admin, QStringLiteral("SELECT Description, Amount FROM Journal WHERE Description='R'")).size(), 1);
    QCOMPARE(TestSql::count(admin, QStringLiteral("Receipt")), 1);
}

void TestSalesPosting::receiptPageWithTheSessionLost_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("account"); // a client's account, or the shared cash account (the waiter's balance)
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        QTest::addRow("%s: a client", qPrintable(TestDatabase::backendName(b))) << b << kClient;
        QTest::addRow("%s: the waiter on cash", qPrintable(TestDatabase::backendName(b))) << b << 1;
    }
}

// The receipt page of an account that owes 110.00 is filled after the till's session ended: the balance
// is not shown as a figure but as not read (in words, no box), a tender works out nothing from it, and
// F8 Process posts nothing. Once the window's timer has reached the database again the page shows
// 110.00 by itself, and the receipt is posted once.
void TestSalesPosting::receiptPageWithTheSessionLost()
{
    QFETCH(Backend, backend);
    QFETCH(int, account);
    BUILD(t, backend);
    QSqlDatabase admin;
    QVERIFY(signInWithAdmin(t, &admin));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    utils->setDetails(account);
    ringUpSale(m_window->VendListView);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    m_window->refreshReceipt(account);
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("110.00"));

    QVERIFY(TestSql::endSession(utils->db(), admin));
    {
        ScriptedPrompts prompts; // nothing is asked: the page says it
        m_window->refreshReceipt(account);
        m_window->CashAmountEdit->setText(QStringLiteral("110.00"));
        m_window->amountTenderedChanged();
        QCOMPARE(prompts.seen().size(), 0);
    }
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("not read"));
    QVERIFY2(m_window->CurBalEdit->toolTip().contains(QLatin1String("the connection to the database was lost")),
             qPrintable(m_window->CurBalEdit->toolTip()));
    QCOMPARE(m_window->OutBalEdit->text(), QString());
    QCOMPARE(m_window->ChangeEdit->text(), QString());
    {
        // Processed, the page is read first: where the driver has opened the connection again it now
        // shows the figure to check, else it still cannot; either way nothing is posted.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"));
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        const bool read = m_window->CurBalEdit->text() == QLatin1String("110.00");
        QVERIFY2(read || m_window->CurBalEdit->text() == QLatin1String("not read"),
                 qPrintable(m_window->CurBalEdit->text()));
        QCOMPARE(prompts.seen().constLast().text,
                 read ? QStringLiteral("The balance has been read again: check the amount owing and process again. "
                                       "Nothing was posted.")
                      : QStringLiteral("The balance could not be read. Nothing was posted."));
    }
    QCOMPARE(TestSql::count(admin, QStringLiteral("Receipt")), 0);

    m_window->rightsTicks = 100;
    for (int tick = 0; tick < 3 && m_window->CurBalEdit->text() != QLatin1String("110.00"); ++tick)
        m_window->checkGuiPerms();
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("110.00"));
    m_window->CashAmountEdit->setText(QStringLiteral("110.00"));
    m_window->amountTenderedChanged();
    QCOMPARE(m_window->OutBalEdit->text(), QStringLiteral("0.00"));
    {
        ScriptedPrompts prompts;
        m_window->processReceipt();
        QCOMPARE(prompts.seen().size(), 0);
    }
    QCOMPARE(rows(admin, QStringLiteral("SELECT AccountNumber, Amount*100 FROM Journal WHERE Description='R'")),
             QStringList{QStringLiteral("%1|-11000").arg(account)});
}

// A balance the database refuses to give (its journal is gone) is shown once in the database's box, the
// page says it was not read and shows no figure, and the window's timer does not ask again at every
// tick: the page is read again when it is filled again.
void TestSalesPosting::receiptPageBalanceRefused()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    QSqlDatabase admin;
    QVERIFY(signInWithAdmin(t, &admin));
    utils->setDetails(kClient);
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Journal")));
    if (TestSql::readable(t.db(), QStringLiteral("JournalBalance")))
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE JournalBalance")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("Journal"));
        m_window->refreshReceipt(kClient);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("not read"));
    QCOMPARE(m_window->CurBalEdit->toolTip(),
             QStringLiteral("The balance could not be read: the database refused to give it."));
    QCOMPARE(m_window->OutBalEdit->text(), QString());
    ScriptedPrompts quiet;
    m_window->rightsTicks = 100;
    for (int tick = 0; tick < 3; ++tick)
        m_window->checkGuiPerms();
    QCOMPARE(quiet.seen().size(), 0);
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("not read"));
}

// The cashier logs in through the keypad and rings up a table's order: two beers from the touch grid
// (department, then item, the quantity on the grid's keypad) and apples by a scale's code. "F7 Order"
// keeps it pending; taken back with Edit, a line added, "F8 Print Bill", then paid in cash with change
// and "F8 Process": one invoice under its first number holding the lines, the stock taken once, one
// sequence number, its Journal row, the receipt with its Journal row, the invoice marked paid, and
// both slips at the spooler's queue.
void TestSalesPosting::tableBillEditedAndPaid()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Personel SET Code=:c WHERE Name='SAM'"),
                 {{QStringLiteral("c"), LoginCode::hash(QStringLiteral("2468"))}}));
    // The grid lists a department's items by the department's own name.
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Inventory SET Department='BAR' WHERE Code='BEER'")));
    // Rung up by a scale's code: item 3003000 weighing 0.400 kg at 25.00 a kilogram.
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, Quantity, "
                                        "ToQuantity) VALUES ('3003000', 'Apples kg', 'Bar', 25, 20, 1)")));
    // The bill and the receipt print on the slip printer behind the spooler's raw queue; without a
    // spooler they are accepted in their preview instead.
    const QString queue = qEnvironmentVariable("TEST_CUPS_QUEUE");
    const quint16 port = quint16(qEnvironmentVariableIntValue("TEST_CUPS_SINK_PORT"));
    const bool spooler = !queue.isEmpty() && port && !qEnvironmentVariableIsEmpty("CUPS_SERVER");
    if (!spooler && !qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
        QFAIL("CUPS: TEST_CUPS_QUEUE, TEST_CUPS_SINK_PORT and CUPS_SERVER are not all set");
    for (const char* printer : {"/InvoicePrinter", "/ReceiptPrinter"}) {
        const QString group = QLatin1String(printer);
        Settings::write(group + QStringLiteral("/Mode"), QStringLiteral("slip"));
        Settings::write(group + QStringLiteral("/PrinterName"), queue);
        Settings::write(group + QStringLiteral("/Preview"), spooler ? QString() : QStringLiteral("ON"));
    }
    PrinterSink sink;
    if (spooler) {
        QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
        QVERIFY(sink.listen(port));
    }
    const auto printed = [&](int before) {
        const QByteArray slip = utils->docPrint->slipBytes;
        if (spooler) {
            QVERIFY(sink.received(before, slip.size()));
            QCOMPARE(sink.data.mid(before), slip);
        }
    };

    // The login keypad (a wrong code first, then the cashier's), the waiter keypad and the table picker.
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES ('Mia', 'MI', :c, 1)"),
                 {{QStringLiteral("c"), LoginCode::hash(QStringLiteral("1357"))}}));
    Settings::write(QStringLiteral("/Personal/VendPage/SAM"), true);
    auto* w = static_cast<CountingSales*>(m_window);
    w->permissionTimer->stop();
    w->askWaiter = true;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("9999")));
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("2468")));
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1357")));
        prompts.expectDialog(QStringLiteral("TableEntry"), [](QDialog* d) {
            auto* picker = qobject_cast<TableEntry*>(d);
            if (!picker)
                return int(QDialog::Rejected);
            picker->findChild<QPushButton*>(QStringLiteral("pushButton1"))->click(); // "New Table"
            const QList<QListWidgetItem*> found = picker->iconView1->findItems(QStringLiteral("1"), Qt::MatchExactly);
            if (found.isEmpty())
                return int(QDialog::Rejected);
            emit picker->iconView1->itemClicked(found.first());
            return picker->result();
        });
        w->logout();
        QCOMPARE(prompts.pending(), 0);
    }
    w->askWaiter = false;
    QCOMPARE(utils->user, QStringLiteral("SAM"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name FROM Login")), QStringList{QStringLiteral("SAM")});
    QCOMPARE(utils->getWaiter(), QStringLiteral("Mia"));
    const int table = 2; // the sample row "Table 1"
    QCOMPARE(utils->getAccountNumber(), table);
    QVERIFY(w->tab->isEnabled());
    const auto chooseTable = [&] {
        utils->setDetails(table);
        w->NameComboBox->clear();
        w->NameComboBox->addItem(QStringLiteral("TABLE 1"));
    };

    // The login left the grid on the department page.
    const auto gridButton = [w](const QString& text) -> QToolButton* {
        for (int id = 5; id <= 20; ++id) {
            auto* button = qobject_cast<QToolButton*>(w->buttonGroup1Ids->button(id));
            if (button && !button->isHidden() && (button->text() == text || w->touchCodes[id] == text))
                return button;
        }
        return nullptr;
    };
    QVERIFY(gridButton(QStringLiteral("BAR")));
    gridButton(QStringLiteral("BAR"))->click();
    w->buttonGroup1Ids->button(4)->click(); // the quantity keypad: 2, OK
    w->buttonGroup1Ids->button(6)->click();
    w->buttonGroup1Ids->button(16)->click();
    QVERIFY(gridButton(QStringLiteral("BEER")));
    gridButton(QStringLiteral("BEER"))->click();
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);

    w->qtyCheck = false;
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->LessEdit->setText(QStringLiteral("0"));
    w->ItemComboBox->setEditText(QStringLiteral("3003000004004"));
    w->itemReturnPressed();
    QCOMPARE(saleList(w->VendListView),
             (QStringList{"2|BEER CRATE|20.00|Inventory|BEER|0", "0.400|APPLES KG|10.00|Inventory|3003000|0"}));
    w->orderInvoice(false);
    const QStringList ordered = invoices(t.db());
    QCOMPARE(ordered.size(), 1);
    const int invoice = ordered.first().section(QLatin1Char('|'), 0, 0).toInt();
    QCOMPARE(stock(t.db(), "3003000").toDouble(), 19.6);

    m_window->editInvoice();
    QCOMPARE(m_window->reservedInvoiceNumber, invoice);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 2);
    w->ItemComboBox->setEditText(QStringLiteral("STEAK"));
    w->itemReturnPressed();
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 3);
    {
        ScriptedPrompts prompts;
        if (!spooler)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(utils->docPrint->slipBytes.contains("APPLES KG"));
    printed(0);
    QCOMPARE(invoices(t.db()), QStringList{QStringLiteral("%1|%2|C|Mia").arg(invoice).arg(table)});
    QCOMPARE(lines(t.db(), invoice).size(), 3);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Returns")), 1);
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 8.0);
    QCOMPARE(stock(t.db(), "3003000").toDouble(), 19.6);
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("I|120.00|%1|%2").arg(table).arg(invoice)});
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SequenceNo FROM SysInfo")), QStringLiteral("101"));
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SequenceNo FROM Invoice")), QStringLiteral("101"));
    QCOMPARE(m_window->reservedInvoiceNumber, -1);

    // Paid: 150.00 in cash for 120.00.
    chooseTable();
    m_window->refreshReceipt(table);
    m_window->CashAmountEdit->setText(QStringLiteral("150.00"));
    QCOMPARE(m_window->ChangeEdit->text(), QStringLiteral("30.00"));
    const int beforeReceipt = sink.data.size();
    {
        ScriptedPrompts prompts;
        if (!spooler)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), press(kProcess));
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(utils->docPrint->slipBytes.contains("RECEIPT No. "));
    printed(beforeReceipt);
    const QStringList receipts =
        rows(t.db(), QStringLiteral("SELECT MyNumber, AccountNumber, CashAmount, Tendered, ChangeDue FROM Receipt"));
    QCOMPARE(receipts.size(), 1);
    const QString receipt = receipts.first().section(QLatin1Char('|'), 0, 0);
    QCOMPARE(receipts.first().section(QLatin1Char('|'), 1, 1), QString::number(table));
    QCOMPARE(Sql::money(receipts.first().section(QLatin1Char('|'), 2, 2).toDouble()), QStringLiteral("120.00"));
    QCOMPARE(Sql::money(receipts.first().section(QLatin1Char('|'), 4, 4).toDouble()), QStringLiteral("30.00"));
    QStringList entries = journal(t.db());
    entries.sort(); // the invoice and the receipt may share a number
    QCOMPARE(entries, (QStringList{QStringLiteral("I|120.00|%1|%2").arg(table).arg(invoice),
                                   QStringLiteral("R|-120.00|%1|%2").arg(table).arg(receipt)}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='I'")), QStringList{receipt});
    // The receipt draws no sequence number and moves no stock.
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SequenceNo FROM SysInfo")), QStringLiteral("101"));
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 8.0);
    QCOMPARE(stock(t.db(), "3003000").toDouble(), 19.6);
}

// An empty sale list without a pending bill, and "&No" at the cash-sale question: nothing is written.
void TestSalesPosting::nothingToPost()
{
    BUILD(t, Backend::Sqlite);
    {
        ScriptedPrompts prompts;
        // Once: the order pass refused, so no sale pass follows it.
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Process"), QStringLiteral("There are no Items to process"));
        utils->setDetails(kClient);
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    utils->setDetails(-1);
    ringUpSale(m_window->VendListView);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Pomerac - Sales")).press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Pomerac - Sales")).press(QStringLiteral("&No"));
        m_window->processInvoice();
    }
    QCOMPARE(utils->getAccountNumber(), -1);
    QCOMPARE(invoices(t.db()), QStringList());
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 3);
    QCOMPARE(utils->mode, 0);
}

// The back office merges the chosen client into another while the sale is rung up: the posting finds
// the account gone and refuses, writing nothing, instead of leaving a bill on an account that no
// look-up or statement finds again. The sale list stays for the cashier to choose the client again.
void TestSalesPosting::clientMergedAwayMeanwhile()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    utils->setDetails(kClient);
    ringUpSale(m_window->VendListView);
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (5, 'J Smith')")));
    QVERIFY(exec(t.db(), QStringLiteral("DELETE FROM Clients WHERE AccountNumber=:a"), {{QStringLiteral("a"), kClient}}));

    const QString refused = QStringLiteral("Account 4 is no longer in the client list: it was merged or purged at "
                                           "another station meanwhile. Nothing was posted; choose the client again.");
    {
        ScriptedPrompts prompts;
        // Once: the order pass refused, so no sale pass follows it.
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Sales"), refused);
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(invoices(t.db()), QStringList());
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("InvoiceItem")), 0);
    QCOMPARE(journal(t.db()), QStringList());
    QCOMPARE(stock(t.db(), "BEER").toDouble(), 10.0);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 3);
}

// Clearing with sale lines asks first: "No" keeps everything, "Yes" empties the panes, gives up the
// account and the waiter, and greets the next customer.
void TestSalesPosting::tillResetAsksThenClears()
{
    BUILD(t, Backend::Sqlite);
    utils->setDetails(kClient);
    m_window->AccEdit->setText(QString::number(kClient));
    m_window->clientFound = true;
    ringUpSale(m_window->VendListView);
    m_window->VendListView->setCurrentItem(m_window->VendListView->topLevelItem(0));
    new QTreeWidgetItem(m_window->InvoiceListView, QStringList{QStringLiteral("101")});
    m_window->SetNameEdit->setText(QStringLiteral("JOHN SMITH"));
    const QString warning = QStringLiteral(
        "There are items in the Sales tab. Using clear they will be lost forever !\nMost likely you still need to "
        "press Order or Print Bill, If not, are you sure you wan't to clear everything ?\n\n");
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), warning).press(QStringLiteral("No"));
        m_window->clear();
    }
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 3);
    QCOMPARE(utils->getAccountNumber(), kClient);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), warning).press(QStringLiteral("Yes"));
        m_window->clear();
    }
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
    QCOMPARE(m_window->InvoiceListView->topLevelItemCount(), 0);
    QVERIFY(m_window->SetNameEdit->text().isEmpty());
    QVERIFY(m_window->AccEdit->text().isEmpty());
    QCOMPARE(utils->getAccountNumber(), -1);
    QVERIFY(!m_window->clientFound);
    QCOMPARE(utils->waiter, QString());
    QCOMPARE(static_cast<CountingSales*>(m_window)->waiterAsked, 1); // the next waiter, please
    QCOMPARE(m_window->TotalLCD->text(), QStringLiteral("0.00"));
    // The greeting goes to the pole display; with the menu bar hidden the label then asks for a waiter.
    QCOMPARE(m_window->invoicedItemLabel->text(), QStringLiteral("<center>Please select waiter</center>"));
    QCOMPARE(m_window->TabWidget2->currentWidget(), m_window->tab);
    QVERIFY(m_window->TabWidget2->isTabEnabled(1));
    // No client found: the sale page waits for one.
    QVERIFY(!m_window->tab->isEnabled());
    QVERIFY(m_window->GroupBox1->isEnabled());

    // An empty sale list clears without asking.
    m_window->clear();
}

// The administrator's till is closed; a cash-only user works on the user's cash account at once.
void TestSalesPosting::tillResetForAdminAndCashOnly()
{
    BUILD(t, Backend::Sqlite);
    utils->user = QStringLiteral("Admin");
    m_window->clear();
    QCOMPARE(static_cast<CountingSales*>(m_window)->waiterAsked, 0); // the closed till asks for nobody
    QVERIFY(!m_window->TabWidget2->isTabEnabled(0));
    QVERIFY(!m_window->TabWidget2->isTabEnabled(1));

    utils->user = QStringLiteral("SAM");
    m_window->cashOnlyLock = true;
    m_window->clear();
    QCOMPARE(utils->getAccountNumber(), 1);
    QVERIFY(m_window->clientFound);
    QVERIFY(!m_window->GroupBox1->isEnabled());
    QVERIFY(m_window->tab->isEnabled());
    QVERIFY(m_window->WaiterEdit->isEnabledTo(m_window->GroupBox1)); // the group itself stays locked
}

KELVARIN_TEST_MAIN(TestSalesPosting)
#include "tst_salesposting.moc"
