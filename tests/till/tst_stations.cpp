#include "ScriptedPrompts.h"
#include "StationProcess.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "closing/CashUpPosting.h"
#include "core/DbConnection.h"
#include "core/Money.h"
#include "core/Platform.h"
#include "core/SessionLock.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "core/WaiterAccount.h"
#include "core/ZqListItem.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QDomDocument>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <cstdio>
#include <memory>

// Several tills on one database: the same program run as separate station processes that sell at once
// (on the shared cash account, and on one table), a station killed while it edits a bill, and two
// stations editing one bill, on each of the three databases.
class TestStations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fourStationsOnTheCashAccount_data() { TestDatabase::addBackendRows(); }
    void fourStationsOnTheCashAccount();
    void twoStationsOrderForOneTable_data() { TestDatabase::addBackendRows(); }
    void twoStationsOrderForOneTable();
    void twoStationsEditOneBill_data() { TestDatabase::addBackendRows(); }
    void twoStationsEditOneBill();
    void editedBillSurvivesEveryWayOut_data() { TestDatabase::addBackendRows(); }
    void editedBillSurvivesEveryWayOut();
    void fourStationsBillOneTable_data() { TestDatabase::addBackendRows(); }
    void fourStationsBillOneTable();
    void twoTillsPayOneTable_data() { TestDatabase::addBackendRows(); }
    void twoTillsPayOneTable();
    void killedCashSaleIsFinished_data() { TestDatabase::addBackendRows(); }
    void killedCashSaleIsFinished();
    void receiptPreviewHoldsNoStation_data() { TestDatabase::addBackendRows(); }
    void receiptPreviewHoldsNoStation();
    void eachTillCollectsItsOwnCashSale_data() { TestDatabase::addBackendRows(); }
    void eachTillCollectsItsOwnCashSale();
    void cashAccountAcrossARestart_data() { TestDatabase::addBackendRows(); }
    void cashAccountAcrossARestart();
    void declinedReceiptTakeBack_data();
    void declinedReceiptTakeBack();
    void fourStationsPayOnTheCashAccount_data();
    void fourStationsPayOnTheCashAccount();
    void fourStationsPayTheirClients_data();
    void fourStationsPayTheirClients();
    void receiptDeadlockIsRetried_data();
    void receiptDeadlockIsRetried();
    void waiterPaysWhatSheOwes_data();
    void waiterPaysWhatSheOwes();
    void twoTillsOfOneWaiter_data();
    void twoTillsOfOneWaiter();
    void saleBetweenTheReceiptsReads_data();
    void saleBetweenTheReceiptsReads();
    void dayEndKeepsWhatWaitersOwe_data();
    void dayEndKeepsWhatWaitersOwe();
    void lockFilesOfAnSqliteShop_data();
    void lockFilesOfAnSqliteShop();
    void dayEndThatLostItsSession_data();
    void dayEndThatLostItsSession();
    void voidedPartPaymentIsOwedAgain_data();
    void voidedPartPaymentIsOwedAgain();
    void paidOutCreditOfAVoidedPaymentIsOwed_data() { TestDatabase::addBackendRows(); }
    void paidOutCreditOfAVoidedPaymentIsOwed();
    void voidReopensOnlyUncoveredBills_data();
    void voidReopensOnlyUncoveredBills();

private:
    // Runs one step of a waiter's day on the cash account (see waiterPaysWhatSheOwes).
    void runWaiterSteps();
    void waiterStep(const QString& step, QStringList* sales, QStringList* receipts);
    // This process's till: its business services and window, user Sam, waiter Mia; with `second`,
    // also the connection "till2" that another till in this process works on.
    bool openTill(const TestDatabase* second = nullptr);
    // Ends this process's till as a kill or a restart would, and starts it again on the same database.
    bool restartTill();

    // Another station's processed day-end, run to its end: what it said ("refused", "counted C").
    QString stationDayEnd();
    // Makes the database refuse (`on`) or again allow the marking of Journal rows counted.
    bool refuseMarking(const QSqlDatabase& db, bool on);
    // Ends this till's database session from the connection "till2" and lets the window's timer open
    // the connection again, as it does after an outage.
    void loseSessionAndReconnect();

    Sales* m_window = nullptr;
    double m_countedCash = 0; // the cash the day-ends of a test counted
    const TestDatabase* m_database = nullptr; // the test's database, for station processes
    QString m_blockedLock;                    // the SQLite lock file a folder stands in the place of
    StationProcess::Naming m_naming;          // how station processes name the database
    std::unique_ptr<QTemporaryDir> m_elsewhere; // a folder apart from the SQLite database's
};

namespace {

using TestSql::exec;
using TestSql::rows;

const QStringList kCodes = {"APPLE", "BREAD", "CHEESE", "DATES"};
constexpr double kStartStock = 1000;
constexpr int kTable = 2; // the sample row "Table 1"
constexpr int kSalesPerStation = 8;
constexpr int kFirstClient = 3000; // the client account of the "clientpay" station numbered 0

// What station `station` rings up for its sale `sale`: 1 to 3 lines, each with its own code and a
// description naming the station and the sale, so that every line shows whose it is.
// The window with the waiter keypad that follows a till reset left out.
class QuietSales : public Sales
{
public:
    using Sales::Sales;

protected:
    void guiWaiter() override {}
};

struct Planned {
    QString code;
    double quantity;
    double amount;
};
QList<Planned> plannedSale(int station, int sale)
{
    QList<Planned> lines;
    for (int k = 0; k <= (station + sale) % 3; ++k) {
        const double quantity = 1 + k;
        lines.append({kCodes.at((station + sale + k) % kCodes.size()), quantity, quantity * (2.5 + station)});
    }
    return lines;
}
QString saleTag(int station, int sale)
{
    return QStringLiteral("S%1N%2").arg(station).arg(sale);
}

void addLine(QTreeWidget* list, const Planned& p, const QString& tag)
{
    auto* item = new ZqListItem(list, list->topLevelItem(list->topLevelItemCount() - 1));
    const QStringList texts = {Sql::quantity(p.quantity), tag, QStringLiteral("0.00"), Sql::money(p.amount),
                               QStringLiteral("Inventory"), p.code, QStringLiteral("each"),
                               QStringLiteral("2024-01-15 12:10:00"), QStringLiteral("Y"), QStringLiteral("N"),
                               QString(), QStringLiteral("sp1"), QStringLiteral("SHOP"), QStringLiteral("1.00"),
                               QStringLiteral("N"), QStringLiteral("0"), QStringLiteral("0")};
    for (int c = 0; c < SaleLine::ColumnCount; ++c)
        item->setText(c, texts.at(c));
    // The figures as the till keeps them, beside their texts.
    for (const SaleLine::Column c : {SaleLine::Quantity, SaleLine::Discount, SaleLine::Amount, SaleLine::Cost})
        SaleLine::setFigure(item, c, item->text(c).toDouble(), item->text(c));
}

QString installFolder()
{
    const QString stage = qEnvironmentVariable("KELVARIN_STAGE_DIR");
    if (!stage.isEmpty() && QFile::exists(stage + QStringLiteral("/share/Kelvarin/English/InvoiceHead.html")))
        return stage;
    return QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")).absolutePath();
}

void writeSettings()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), installFolder());
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
}

bool prepare(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("UPDATE SysInfo SET SequenceNo=100, Tax1=0.14, Tax2=0, TaxMode='I', Rounding=0"))
        || !exec(db, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES ('SAM', 'S1', 'x', 1)")))
        return false;
    for (const QString& code : kCodes) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, Quantity, ToQuantity) "
                                 "VALUES (:c, :c, 'Shop', 1, :q, 1)"),
                  {{QStringLiteral("c"), code}, {QStringLiteral("q"), kStartStock}}))
            return false;
    }
    return true;
}

// The cash a day-end's tender summary ("cashup4") counted; `found` false when it lists none.
double summaryCash(const QString& summary, bool* found)
{
    QDomDocument dom;
    dom.setContent(summary);
    *found = false;
    double cash = 0;
    for (QDomElement e = dom.documentElement().firstChildElement(QStringLiteral("item")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("item"))) {
        if (e.attribute(QStringLiteral("type")) == QLatin1String("Cash")) {
            cash += utils->strNum(e.attribute(QStringLiteral("total")));
            *found = true;
        }
    }
    return cash;
}

// --- the station process -----------------------------------------------------------------------------

// A station: "--station <mode> <number> <sales>", the database in KELVARIN_STATION_* variables. Modes:
// "cash" sells on the user's cash account ("F8 Print Bill"); "table" sends orders to one table ("F7
// Order"); "tablebill" rings up and prints the bill of one table ("F8 Print Bill"), where another
// station may have printed the bill first; "edit" takes the table's bill back into the sale list, says
// "editing" and waits to be killed; "cashkill" rings up a cash sale, says "printing" when its invoice is
// on screen and waits there to be killed; "cashpay" sells on the cash account with a waiter of its own
// and takes the cash for each sale ("F8 Process"); with a waiter named in <waiter>, one that other
// stations share, it also takes whatever the page asks when another till of hers took the money first
// (the page then asks nothing, or is told the balance changed and fills again), and at the end takes
// what she still owes; "clientpay" sells on its own client account (kFirstClient + number) and takes
// the money for each sale, "clientparts" the same in two parts. Exits 0 when every sale went through without any box
// but the invoice's own print dialog (and, for "tablebill", the notes that another station printed the bill; for a
// shared waiter, the boxes her other till causes).
int stationMain(int argc, char* argv[])
{
    QTemporaryDir home;
    StationProcess::useHome(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(2);
    const int station = args.value(3).toInt();
    const int sales = args.value(4).toInt();

    QString error;
    if (!StationProcess::openDatabase(&error)) {
        std::fprintf(stderr, "station %d: %s\n", station, qPrintable(error));
        return 2;
    }
    writeSettings();
    // The scratch table's one-second waits, shortened; a till that waits long is asked and waits on.
    Platform::setSleeper([](int seconds) { QThread::msleep(ulong(seconds) * 50); });

    QStringList failures;
    const bool shared = mode == QLatin1String("cashpay") && !args.value(5).isEmpty();
    bool stale = false; // a shared waiter's receipt found the balance changed since its page was filled
    Prompt::setHandler([&](const Prompt::Request& r) {
        Prompt::Answer a;
        if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
            if (mode == QLatin1String("cashkill")) {
                std::printf("printing\n");
                std::fflush(stdout);
                QThread::sleep(60);
            }
            r.dialog->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
            a.button = r.dialog->result();
            return a;
        }
        if (r.text.contains(QLatin1String("waiting quite a long time"))) {
            a.button = 1; // Wait
            return a;
        }
        // Another till of a shared waiter took her money first, or posted a sale since the page was
        // filled (the page asked nothing, and now something is owed): the page is filled again.
        if (shared && (r.text.contains(QLatin1String("Nothing is owing and nothing was tendered")) ||
                       r.text.contains(QLatin1String("The balance shown is no longer owed")) ||
                       r.text.contains(QLatin1String("The amount tendered for this receipt is zero")))) {
            stale = stale || !r.text.contains(QLatin1String("Nothing is owing"));
            a.button = r.defaultButton;
            return a;
        }
        // The table's bill was printed by another station first: its lines were on that bill.
        if (mode == QLatin1String("tablebill")
            && (r.text.contains(QLatin1String("There are no Items to process"))
                || r.text.contains(QLatin1String("posted at another station meanwhile")))) {
            a.button = r.defaultButton;
            return a;
        }
        failures << describePrompt(r);
        a.button = r.escapeButton;
        return a;
    });

    utils = new Utility;
    if (!utils->initClass(false))
        return 3;
    utils->locale = QLocale(QLocale::English, QLocale::UnitedStates);
    utils->user = QStringLiteral("Sam");
    utils->setWaiter(QStringLiteral("Mia"));
    auto* window = new QuietSales(nullptr, "sales");
    // Says what went wrong, closes the till and gives the station's exit status.
    const auto endStation = [&]() {
        for (const QString& f : std::as_const(failures))
            std::fprintf(stderr, "station %d: %s\n", station, qPrintable(f));
        delete window;
        delete utils;
        utils = nullptr;
        return failures.isEmpty() ? 0 : 1;
    };

    if (mode == QLatin1String("declined")) {
        // Waiter args[5] rings up 5.00 on the cash account and takes it ("F8 Process"); with the
        // receipt's print on screen (posted, not printed) it says "printing" and waits for a line, then
        // declines the print. It says how the take-back went: "takenback", or "stands" when the till
        // said the receipt can no longer be taken back.
        const QString own = args.value(5);
        Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
        Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
        QTemporaryDir out;
        Settings::write(QStringLiteral("/ReceiptPrinter/OutputFolder"), out.path());
        int dialogs = 0;
        QString said = QStringLiteral("takenback");
        Prompt::setHandler([&](const Prompt::Request& r) {
            Prompt::Answer a;
            if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
                if (++dialogs == 1) {
                    r.dialog->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
                    a.button = r.dialog->result();
                    return a;
                }
                std::printf("printing\n");
                std::fflush(stdout);
                char line[32];
                if (!std::fgets(line, sizeof line, stdin))
                    failures << QStringLiteral("no word to decline");
                a.button = QDialog::Rejected;
                return a;
            }
            if (r.text.contains(QLatin1String("can no longer be taken back"))) {
                said = QStringLiteral("stands");
                a.button = r.defaultButton;
                return a;
            }
            failures << describePrompt(r);
            a.button = r.escapeButton;
            return a;
        });
        utils->setWaiter(own);
        utils->setDetails(1);
        addLine(window->VendListView, {QStringLiteral("APPLE"), 1, 5}, QStringLiteral("DECLINED"));
        window->processInvoice();
        utils->setWaiter(own);
        utils->setDetails(1);
        window->refreshReceipt(1);
        window->CashAmountEdit->setText(window->CurBalEdit->text());
        window->amountTenderedChanged();
        window->processReceipt();
        if (dialogs != 2)
            failures << QStringLiteral("%1 print dialogs").arg(dialogs);
        std::printf("%s\n", qPrintable(said));
        return endStation();
    }

    if (mode == QLatin1String("dayend") || mode == QLatin1String("dayendstop")) {
        // A processed day-end at this station, each document closed. It says "refused" when told that
        // a day-end is under way elsewhere, otherwise "counted C" with the cash its tender summary
        // counted. "dayendstop" says "documents" with its first document on screen and waits there to
        // be killed.
        QString said;
        int documents = 0;
        Prompt::setHandler([&](const Prompt::Request& r) {
            Prompt::Answer a;
            if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
                if (mode == QLatin1String("dayendstop")) {
                    std::printf("documents\n");
                    std::fflush(stdout);
                    QThread::sleep(60);
                }
                if (++documents == 4) {
                    bool found = false;
                    said = QStringLiteral("counted ") +
                           utils->numStr(summaryCash(utils->docPrint->document.toString(), &found), 2);
                }
                a.button = QDialog::Rejected;
                return a;
            }
            if (r.text.contains(QLatin1String("Please select the mode for cash up"))
                || r.text.contains(QLatin1String("There are pending orders"))) {
                a.button = 0; // "&Print/Process", "&Yes"
                return a;
            }
            if (r.text.contains(QLatin1String("under way at another station or window"))) {
                said = QStringLiteral("refused");
                a.button = r.defaultButton;
                return a;
            }
            failures << describePrompt(r);
            a.button = r.escapeButton;
            return a;
        });
        utils->cashUp();
        std::printf("%s\n", qPrintable(said));
        return endStation();
    }

    if (mode == QLatin1String("edit")) {
        utils->setDetails(kTable);
        window->editInvoice();
        std::printf("editing %d\n", window->VendListView->topLevelItemCount());
        std::fflush(stdout);
        QThread::sleep(60);
        return 0;
    }

    const bool onTable = mode == QLatin1String("table") || mode == QLatin1String("tablebill");
    const bool inParts = mode == QLatin1String("clientparts");
    const bool onClient = mode == QLatin1String("clientpay") || inParts;
    const bool pays = mode == QLatin1String("cashpay") || onClient;
    if (pays)
        Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    const int account = onTable ? kTable : onClient ? kFirstClient + station : 1;
    const QString waiter = !pays ? QStringLiteral("Mia") : shared ? args.value(5) : QStringLiteral("W%1").arg(station);
    // "F8 Process" of the page filled again, tendering `percent` of what it asks (rounded down to the
    // cent); a shared waiter's page found stale is filled and processed again, a bounded number of
    // times. Returns what the page asked.
    const auto pay = [&](int percent) {
        QString asked;
        for (int attempt = 0; attempt < 20; ++attempt) {
            utils->setWaiter(waiter);
            utils->setDetails(account);
            window->refreshReceipt(account);
            asked = window->CurBalEdit->text();
            const qint64 owed = Money::cents(TypedNumber::read(asked, TypedNumber::Kind::Money, {}, true).value);
            window->CashAmountEdit->setText(
                percent == 100 ? asked
                               : TypedNumber::write(double(owed * percent / 100) / 100, TypedNumber::Kind::Money));
            window->amountTenderedChanged();
            stale = false;
            utils->setDetails(account);
            window->processReceipt();
            if (!stale)
                break;
        }
        return asked;
    };
    for (int sale = 0; sale < sales; ++sale) {
        // A table's printed bill clears the till and its waiter; the next order names the waiter again.
        utils->setWaiter(waiter);
        utils->setDetails(account);
        for (const Planned& p : plannedSale(station, sale))
            addLine(window->VendListView, p, saleTag(station, sale));
        if (mode == QLatin1String("table"))
            window->orderInvoice(false);
        else
            window->processInvoice();
        if (window->VendListView->topLevelItemCount() != 0) {
            failures << QStringLiteral("sale %1 stayed in the sale list").arg(sale);
            window->VendListView->clear();
        }
        if (inParts)
            pay(30);
        if (pays)
            pay(100);
    }
    // What a shared waiter still owes when her other till sold after this one last paid.
    for (int sweep = 0; shared && sweep < 20 && pay(100) != TypedNumber::write(0, TypedNumber::Kind::Money); ++sweep) {
    }
    return endStation();
}

QProcess* startStation(const TestDatabase& t, const QString& mode, int station, int sales,
                       const QString& waiter = QString(), const StationProcess::Naming& naming = {})
{
    return StationProcess::start(t, {mode, QString::number(station), QString::number(sales), waiter}, naming);
}

// Runs `count` stations in `mode` at once, numbered from `first`, the sth with the waiter `waiters[s]`
// when given; true when all of them ended well (their complaints in `log`). A station that has not
// ended after 90 s (1 s a sale for a long run) is killed.
bool runStations(const TestDatabase& t, const QString& mode, int count, QString* log, int sales = kSalesPerStation,
                 const QStringList& waiters = {}, int first = 0)
{
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int s = 0; s < count; ++s)
        stations.emplace_back(startStation(t, mode, first + s, sales, waiters.value(s)));
    bool ok = true;
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qMax<qint64>(90000, qint64(sales) * count * 1000);
    for (auto& process : stations) {
        const bool finished = process->waitForFinished(int(qMax<qint64>(1000, limit - clock.elapsed())));
        if (!finished) {
            *log += QStringLiteral("a station hung\n");
            process->kill();
            process->waitForFinished();
        }
        *log += QString::fromLocal8Bit(process->readAllStandardError());
        ok = ok && finished && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
    return ok;
}

// Lines of the database: invoice|description|code|quantity|price.
QStringList allLines(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT InvoiceNumber, Description, Code, Quantity, Price FROM InvoiceItem "
                                   "ORDER BY InvoiceNumber, MyNumber"));
}

double stockOf(const QSqlDatabase& db, const QString& code)
{
    return rows(db, QStringLiteral("SELECT Quantity FROM Inventory WHERE Code=:c"), {{QStringLiteral("c"), code}})
        .value(0)
        .toDouble();
}

} // namespace

bool TestStations::openTill(const TestDatabase* second)
{
    QString error;
    if (second && !second->openAnother(QStringLiteral("till2"), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->user = QStringLiteral("Sam");
    utils->setWaiter(QStringLiteral("Mia"));
    m_window = new QuietSales(nullptr, "sales");
    return true;
}

QString TestStations::stationDayEnd()
{
    std::unique_ptr<QProcess> station(startStation(*m_database, QStringLiteral("dayend"), 0, 0, QString(), m_naming));
    if (!station->waitForFinished(120000) || station->exitCode() != 0) {
        qWarning("%s", station->readAllStandardError().constData());
        return QStringLiteral("failed");
    }
    return QString::fromLocal8Bit(station->readAllStandardOutput()).trimmed();
}

bool TestStations::refuseMarking(const QSqlDatabase& db, bool on)
{
    switch (m_database->family()) {
    case DbFamily::MySql:
        return on ? TestSql::ddl(db, QStringLiteral("CREATE TRIGGER refuse_marking BEFORE UPDATE ON Journal FOR EACH ROW "
                                            "BEGIN IF NEW.Status='P' THEN SIGNAL SQLSTATE '45000' SET "
                                            "MESSAGE_TEXT='marking refused'; END IF; END"))
                  : TestSql::ddl(db, QStringLiteral("DROP TRIGGER refuse_marking"));
    case DbFamily::PostgreSql:
        return on ? TestSql::ddl(db, QStringLiteral("CREATE FUNCTION refuse_marking() RETURNS trigger LANGUAGE plpgsql AS "
                                            "$$BEGIN IF NEW.Status='P' THEN RAISE EXCEPTION 'marking refused'; "
                                            "END IF; RETURN NEW; END$$"))
                        && TestSql::ddl(db, QStringLiteral("CREATE TRIGGER refuse_marking BEFORE UPDATE ON Journal FOR EACH "
                                                   "ROW EXECUTE FUNCTION refuse_marking()"))
                  : TestSql::ddl(db, QStringLiteral("DROP TRIGGER refuse_marking ON Journal"))
                        && TestSql::ddl(db, QStringLiteral("DROP FUNCTION refuse_marking()"));
    default:
        return on ? TestSql::ddl(db, QStringLiteral("CREATE TRIGGER refuse_marking BEFORE UPDATE OF Status ON Journal WHEN "
                                            "NEW.Status='P' BEGIN SELECT RAISE(ABORT, 'marking refused'); END"))
                  : TestSql::ddl(db, QStringLiteral("DROP TRIGGER refuse_marking"));
    }
}

void TestStations::loseSessionAndReconnect()
{
    // The timer checks the user's session: hers is this station's.
    QVERIFY(exec(utils->db(), QStringLiteral("DELETE FROM Login WHERE Name=:name"), {{QStringLiteral("name"), utils->user}}));
    QVERIFY(exec(utils->db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES (:name, :host)"),
                 {{QStringLiteral("name"), utils->user}, {QStringLiteral("host"), utils->host}}));
    QList<int> exits;
    const auto exitHandler = Platform::setExitHandler([&exits](int code) { exits << code; });
    const auto restore = qScopeGuard([&exitHandler] { Platform::setExitHandler(exitHandler); });
    QVERIFY(TestSql::endSession(utils->db(), QSqlDatabase::database(QStringLiteral("till2"))));
    QVERIFY(!DbConnection::answers(utils->db()));
    m_window->rightsTicks = 100;
    for (int tick = 0; tick < 3 && !DbConnection::answers(utils->db()); ++tick)
        m_window->checkGuiPerms();
    QVERIFY(DbConnection::answers(utils->db()));
    QCOMPARE(exits, QList<int>());
}

void TestStations::init()
{
    writeSettings();
}

void TestStations::cleanup()
{
    m_blockedLock.clear();
    m_naming = {};
    m_elsewhere.reset();
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Teardown::closeSettings();
}

// Four stations sell on the shared cash account at once. Every sale is one closed invoice that holds
// exactly its own lines, with one Journal row equal to their sum and one sequence number of an unbroken
// run; the stock falls by what was sold; no station met a box.
void TestStations::fourStationsOnTheCashAccount()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    constexpr int kStations = 4;
    QString log;
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(runStations(t, QStringLiteral("cash"), kStations, &log), qPrintable(log));
    qWarning("%d sales in %lld ms", kStations * kSalesPerStation, timer.elapsed());

    QHash<int, QString> owner; // invoice -> sale tag
    QHash<int, int> lineCount;
    QHash<int, double> lineSum;
    for (const QString& line : allLines(t.db())) {
        const QStringList f = line.split(QLatin1Char('|'));
        const int invoice = f.at(0).toInt();
        if (owner.contains(invoice))
            QVERIFY2(owner.value(invoice) == f.at(1), qPrintable(QStringLiteral("invoice %1 mixes %2 and %3")
                                                                      .arg(invoice)
                                                                      .arg(owner.value(invoice), f.at(1))));
        owner.insert(invoice, f.at(1));
        ++lineCount[invoice];
        lineSum[invoice] += f.at(4).toDouble();
    }
    QCOMPARE(owner.size(), kStations * kSalesPerStation);
    QHash<QString, double> sold;
    for (int s = 0; s < kStations; ++s) {
        for (int n = 0; n < kSalesPerStation; ++n) {
            const QList<Planned> planned = plannedSale(s, n);
            const int invoice = owner.key(saleTag(s, n), -1);
            QVERIFY2(invoice > 0, qPrintable(saleTag(s, n)));
            QCOMPARE(lineCount.value(invoice), int(planned.size()));
            for (const Planned& p : planned)
                sold[p.code] += p.quantity;
        }
    }

    const QStringList journal = rows(t.db(), QStringLiteral("SELECT MyNumber, Amount FROM Journal WHERE Description='I' "
                                                            "ORDER BY MyNumber"));
    QCOMPARE(journal.size(), owner.size());
    for (const QString& row : journal) {
        const int invoice = row.section(QLatin1Char('|'), 0, 0).toInt();
        QVERIFY2(qAbs(row.section(QLatin1Char('|'), 1).toDouble() - lineSum.value(invoice)) < 0.005, qPrintable(row));
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE Status<>'C' OR AccountNumber<>1")),
             QStringList{"0"});
    for (const QString& code : kCodes)
        QCOMPARE(stockOf(t.db(), code), kStartStock - sold.value(code));

    // Sequence numbers 101 onwards, one per invoice, none skipped.
    const QStringList sequences = rows(t.db(), QStringLiteral("SELECT SequenceNo FROM Invoice ORDER BY SequenceNo"));
    QStringList expected;
    for (int i = 0; i < owner.size(); ++i)
        expected << QString::number(101 + i);
    QCOMPARE(sequences, expected);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT SequenceNo FROM SysInfo")),
             QStringList{QString::number(100 + owner.size())});
}

// Two stations send orders to one table at once: the table keeps one pending bill holding every line.
void TestStations::twoStationsOrderForOneTable()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QString log;
    QVERIFY2(runStations(t, QStringLiteral("table"), 2, &log), qPrintable(log));

    const QStringList bills = rows(t.db(), QStringLiteral("SELECT MyNumber, Status FROM Invoice WHERE AccountNumber=:a"),
                                   {{QStringLiteral("a"), kTable}});
    QCOMPARE(bills.size(), 1);
    QCOMPARE(bills.first().section(QLatin1Char('|'), 1), QStringLiteral("P"));
    int expectedLines = 0;
    QHash<QString, double> sold;
    for (int s = 0; s < 2; ++s) {
        for (int n = 0; n < kSalesPerStation; ++n) {
            for (const Planned& p : plannedSale(s, n)) {
                ++expectedLines;
                sold[p.code] += p.quantity;
            }
        }
    }
    QCOMPARE(allLines(t.db()).size(), expectedLines);
    for (const QString& code : kCodes)
        QCOMPARE(stockOf(t.db(), code), kStartStock - sold.value(code));
}

// Two stations take the same bill back; the first posts its edit, the second's is refused with the
// bill as the first left it and the stock given back once.
void TestStations::twoStationsEditOneBill()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QVERIFY(openTill(&t));
    auto other = std::make_unique<QuietSales>(nullptr, "sales2");

    // The table's bill: 2 apples.
    utils->setDetails(kTable);
    addLine(m_window->VendListView, {QStringLiteral("APPLE"), 2, 5}, QStringLiteral("FIRST"));
    m_window->orderInvoice(false);
    QCOMPARE(stockOf(t.db(), QStringLiteral("APPLE")), kStartStock - 2);

    m_window->editInvoice();
    utils->connectionName = QStringLiteral("till2");
    other->editInvoice();
    utils->connectionName.clear();
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 1);
    QCOMPARE(other->VendListView->topLevelItemCount(), 1);

    // This station adds bread and posts the order: the bill holds apples and bread.
    addLine(m_window->VendListView, {QStringLiteral("BREAD"), 1, 3}, QStringLiteral("ADDED"));
    m_window->orderInvoice(false);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Code, Quantity FROM InvoiceItem ORDER BY Code")),
             (QStringList{"APPLE|2", "BREAD|1"}));

    // The other station's edit is refused: its list stays, the bill and the stock as they are.
    utils->connectionName = QStringLiteral("till2");
    addLine(other->VendListView, {QStringLiteral("CHEESE"), 4, 8}, QStringLiteral("LATE"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Edit")).textContains(QStringLiteral("another station"));
        other->orderInvoice(false);
        QCOMPARE(prompts.pending(), 0);
    }
    // "F8 Print Bill" (an order pass, then the sale) says so once.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Edit")).textContains(QStringLiteral("another station"));
        other->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    utils->connectionName.clear();
    QCOMPARE(other->VendListView->topLevelItemCount(), 2);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Code, Quantity FROM InvoiceItem ORDER BY Code")),
             (QStringList{"APPLE|2", "BREAD|1"}));
    QCOMPARE(stockOf(t.db(), QStringLiteral("APPLE")), kStartStock - 2);
    QCOMPARE(stockOf(t.db(), QStringLiteral("BREAD")), kStartStock - 1);
    QCOMPARE(stockOf(t.db(), QStringLiteral("CHEESE")), kStartStock);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Invoice")), 1);
}

// A bill taken back with Edit stays as it was when the edit ends any way but a posting: a transfer
// cancelled in the table picker, F5 Clear All, and a station process killed while it edits.
void TestStations::editedBillSurvivesEveryWayOut()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QVERIFY(openTill());
    utils->setDetails(kTable);
    addLine(m_window->VendListView, {QStringLiteral("APPLE"), 2, 5}, QStringLiteral("FIRST"));
    addLine(m_window->VendListView, {QStringLiteral("BREAD"), 1, 3}, QStringLiteral("FIRST"));
    m_window->orderInvoice(false);
    const auto state = [&] {
        return rows(t.db(), QStringLiteral("SELECT MyNumber, AccountNumber, Status FROM Invoice"))
               + allLines(t.db()) + QStringList{Sql::quantity(stockOf(t.db(), QStringLiteral("APPLE")))};
    };
    const QStringList before = state();
    QCOMPARE(before.size(), 4);

    // A transfer to another table cancelled in the table picker: the till is cleared, the bill stays.
    m_window->editInvoice();
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 2);
    Settings::write(QStringLiteral("/Personal/VendPage/Sam"), true);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), [](QDialog*) { return int(QDialog::Rejected); });
        m_window->transferTable();
        QCOMPARE(prompts.pending(), 0);
    }
    Settings::write(QStringLiteral("/Personal/VendPage/Sam"), false);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
    QCOMPARE(m_window->reservedInvoiceNumber, -1);
    QCOMPARE(state(), before);

    // F5: the lines are given up, the bill stays.
    utils->setDetails(kTable);
    m_window->editInvoice();
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 2);
    m_window->F5clearAll();
    QCOMPARE(m_window->reservedInvoiceNumber, -1);
    QCOMPARE(state(), before);

    // Taken back again and posted with nothing changed: still the same bill, the stock once.
    utils->setDetails(kTable);
    m_window->editInvoice();
    m_window->orderInvoice(false);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, AccountNumber, Status FROM Invoice")), before.mid(0, 1));
    QCOMPARE(stockOf(t.db(), QStringLiteral("APPLE")), kStartStock - 2);

    // A station killed while it holds the bill in its sale list.
    const QStringList held = state();
    std::unique_ptr<QProcess> station(startStation(t, QStringLiteral("edit"), 9, 0));
    QVERIFY(station->waitForReadyRead(30000));
    QCOMPARE(QString::fromLatin1(station->readLine()).trimmed(), QStringLiteral("editing 2"));
    station->kill();
    QVERIFY(station->waitForFinished(10000));
    QCOMPARE(state(), held);
}

// Four stations ring up and print the bill of one table at once ("F8 Print Bill"), so that a bill is
// often printed by two stations, or takes lines while another prints it. Every closed invoice has one
// Journal row "I", equal to its lines: a bill is charged once and takes no line after its close. Every
// line rung up is on a bill, none is left pending, and the stock falls by what was rung up.
void TestStations::fourStationsBillOneTable()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    constexpr int kStations = 4;
    constexpr int kSales = 20;
    QString log;
    QVERIFY2(runStations(t, QStringLiteral("tablebill"), kStations, &log, kSales), qPrintable(log));

    QHash<int, double> lineSum;
    QHash<QString, int> linesOfSale;
    for (const QString& line : allLines(t.db())) {
        const QStringList f = line.split(QLatin1Char('|'));
        lineSum[f.at(0).toInt()] += f.at(4).toDouble();
        ++linesOfSale[f.at(1)];
    }
    QHash<QString, double> sold;
    for (int s = 0; s < kStations; ++s) {
        for (int n = 0; n < kSales; ++n) {
            const QList<Planned> planned = plannedSale(s, n);
            QCOMPARE(linesOfSale.value(saleTag(s, n)), int(planned.size()));
            for (const Planned& p : planned)
                sold[p.code] += p.quantity;
        }
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE Status<>'C' OR AccountNumber<>:a"),
                  {{QStringLiteral("a"), kTable}}),
             QStringList{"0"});
    QHash<int, double> charged;
    const QStringList journal =
        rows(t.db(), QStringLiteral("SELECT MyNumber, Amount FROM Journal WHERE Description='I'"));
    for (const QString& row : journal) {
        const int invoice = row.section(QLatin1Char('|'), 0, 0).toInt();
        QVERIFY2(!charged.contains(invoice), qPrintable(QStringLiteral("invoice %1 charged twice").arg(invoice)));
        charged.insert(invoice, row.section(QLatin1Char('|'), 1).toDouble());
    }
    const QStringList invoices = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Invoice"));
    QCOMPARE(charged.size(), int(invoices.size()));
    for (const QString& number : invoices) {
        const int invoice = number.toInt();
        QVERIFY2(qAbs(charged.value(invoice) - lineSum.value(invoice)) < 0.005,
                 qPrintable(QStringLiteral("invoice %1 charged %2 for lines of %3")
                                .arg(invoice)
                                .arg(charged.value(invoice))
                                .arg(lineSum.value(invoice))));
    }
    for (const QString& code : kCodes)
        QCOMPARE(stockOf(t.db(), code), kStartStock - sold.value(code));
}

namespace {

// Receipts are printed, after a preview, into `folder`.
void printReceiptsWithPreview(const QString& folder)
{
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/ReceiptPrinter/OutputFolder"), folder);
}

// A table's printed bill of 120.00, unpaid.
bool tableOwes120(const QSqlDatabase& db)
{
    return exec(db, QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Waiter) "
                                   "VALUES (50, '2024-01-15', :a, 'C', 'Mia')"),
                {{QStringLiteral("a"), kTable}})
           && exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                      "VALUES (:a, 'I', '2024-01-15', 120, 50)"),
                   {{QStringLiteral("a"), kTable}});
}

// The till's receipt page on `account`, with `cash` tendered.
void tender(Sales* w, int account, const QString& cash)
{
    utils->setDetails(account);
    w->refreshReceipt(account);
    w->CashAmountEdit->setText(cash);
    w->amountTenderedChanged();
}

double balanceOf(const QSqlDatabase& db, int account)
{
    return rows(db, QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=:a"),
                {{QStringLiteral("a"), account}})
        .value(0)
        .toDouble();
}

// `waiter` rings up `p` on the shared cash account and prints its invoice ("F8 Print Bill"), or with
// `refund` posts it as a refund.
void sellCash(Sales* w, const Planned& p, const QString& waiter, bool refund = false)
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
        return d->result();
    });
    utils->setWaiter(waiter);
    utils->setDetails(1);
    addLine(w->VendListView, p, QStringLiteral("OWN"));
    if (refund)
        w->refundInvoice();
    else
        w->processInvoice();
    QCOMPARE(prompts.pending(), 0);
}

// The receipt page of `waiter` on the cash account in a till, with `cash` tendered, then "F8 Process".
void collectCash(Sales* w, const QString& waiter, const QString& cash)
{
    utils->setWaiter(waiter);
    tender(w, 1, cash);
    w->processReceipt();
}

} // namespace

// Two tills take payment for one table: one pays it, then the other, whose page was filled before the
// first paid (left open, or paid within the same second), is told that the amount is no longer owed and
// posts nothing. Then a till with a partial payment on the page while another pays in full. The table
// is paid once and never ends in credit; a void of the receipt gives back what that receipt paid.
void TestStations::twoTillsPayOneTable()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(tableOwes120(t.db()));
    QVERIFY(openTill(&t));
    auto other = std::make_unique<QuietSales>(nullptr, "sales2");

    tender(m_window, kTable, QStringLiteral("120.00"));
    utils->connectionName = QStringLiteral("till2");
    tender(other.get(), kTable, QStringLiteral("120.00"));
    other->processReceipt();
    utils->connectionName.clear();
    const QStringList paid = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt"));
    QCOMPARE(paid.size(), 1);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='I'")), paid);

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("no longer owed"));
        utils->setDetails(kTable);
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")), paid);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")), QStringList{"1"});
    QVERIFY(qAbs(balanceOf(t.db(), kTable)) < 0.005);
    // The page shows what is owed now: nothing.
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("0.00"));

    // A second bill; this till means to pay 50 of it while the other pays it all.
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                        "VALUES (:a, 'I', '2024-01-15', 80, 51)"),
                 {{QStringLiteral("a"), kTable}}));
    tender(m_window, kTable, QStringLiteral("50.00"));
    utils->connectionName = QStringLiteral("till2");
    tender(other.get(), kTable, QStringLiteral("80.00"));
    other->processReceipt();
    utils->connectionName.clear();
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("no longer owed"));
        utils->setDetails(kTable);
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"2"});
    QVERIFY(qAbs(balanceOf(t.db(), kTable)) < 0.005);

    // Voiding the first receipt makes unpaid only the bill it paid.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Receipt")).answer(QStringLiteral("wrong till"));
        utils->voidReceipt(paid.first().toInt());
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='I' AND CrossRef=0")),
             QStringList{"50"});
}

// A till killed while the invoice of a cash sale is on screen leaves the sale's bill pending on the
// cash account. When the waiter comes back (another start of the program) the till shows the bill at
// once, Edit brings it into the sale list and "F8 Print Bill" finishes it: one invoice, charged once,
// the stock taken once.
void TestStations::killedCashSaleIsFinished()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    std::unique_ptr<QProcess> station(startStation(t, QStringLiteral("cashkill"), 5, 1));
    QVERIFY(station->waitForReadyRead(60000));
    QCOMPARE(QString::fromLatin1(station->readLine()).trimmed(), QStringLiteral("printing"));
    station->kill();
    QVERIFY(station->waitForFinished(10000));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT AccountNumber, Status FROM Invoice")), QStringList{"1|P"});

    QVERIFY(openTill());
    utils->setDetails(1);
    m_window->checkPending();
    QVERIFY(!m_window->EditPushButton->isHidden());
    m_window->editInvoice();
    const QList<Planned> planned = plannedSale(5, 0);
    QCOMPARE(m_window->VendListView->topLevelItemCount(), int(planned.size()));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
            return d->result();
        });
        m_window->processInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(m_window->VendListView->topLevelItemCount(), 0);
    const QStringList invoices = rows(t.db(), QStringLiteral("SELECT MyNumber, Status FROM Invoice"));
    QCOMPARE(invoices.size(), 1);
    QCOMPARE(invoices.first().section(QLatin1Char('|'), 1), QStringLiteral("C"));
    double sum = 0;
    QHash<QString, double> sold;
    for (const Planned& p : planned) {
        sum += p.amount;
        sold[p.code] += p.quantity;
    }
    const QStringList journal =
        rows(t.db(), QStringLiteral("SELECT MyNumber, Amount FROM Journal WHERE Description='I'"));
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal.first().section(QLatin1Char('|'), 0, 0), invoices.first().section(QLatin1Char('|'), 0, 0));
    QVERIFY(qAbs(journal.first().section(QLatin1Char('|'), 1).toDouble() - sum) < 0.005);
    for (const QString& code : kCodes)
        QCOMPARE(stockOf(t.db(), code), kStartStock - sold.value(code));
}

// A receipt's preview left on screen at one till holds no other station: a station process sells on
// the cash account meanwhile, without waiting or a box, and the receipt is posted once when printed.
void TestStations::receiptPreviewHoldsNoStation()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QTemporaryDir printed;
    printReceiptsWithPreview(printed.path());
    QVERIFY(tableOwes120(t.db()));
    QVERIFY(openTill());
    tender(m_window, kTable, QStringLiteral("150.00"));

    QString log;
    bool sold = false;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            sold = runStations(t, QStringLiteral("cash"), 1, &log, 2);
            d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
            return d->result();
        });
        utils->setDetails(kTable);
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY2(sold, qPrintable(log));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE AccountNumber=1 AND Status='C'")),
             QStringList{"2"});
    const QStringList receipts = rows(t.db(), QStringLiteral("SELECT MyNumber, AccountNumber FROM Receipt"));
    QCOMPARE(receipts.size(), 1);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, Amount FROM Journal WHERE Description='R'")),
             QStringList{receipts.first().section(QLatin1Char('|'), 0, 0) + QStringLiteral("|-120")});
    QVERIFY(qAbs(balanceOf(t.db(), kTable)) < 0.005);
}

// Two tills sell on the shared cash account, one after the other before either is paid: each till's
// receipt page collects its own sale, never the other's.
void TestStations::eachTillCollectsItsOwnCashSale()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QVERIFY(openTill(&t));
    auto other = std::make_unique<QuietSales>(nullptr, "sales2");
    const auto sell = [](Sales* w, const Planned& p, const QString& waiter) { sellCash(w, p, waiter); };

    sell(m_window, {QStringLiteral("APPLE"), 2, 5}, QStringLiteral("Mia"));
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("5.00"));
    utils->connectionName = QStringLiteral("till2");
    sell(other.get(), {QStringLiteral("BREAD"), 1, 7}, QStringLiteral("Ben"));
    QCOMPARE(other->CurBalEdit->text(), QStringLiteral("7.00"));
    QCOMPARE(other->PayListView->topLevelItemCount(), 1);
    utils->connectionName.clear();

    utils->setWaiter(QStringLiteral("Mia"));
    utils->setDetails(1);
    m_window->refreshReceipt(1);
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("5.00"));
    QCOMPARE(m_window->PayListView->topLevelItemCount(), 1);
}

bool TestStations::restartTill()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    return openTill();
}

// What a waiter collects on the shared cash account is read from the database: a till restarted (a
// new window on the same database) collects the sale its waiter left unpaid, a part payment is set
// against it, also across another restart, and a cash refund reaches the receipt page as money to
// hand back, with its receipt.
void TestStations::cashAccountAcrossARestart()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(openTill());
    sellCash(m_window, {QStringLiteral("APPLE"), 2, 5}, QStringLiteral("Mia"));
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("5.00"));
    const QString invoice = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Invoice")).value(0);

    // Restarted, the waiter pays 3.00 of it; the page then asks for 2.00, and after another restart too.
    QVERIFY(restartTill());
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, 1, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("5.00"));
    QCOMPARE(m_window->PayListView->topLevelItemCount(), 1);
    QCOMPARE(m_window->PayListView->topLevelItem(0)->text(0), invoice);
    collectCash(m_window, QStringLiteral("Mia"), QStringLiteral("3.00"));
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("2.00"));
    QVERIFY(restartTill());
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, 1, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("2.00"));
    // Another waiter has nothing to collect there.
    utils->setWaiter(QStringLiteral("Ben"));
    tender(m_window, 1, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("0.00"));

    collectCash(m_window, QStringLiteral("Mia"), QStringLiteral("2.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Amount FROM Journal WHERE Description='R' ORDER BY MyNumber"))
                 .replaceInStrings(QRegularExpression(QStringLiteral("\\.?0+$")), QString()),
             (QStringList{"-3", "-2"}));
    const QStringList receipts = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber"));
    QCOMPARE(receipts.size(), 2);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='I'")),
             QStringList{receipts.last()});
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, 1, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("0.00"));

    // A refund of 2.50 in cash: the page hands it back, and "F8 Process" gives it its receipt.
    sellCash(m_window, {QStringLiteral("BREAD"), 1, 2.5}, QStringLiteral("Mia"), true);
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("-2.50"));
    QCOMPARE(m_window->CashAmountEdit->text(), QStringLiteral("-2.50"));
    QVERIFY(restartTill());
    utils->setWaiter(QStringLiteral("Mia"));
    utils->setDetails(1);
    m_window->refreshReceipt(1);
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("-2.50"));
    QCOMPARE(m_window->CashAmountEdit->text(), QStringLiteral("-2.50"));
    m_window->processReceipt();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT CashAmount FROM Receipt ORDER BY MyNumber DESC")).value(0).toDouble(),
             -2.5);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Amount FROM Journal WHERE Description='R' ORDER BY MyNumber DESC"))
                 .value(0)
                 .toDouble(),
             2.5);
    tender(m_window, 1, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("0.00"));
    QVERIFY(qAbs(balanceOf(t.db(), 1)) < 0.005);

    // Its receipt voided, the refund is to be handed back again.
    const QString refundReceipt = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber DESC")).value(0);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Receipt")).answer(QStringLiteral("Paid out twice"));
        utils->voidReceipt(refundReceipt.toInt());
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='RF'")), QStringList{"0"});
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, 1, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("-2.50"));
}

void TestStations::declinedReceiptTakeBack_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("cash");
    // What stays: the receipts (their cash), the account's balance, and the box the till shows.
    QTest::addColumn<QStringList>("receiptsLeft");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("told");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::newRow(qPrintable(name + QStringLiteral(" nothing"))) << b << QStringLiteral("nothing")
                                                                    << QStringLiteral("50.00") << QStringList{}
                                                                    << 120.0 << QString();
        QTest::newRow(qPrintable(name + QStringLiteral(" day-end, settled")))
            << b << QStringLiteral("dayend") << QStringLiteral("120.00") << QStringList{"120"} << 0.0
            << QStringLiteral("no longer be taken back");
        QTest::newRow(qPrintable(name + QStringLiteral(" day-end, partial")))
            << b << QStringLiteral("dayend") << QStringLiteral("50.00") << QStringList{"50"} << 70.0
            << QStringLiteral("no longer be taken back");
        QTest::newRow(qPrintable(name + QStringLiteral(" another till pays the rest")))
            << b << QStringLiteral("rest") << QStringLiteral("50.00") << QStringList{"50", "70"} << 0.0
            << QStringLiteral("no longer be taken back");
        // Another till's declined receipt kept its number, lower than this one's, and took the rest under
        // it while this receipt's print was up: it was written later, so this one stands.
        QTest::newRow(qPrintable(name + QStringLiteral(" a kept number pays the rest")))
            << b << QStringLiteral("kept") << QStringLiteral("50.00") << QStringList{"70", "50"} << 0.0
            << QStringLiteral("no longer be taken back");
        QTest::newRow(qPrintable(name + QStringLiteral(" voided at another station")))
            << b << QStringLiteral("void") << QStringLiteral("50.00") << QStringList{"50"} << 120.0
            << QStringLiteral("voided at another station");
    }
}

// A receipt whose print is declined is taken back only while its rows are as it posted them. A day-end
// that counted it (settled and archived, or a part payment counted), another till paying the rest on
// it, or a void at another station leaves it as it stands: nothing paid is lost, nothing owed is
// hidden from the unpaid list, and its number is never given to another receipt.
void TestStations::declinedReceiptTakeBack()
{
    QFETCH(Backend, backend);
    QFETCH(QString, meanwhile);
    QFETCH(QString, cash);
    QFETCH(QStringList, receiptsLeft);
    QFETCH(double, balance);
    QFETCH(QString, told);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QTemporaryDir printed;
    printReceiptsWithPreview(printed.path());
    QVERIFY(tableOwes120(t.db()));
    QVERIFY(openTill(&t));
    auto other = std::make_unique<QuietSales>(nullptr, "sales2");
    const QSqlDatabase station2 = QSqlDatabase::database(QStringLiteral("till2"));
    if (meanwhile == QLatin1String("kept")) {
        // The other till's print of 50.00 is declined first: its receipt is taken back, its number kept.
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return int(QDialog::Rejected); });
        utils->connectionName = QStringLiteral("till2");
        tender(other.get(), kTable, QStringLiteral("50.00"));
        other->processReceipt();
        utils->connectionName.clear();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"0"});
    }
    tender(m_window, kTable, cash);

    QString receipt;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
            receipt = rows(station2, QStringLiteral("SELECT MyNumber FROM Receipt")).value(0);
            const Sql::Bindings number = {{QStringLiteral("r"), receipt.toInt()}};
            if (meanwhile == QLatin1String("dayend") && cash == QLatin1String("120.00")) {
                // The day-end counts the settled table's rows and moves them to the archive.
                exec(station2, QStringLiteral("UPDATE Journal SET Status='P'"));
                exec(station2, QStringLiteral("INSERT INTO JournalArchive (AccountNumber, Description, MyDate, Amount, "
                                              "MyNumber, Rounding, TipAmount, Status, CrossRef) SELECT AccountNumber, "
                                              "Description, MyDate, Amount, MyNumber, Rounding, TipAmount, Status, "
                                              "CrossRef FROM Journal"));
                exec(station2, QStringLiteral("DELETE FROM Journal"));
            } else if (meanwhile == QLatin1String("dayend")) {
                // The day-end counts the part payment; the table still owes, so its rows stay live.
                exec(station2, QStringLiteral("UPDATE Journal SET Status='P'"));
            } else if (meanwhile == QLatin1String("rest") || meanwhile == QLatin1String("kept")) {
                Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
                utils->connectionName = QStringLiteral("till2");
                tender(other.get(), kTable, QStringLiteral("70.00"));
                other->processReceipt();
                utils->connectionName.clear();
                Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
            } else if (meanwhile == QLatin1String("void")) {
                exec(station2, QStringLiteral("UPDATE Journal SET Description='VR' WHERE MyNumber=:r AND "
                                              "Description='R'"),
                     number);
                exec(station2, QStringLiteral("INSERT INTO Voids (Reason, DocType, Number, MyDate, Who) VALUES "
                                              "('WRONG', 'R', :r, '2024-01-15', 'ANN')"),
                     number);
            }
            return int(QDialog::Rejected);
        });
        if (!told.isEmpty())
            prompts.expect(told.contains(QLatin1String("voided")) ? Prompt::Kind::Warning : Prompt::Kind::Information,
                           QStringLiteral("Kelvarin - Receipt"))
                .textContains(told);
        utils->setDetails(kTable);
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(!receipt.isEmpty());
    QStringList left = rows(t.db(), QStringLiteral("SELECT CashAmount FROM Receipt ORDER BY MyNumber"));
    for (QString& amount : left)
        amount = QString::number(amount.toDouble());
    QCOMPARE(left, receiptsLeft);
    // The balance, live and archived, and the unpaid list agree with it.
    const double owed = rows(t.db(), QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=2 "
                                                    "AND Description<>'VR'"))
                            .value(0)
                            .toDouble();
    QVERIFY2(qAbs(owed - balance) < 0.005, qPrintable(QString::number(owed)));
    const QStringList unpaid =
        rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='I' AND CrossRef=0"));
    QCOMPARE(unpaid, balance > 0 ? QStringList{"50"} : QStringList{});
    // Each journal row of a receipt has its Receipt row.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R' AND MyNumber NOT IN "
                                         "(SELECT MyNumber FROM Receipt)"))
                 + rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE Description='R' AND "
                                               "MyNumber NOT IN (SELECT MyNumber FROM Receipt)")),
             (QStringList{"0", "0"}));

    // The next receipt gets the declined one's number only when it was taken back.
    if (balance > 0.005) {
        Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
        tender(m_window, kTable, QStringLiteral("10.00"));
        m_window->processReceipt();
        const QString next = rows(t.db(), QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")).value(0);
        if (meanwhile == QLatin1String("nothing"))
            QCOMPARE(next, receipt);
        else
            QVERIFY2(next != receipt, qPrintable(next));
    }
}

namespace {

// The paying runs go in rounds, one after another, each of four stations new to the database: their
// waiters and client accounts have no rows yet, and the receipts' locks on index ranges then meet most
// (MariaDB's deadlocks came mostly in a run's first receipts). Each station of a round makes
// kSalesPerStation sales; KELVARIN_STATION_ROUNDS and KELVARIN_STATION_SALES ask for a longer run by hand.
struct Rounds {
    int rounds = 8;
    int sales = kSalesPerStation;
    int total(int stations) const { return rounds * sales * stations; }
};
Rounds payingRounds()
{
    Rounds r;
    if (qEnvironmentVariableIntValue("KELVARIN_STATION_ROUNDS") > 0)
        r.rounds = qEnvironmentVariableIntValue("KELVARIN_STATION_ROUNDS");
    if (qEnvironmentVariableIntValue("KELVARIN_STATION_SALES") > 0)
        r.sales = qEnvironmentVariableIntValue("KELVARIN_STATION_SALES");
    return r;
}

// Where the receipt numbers are not 1..N, each once, in Receipt and in the Journal's "R" rows alike.
QStringList receiptNumberFaults(const QSqlDatabase& db)
{
    QStringList faults;
    for (const QString& sql :
         {QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber"),
          QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='R' ORDER BY MyNumber")}) {
        const QStringList numbers = rows(db, sql);
        QStringList missing;
        int due = 1;
        for (const QString& number : numbers) {
            for (; due < number.toInt(); ++due)
                missing << QString::number(due);
            if (number.toInt() < due)
                missing << QStringLiteral("%1 twice").arg(number);
            due = qMax(due, number.toInt() + 1);
        }
        if (!missing.isEmpty())
            faults << QStringLiteral("%1: %2 numbers, missing %3")
                          .arg(sql)
                          .arg(numbers.size())
                          .arg(missing.join(QStringLiteral(", ")));
    }
    return faults;
}

// Where the marks of an account's sales disagree with its receipts, on accounts whose rows are
// sales ("I"), refunds ("RF") and receipts ("R") only (no voids). The owner of a row is its account,
// and on the shared cash account its waiter too. The marks promise, owner by owner:
// - a sale or refund marked with a receipt is marked with a receipt of its own owner, posted after it;
// - in the order the receipts were posted (their Journal keys), what the receipts so far have marked
//   never comes to more than the money they took: a receipt marks only what its own and the earlier
//   payments cover whole;
// - a mark without a receipt (-1) settles a sale against refunds of the same owner: never an owner
//   without refunds, and all marks together never more than all the money taken;
// - with nothing owed, everything is marked.
// One line a fault, naming the owner, the receipt and the sums.
QStringList markFaults(const QSqlDatabase& db)
{
    struct Row {
        qlonglong key;
        QString owner;
        QString code;
        qlonglong number;
        qint64 cents;
        qlonglong mark;
    };
    QList<Row> bills;
    QHash<qlonglong, Row> receipts; // by receipt number
    for (const QString& line :
         rows(db, QStringLiteral("SELECT Id, AccountNumber, Waiter, Description, MyNumber, Amount-Rounding, CrossRef "
                                 "FROM Journal ORDER BY Id"))) {
        const QStringList f = line.split(QLatin1Char('|'));
        const Row row{f.at(0).toLongLong(), f.at(1) + QLatin1Char('/') + f.at(2), f.at(3).trimmed(),
                      f.at(4).toLongLong(), Money::cents(f.at(5).toDouble()),     f.at(6).toLongLong()};
        if (row.code == QLatin1String("R"))
            receipts.insert(row.number, row);
        else
            bills.append(row);
    }
    QStringList faults;
    QHash<QString, QList<Row>> paidBy; // owner -> her receipts, in the order posted
    QHash<QString, qint64> withoutReceipt, owed, unmarked;
    QHash<QString, QStringList> settledWithout; // the sales and refunds marked without a receipt
    QSet<QString> refunds;
    for (const Row& r : std::as_const(receipts))
        paidBy[r.owner].append(r);
    for (const Row& b : std::as_const(bills)) {
        owed[b.owner] += b.cents;
        if (b.code == QLatin1String("RF"))
            refunds.insert(b.owner);
        if (b.mark == 0)
            unmarked[b.owner] += 1;
        if (b.mark == WaiterAccount::kSettledWithoutReceipt) {
            withoutReceipt[b.owner] += b.cents;
            settledWithout[b.owner] << QString::number(b.number);
        }
        if (b.mark <= 0)
            continue;
        const Row r = receipts.value(b.mark, Row{0, {}, {}, 0, 0, 0});
        if (r.key == 0)
            faults << QStringLiteral("%1 %2 of %3 marked by %4, no receipt")
                          .arg(b.code)
                          .arg(b.number)
                          .arg(b.owner)
                          .arg(b.mark);
        else if (r.owner != b.owner)
            faults << QStringLiteral("%1 %2 of %3 marked by receipt %4 of %5")
                          .arg(b.code)
                          .arg(b.number)
                          .arg(b.owner)
                          .arg(b.mark)
                          .arg(r.owner);
        else if (r.key < b.key)
            faults << QStringLiteral("%1 %2 of %3 marked by receipt %4 posted before it")
                          .arg(b.code)
                          .arg(b.number)
                          .arg(b.owner)
                          .arg(b.mark);
    }
    for (auto it = paidBy.begin(); it != paidBy.end(); ++it) {
        QList<Row>& own = it.value();
        std::sort(own.begin(), own.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
        qint64 paid = 0, marked = 0;
        bool over = false; // told already, until the payments catch up
        for (const Row& r : std::as_const(own)) {
            paid -= r.cents;
            QStringList its; // what this receipt marks
            for (const Row& b : std::as_const(bills)) {
                if (b.mark == r.number && b.owner == r.owner) {
                    marked += b.cents;
                    its << QStringLiteral("%1 %2 of %3").arg(b.code).arg(b.number).arg(Sql::money(b.cents / 100.0));
                }
            }
            const bool wasOver = std::exchange(over, marked > paid);
            if (over && !wasOver)
                faults << QStringLiteral("%1: receipts up to %2 took %3 and mark sales of %4; receipt %2 took %5 "
                                         "and marks %6")
                              .arg(it.key())
                              .arg(r.number)
                              .arg(Sql::money(paid / 100.0), Sql::money(marked / 100.0), Sql::money(-r.cents / 100.0),
                                   its.join(QStringLiteral(", ")));
        }
        owed[it.key()] -= paid;
        if (marked + withoutReceipt.value(it.key()) > paid)
            faults << QStringLiteral("%1: receipts took %2, marks settle %3 (%4 without a receipt)")
                          .arg(it.key(), Sql::money(paid / 100.0),
                               Sql::money((marked + withoutReceipt.value(it.key())) / 100.0),
                               Sql::money(withoutReceipt.value(it.key()) / 100.0));
    }
    for (auto it = withoutReceipt.cbegin(); it != withoutReceipt.cend(); ++it) {
        if (!refunds.contains(it.key()))
            faults << QStringLiteral("%1: sales of %2 marked settled without a receipt, and no refund (%3)")
                          .arg(it.key(), Sql::money(it.value() / 100.0),
                               settledWithout.value(it.key()).join(QStringLiteral(", ")));
    }
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        if (it.value() == 0 && unmarked.value(it.key()) > 0)
            faults << QStringLiteral("%1 owes nothing, %2 bills unmarked").arg(it.key()).arg(unmarked.value(it.key()));
    }
    return faults;
}

// What a paying run left, for its failure message: every fault of the receipt numbers and the marks.
QString runFaults(const QSqlDatabase& db)
{
    return (receiptNumberFaults(db) + markFaults(db)).join(QLatin1Char('\n'));
}

} // namespace

void TestStations::fourStationsPayOnTheCashAccount_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("waiters");
    const QList<QPair<const char*, QStringList>> cases = {
        {"a waiter each", {}},
        {"each waiter on two tills", {"Mia", "Mia", "Zoë", "Zoë"}},
        {"one waiter on four tills", {"Mia", "Mia", "Mia", "Mia"}},
    };
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& [name, waiters] : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(b) + QLatin1Char(' ') + QLatin1String(name)))
                << b << waiters;
    }
}

// Four tills sell and take the cash for each sale on the shared cash account at once, each with a
// waiter of its own or one waiter on several tills: no till met a box but those her other tills cause
// (on MariaDB a collision of their receipts is retried), every waiter ends owing nothing with every
// sale marked, the receipt numbers run 1..N without a gap, and every mark is covered by the money of
// its waiter's receipts up to the one that set it.
void TestStations::fourStationsPayOnTheCashAccount()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, waiters);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    constexpr int kStations = 4;
    const Rounds paying = payingRounds();
    for (int round = 0; round < paying.rounds; ++round) {
        QStringList named; // the round's own waiters: "Mia", "Mia 2", ...
        for (const QString& w : std::as_const(waiters))
            named << (round == 0 ? w : QStringLiteral("%1 %2").arg(w).arg(round + 1));
        QString log;
        QVERIFY2(runStations(t, QStringLiteral("cashpay"), kStations, &log, paying.sales, named, round * kStations),
                 qPrintable(QStringLiteral("round %1: %2").arg(round + 1).arg(log)));
    }
    const int sales = paying.total(kStations);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I'")),
             QStringList{QString::number(sales)});
    if (waiters.isEmpty())
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{QString::number(sales)});
    QVERIFY(qAbs(balanceOf(t.db(), 1)) < 0.005);
    const QString faults = runFaults(t.db());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

void TestStations::fourStationsPayTheirClients_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("parts");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        QTest::newRow(qPrintable(TestDatabase::backendName(b) + QStringLiteral(" whole"))) << b << 1;
        QTest::newRow(qPrintable(TestDatabase::backendName(b) + QStringLiteral(" in two parts"))) << b << 2;
    }
}

// Four tills sell on a client account each and take each sale's money, whole or in two parts, at
// once: every client ends owing nothing, every sale marked by the receipt that paid its rest, and the
// receipt numbers run 1..N without a gap (on MariaDB their collisions are retried).
void TestStations::fourStationsPayTheirClients()
{
    QFETCH(Backend, backend);
    QFETCH(int, parts);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    constexpr int kStations = 4;
    const Rounds paying = payingRounds();
    const int clients = paying.rounds * kStations;
    for (int c = 0; c < clients; ++c) {
        QVERIFY(exec(
            t.db(), QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:a, :n)"),
            {{QStringLiteral("a"), kFirstClient + c}, {QStringLiteral("n"), QStringLiteral("Zoë Ørsted %1").arg(c)}}));
    }
    for (int round = 0; round < paying.rounds; ++round) {
        QString log;
        QVERIFY2(runStations(t, parts == 1 ? QStringLiteral("clientpay") : QStringLiteral("clientparts"), kStations,
                             &log, paying.sales, {}, round * kStations),
                 qPrintable(QStringLiteral("round %1: %2").arg(round + 1).arg(log)));
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I'")),
             QStringList{QString::number(paying.total(kStations))});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")),
             QStringList{QString::number(parts * paying.total(kStations))});
    for (int c = 0; c < clients; ++c)
        QVERIFY(qAbs(balanceOf(t.db(), kFirstClient + c)) < 0.005);
    const QString faults = runFaults(t.db());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

void TestStations::receiptDeadlockIsRetried_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("deadlockOnce");
    // The first receipt row written into the Journal fails as a deadlock does; a non-transactional
    // mark (a session variable, a sequence) lets the next attempt through.
    QTest::newRow("mariadb") << Backend::MariaDb
                             << QStringList{QStringLiteral(
                                    "CREATE TRIGGER journal_deadlock_once BEFORE INSERT ON Journal FOR EACH ROW BEGIN "
                                    "IF NEW.Description='R' AND @deadlocked IS NULL THEN SET @deadlocked=1; "
                                    "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO=1213, MESSAGE_TEXT='Deadlock found when "
                                    "trying to get lock; try restarting transaction'; END IF; END")};
    QTest::newRow("postgresql") << Backend::PostgreSql
                                << QStringList{
                                       QStringLiteral("CREATE SEQUENCE journal_deadlock_seq"),
                                       QStringLiteral(
                                           "CREATE FUNCTION journal_deadlock_once() RETURNS trigger LANGUAGE plpgsql AS "
                                           "$$ BEGIN IF NEW.Description='R' THEN IF nextval('journal_deadlock_seq')=1 "
                                           "THEN RAISE EXCEPTION 'deadlock detected' USING ERRCODE='40P01'; END IF; "
                                           "END IF; RETURN NEW; END $$"),
                                       QStringLiteral("CREATE TRIGGER journal_deadlock_once BEFORE INSERT ON Journal "
                                                      "FOR EACH ROW EXECUTE FUNCTION journal_deadlock_once()")};
}

// A deadlock met by the receipt's Journal row runs the receipt's transaction again, before any box:
// the receipt is posted once and pays the table. The attempt rolled back leaves no number behind: the
// receipt keeps the first number, and the next receipt takes the one after it.
void TestStations::receiptDeadlockIsRetried()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, deadlockOnce);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(tableOwes120(t.db()));
    for (const QString& sql : deadlockOnce) {
        QSqlQuery q(t.db());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QVERIFY(openTill());
    tender(m_window, kTable, QStringLiteral("120.00"));
    m_window->processReceipt();
    const QStringList receipts = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt"));
    QCOMPARE(receipts, QStringList{"1"});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='R'")), receipts);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='I'")), receipts);
    QVERIFY(qAbs(balanceOf(t.db(), kTable)) < 0.005);
    // The next receipt, after a restart too, follows without a gap.
    QVERIFY(restartTill());
    sellCash(m_window, {QStringLiteral("APPLE"), 1, 5}, QStringLiteral("Mia"));
    collectCash(m_window, QStringLiteral("Mia"), QStringLiteral("5.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber")), (QStringList{"1", "2"}));
}

void TestStations::waiterPaysWhatSheOwes_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("steps");
    // Steps: "sell W 5.00" and "refund W 7.00" post a cash sale or refund of waiter W; "page W X" fills
    // W's receipt page and expects it to ask X; "listed N=X ..." expects the page to list the Nth sale
    // (counted from 1) owing X, in that order (each row goes first); "choose N" chooses the Nth sale alone; "ask X" expects the
    // amount to pay; "cash C" tenders C in cash; "process" is "F8 Process" without a box, "refused TEXT"
    // with a box saying TEXT; "voidreceipt K" and "voidsale N" void the Kth receipt or Nth sale;
    // "receipts N" counts the receipts; "open N" counts the sales and refunds not marked settled;
    // "restart" starts the till again on the same database.
    const QList<QPair<const char*, QStringList>> cases = {
        {"a refund beside a sale",
         {"sell Zoë 5.00", "refund Zoë 7.00", "page Zoë -2.00", "process", "page Zoë 0.00", "receipts 1", "open 0",
          "restart", "page Zoë 0.00", "refused nothing was tendered", "receipts 1"}},
        {"a refund that nets a sale",
         {"sell Zoë 5.00", "refund Zoë 5.00", "page Zoë 0.00", "process", "receipts 0", "open 0", "restart",
          "page Zoë 0.00", "refused nothing was tendered", "receipts 0"}},
        {"one bill chosen beside a refund",
         {"sell Mia 5.00", "sell MIA 4.00", "sell Mia 3.00", "refund Mia 2.50", "page Mia 5.50", "choose 3",
          "ask 3.00", "cash 3.00", "process", "page Mia 2.50", "open 4", "restart", "page Mia 2.50", "cash 2.50", "process",
          "page Mia 0.00", "open 1", "page MIA 4.00"}},
        {"a part payment over two bills",
         {"sell Mia 5.00", "sell Mia 3.00", "page Mia 8.00", "cash 6.00", "process", "page Mia 2.00", "listed 2=2.00",
          "choose 2", "ask 2.00", "cash 2.00", "process", "page Mia 0.00", "receipts 2", "open 0"}},
        {"a part payment, then the rest, and the part payment voided",
         {"sell Zoë 5.00", "page Zoë 5.00", "cash 3.00", "process", "page Zoë 2.00", "listed 1=2.00", "cash 2.00",
          "process", "page Zoë 0.00", "open 0", "voidreceipt 1", "restart", "page Zoë 3.00", "listed 1=3.00",
          "cash 3.00", "process",
          "page Zoë 0.00"}},
        {"a part payment over two bills, the first receipt voided",
         {"sell Mia 5.00", "sell Mia 3.00", "cash 6.00", "process", "page Mia 2.00", "cash 2.00", "process", "voidreceipt 1",
          "page Mia 6.00", "listed 2=3.00 1=3.00", "open 2"}},
        {"an older bill's receipt voided after a later bill was paid",
         {"sell Zoë 5.00", "page Zoë 5.00", "cash 5.00", "process", "sell Zoë 3.00", "page Zoë 3.00", "cash 3.00",
          "process", "voidreceipt 1", "restart", "page Zoë 5.00", "listed 2=3.00 1=2.00", "choose 1", "ask 2.00",
          "cash 2.00", "process", "page Zoë 3.00", "listed 2=3.00"}},
        {"the part-paid sale voided",
         {"sell Zoë 5.00", "page Zoë 5.00", "cash 3.00", "process", "voidsale 1", "page Zoë -3.00", "process",
          "page Zoë 0.00", "receipts 2"}},
        {"nothing owed and nothing tendered", {"page Mia 0.00", "refused nothing was tendered", "receipts 0"}},
        // The receipt and the refund that settled the first sale still cover it when a later part
        // payment is voided; when the voided one paid part of it, they no longer do.
        {"a later part payment voided after a refund",
         {"sell Mia 10.00", "refund Mia 3.00", "page Mia 7.00", "cash 7.00", "process", "open 0", "sell Mia 5.00",
          "page Mia 5.00", "cash 2.00", "process", "voidreceipt 2", "page Mia 5.00", "listed 3=5.00", "open 1",
          "restart", "page Mia 5.00", "listed 3=5.00", "open 1"}},
        {"a part payment voided after a refund",
         {"sell Mia 10.00", "refund Mia 3.00", "page Mia 7.00", "cash 4.00", "process", "page Mia 3.00", "cash 3.00",
          "process", "open 0", "sell Mia 5.00", "voidreceipt 1", "restart", "page Mia 9.00", "listed 3=5.00 1=7.00",
          "open 2"}},
    };
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& [name, steps] : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(b) + QLatin1Char(' ') + QLatin1String(name)))
                << b << steps;
    }
}

// A waiter's day on the shared cash account through the till window: the page asks the waiter's
// balance, the sum of her rows there, whatever mix of sales, refunds, part payments, chosen bills,
// voids and restarts led to it; another waiter's sales (a name that differs only in case) never count.
void TestStations::waiterPaysWhatSheOwes()
{
    runWaiterSteps();
}

// The steps of the row's "steps" on a fresh database and till, stopping at the first that fails.
void TestStations::runWaiterSteps()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, steps);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    m_database = &t;
    QVERIFY(openTill(&t));
    QStringList sales;
    QStringList receipts;
    for (const QString& step : std::as_const(steps)) {
        waiterStep(step, &sales, &receipts);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at step \"%1\" of: %2").arg(step, steps.join(QStringLiteral(", ")))));
    }
}

void TestStations::waiterStep(const QString& step, QStringList* sales, QStringList* receipts)
{
    const QStringList word = step.split(QLatin1Char(' '));
    const QString& verb = word.first();
    const auto processed = [&]() {
        *receipts = rows(utils->db(), QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber"));
    };
    // A processed day-end asked for: the question about pending orders answered, when it comes.
    const auto processDayEnd = [](ScriptedPrompts& prompts) {
        if (rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE Status='P'")) != QStringList{"0"})
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
            .press(QStringLiteral("&Print/Process"));
    };
    // What the day-end and the receipts write: the journal's rows and their marks, the archive, the
    // receipts.
    const auto written = [] {
        return rows(utils->db(), QStringLiteral("SELECT Id, Description, Status, CrossRef FROM Journal ORDER BY Id")) +
               rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM JournalArchive")) +
               rows(utils->db(), QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber"));
    };
    // The box last shown names the lock file that the folder stands in place of.
    const auto namesBlockedLock = [this](const ScriptedPrompts& prompts) {
        const QString text = prompts.seen().isEmpty() ? QString() : prompts.seen().constLast().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(m_blockedLock)), qPrintable(text));
    };
    if (verb == QLatin1String("sell") || verb == QLatin1String("refund")) {
        sellCash(m_window, {QStringLiteral("APPLE"), 1, word.at(2).toDouble()}, word.at(1),
                 verb == QLatin1String("refund"));
        sales->append(rows(utils->db(), QStringLiteral("SELECT MAX(MyNumber) FROM Invoice")).value(0));
    } else if (verb == QLatin1String("page")) {
        utils->setWaiter(word.at(1));
        utils->setDetails(1);
        m_window->refreshReceipt(1);
        QCOMPARE(m_window->CurBalEdit->text(), word.at(2));
    } else if (verb == QLatin1String("listed")) {
        QStringList listed;
        for (int i = 0; i < m_window->PayListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = m_window->PayListView->topLevelItem(i);
            listed << QString::number(sales->indexOf(row->text(0)) + 1) + QLatin1Char('=') + row->text(1);
        }
        QCOMPARE(listed, word.mid(1));
    } else if (verb == QLatin1String("choose")) {
        const QString number = sales->value(word.at(1).toInt() - 1);
        QTreeWidgetItem* chosen = nullptr;
        for (int i = 0; i < m_window->PayListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = m_window->PayListView->topLevelItem(i);
            if (row->text(0) == number)
                chosen = row;
        }
        QVERIFY2(chosen, qPrintable(QStringLiteral("sale %1 is not listed").arg(number)));
        m_window->PayListView->clearSelection();
        chosen->setSelected(true);
    } else if (verb == QLatin1String("ask")) {
        QCOMPARE(m_window->CurBalEdit->text(), word.at(1));
    } else if (verb == QLatin1String("cash")) {
        m_window->CashAmountEdit->setText(word.at(1));
        m_window->amountTenderedChanged();
    } else if (verb == QLatin1String("process")) {
        ScriptedPrompts prompts;
        utils->setDetails(1);
        m_window->processReceipt();
        processed();
    } else if (verb == QLatin1String("refused")) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(word.mid(1).join(QLatin1Char(' ')));
        m_window->CashAmountEdit->clear();
        m_window->amountTenderedChanged();
        utils->setDetails(1);
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        processed();
    } else if (verb == QLatin1String("voidreceipt")) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Receipt")).answer(QStringLiteral("wrong amount"));
        utils->voidReceipt(receipts->value(word.at(1).toInt() - 1).toInt());
        QCOMPARE(prompts.pending(), 0);
    } else if (verb == QLatin1String("voidsale")) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Invoice")).answer(QStringLiteral("wrong bill"));
        utils->voidInvoice(sales->value(word.at(1).toInt() - 1).toInt());
        QCOMPARE(prompts.pending(), 0);
    } else if (verb == QLatin1String("receipts")) {
        QCOMPARE(rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{word.at(1)});
    } else if (verb == QLatin1String("open")) {
        QCOMPARE(rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=1 AND "
                                                  "Description IN ('I','RF') AND CrossRef=0")),
                 QStringList{word.at(1)});
    } else if (verb == QLatin1String("dayend")) {
        // The day-end processed as the program runs it; each preview closed. While its documents are on
        // screen (read, not yet marked): "dayend voiding K" another till voids the Kth receipt and is
        // refused; "dayend takeback W" a station process of waiter W, whose receipt of a 5.00 sale was
        // posted before the day-end read, has its print declined, and the receipt is taken back;
        // "dayend second" another window of this program and "dayend otherstation" another station
        // run a processed day-end and are told one is under way; "dayend failing documents" and
        // "dayend failing marking" make the next document, or the marking, fail (and show no summary).
        std::function<void()> onScreen;
        int onScreenAt = 3;
        std::unique_ptr<QProcess> station;
        const QString failing = word.value(1) == QLatin1String("failing") ? word.value(2) : QString();
        if (word.value(1) == QLatin1String("stopped")) {
            // "dayend stopped": another station's day-end, stopped with its documents on screen (its
            // receipts held and not marked).
            station.reset(startStation(*m_database, QStringLiteral("dayendstop"), 0, 0, QString(), m_naming));
            QVERIFY(station->waitForReadyRead(60000));
            QCOMPARE(QString::fromLatin1(station->readLine()).trimmed(), QStringLiteral("documents"));
            station->kill();
            QVERIFY(station->waitForFinished(60000));
            // Its connection ends with it: the server lets the lock go once it has seen it end.
            for (int look = 0; look < 600 && SessionLock::isHeld(utils->db(), SessionLock::Kind::DayEnd); ++look)
                QThread::msleep(50);
            return;
        }
        if (word.value(1) == QLatin1String("voiding")) {
            const int receipt = receipts->value(word.at(2).toInt() - 1).toInt();
            onScreen = [receipt] {
                ScriptedPrompts other;
                other.expect(Prompt::Kind::Warning, QStringLiteral("Void Receipt"))
                    .textContains(QStringLiteral("counted by a day-end cash-up that is under way"));
                utils->connectionName = QStringLiteral("till2");
                utils->voidReceipt(receipt);
                utils->connectionName.clear();
                QCOMPARE(other.pending(), 0);
            };
        } else if (word.value(1) == QLatin1String("takeback")) {
            station.reset(startStation(*m_database, QStringLiteral("declined"), 0, 1, word.at(2), m_naming));
            QVERIFY(station->waitForReadyRead(60000));
            QCOMPARE(QString::fromLatin1(station->readLine()).trimmed(), QStringLiteral("printing"));
            onScreen = [&station] {
                station->write("decline\n");
                station->closeWriteChannel();
                QVERIFY(station->waitForFinished(60000));
                const QString said = QString::fromLocal8Bit(station->readAllStandardOutput()).trimmed();
                QVERIFY2(station->exitCode() == 0, qPrintable(said + station->readAllStandardError()));
                QCOMPARE(said, QStringLiteral("takenback"));
            };
        } else if (word.value(1) == QLatin1String("second")) {
            onScreen = [] {
                ScriptedPrompts other;
                other.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
                    .press(QStringLiteral("&Print/Process"));
                other.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Cash Up"))
                    .textContains(QStringLiteral("under way at another station or window"));
                utils->cashUp();
                QCOMPARE(other.pending(), 0);
            };
        } else if (word.value(1) == QLatin1String("otherstation")) {
            onScreen = [this] { QCOMPARE(stationDayEnd(), QStringLiteral("refused")); };
        } else if (failing == QLatin1String("documents")) {
            onScreenAt = 1;
            onScreen = [] {
                QVERIFY(TestSql::ddl(QSqlDatabase::database(QStringLiteral("till2")),
                                     QStringLiteral("ALTER TABLE InvoiceItem RENAME TO InvoiceItemAway")));
            };
        } else if (failing == QLatin1String("marking")) {
            onScreen = [this] { QVERIFY(refuseMarking(QSqlDatabase::database(QStringLiteral("till2")), true)); };
        } else if (word.value(1) == QLatin1String("lost")) {
            // "dayend lost": this program's session ends with the documents on screen, and the timer
            // opens the connection again; "dayend lost, other" another station's day-end then runs to
            // its end, its cash counted with this one's.
            onScreen = [this, word] {
                loseSessionAndReconnect();
                if (word.value(2) != QLatin1String("other"))
                    return;
                const QString said = stationDayEnd();
                QVERIFY2(said.startsWith(QLatin1String("counted ")), qPrintable(said));
                m_countedCash += utils->strNum(said.section(QLatin1Char(' '), 1));
            };
        }
        const bool lost = word.value(1) == QLatin1String("lost");
        ScriptedPrompts prompts;
        processDayEnd(prompts);
        QString summary;
        const int shown = failing.isEmpty() && !lost ? 5 : onScreenAt;
        for (int i = 1; i <= shown; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&summary, &onScreen, i, onScreenAt](QDialog*) {
                if (i == onScreenAt && onScreen)
                    onScreen();
                if (i == 4)
                    summary = utils->docPrint->document.toString();
                return int(QDialog::Rejected);
            });
        if (failing == QLatin1String("documents"))
            prompts.expect(Prompt::Kind::Warning);
        else if (failing == QLatin1String("marking"))
            prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("marking refused"));
        else if (lost)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Cash Up"))
                .textContains(QStringLiteral("connection to the database was lost"));
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
        if (failing == QLatin1String("documents"))
            QVERIFY(TestSql::ddl(utils->db(), QStringLiteral("ALTER TABLE InvoiceItemAway RENAME TO InvoiceItem")));
        if (failing == QLatin1String("marking"))
            QVERIFY(refuseMarking(utils->db(), false));
        if (!failing.isEmpty() || lost) {
            QCOMPARE(summary, QString());
            return;
        }
        // The cash the tender summary counted.
        bool found = false;
        m_countedCash += summaryCash(summary, &found);
        QVERIFY2(found, qPrintable(summary));
    } else if (verb == QLatin1String("stationdayend")) {
        // Another station's processed day-end, run to its end: its cash counted with this one's.
        const QString said = stationDayEnd();
        QVERIFY2(said.startsWith(QLatin1String("counted ")), qPrintable(said));
        m_countedCash += utils->strNum(said.section(QLatin1Char(' '), 1));
    } else if (verb == QLatin1String("counted")) {
        QCOMPARE(utils->numStr(m_countedCash, 2), word.at(1));
    } else if (verb == QLatin1String("standing")) {
        // The cash of the receipts that stand (not voided, not taken back), live or archived.
        const double cash = rows(utils->db(), QStringLiteral("SELECT SUM(CashAmount) FROM Receipt WHERE MyNumber IN "
                                                             "(SELECT MyNumber FROM Journal WHERE Description='R' "
                                                             "UNION SELECT MyNumber FROM JournalArchive WHERE "
                                                             "Description='R')"))
                                .value(0)
                                .toDouble();
        QCOMPARE(utils->numStr(cash, 2), word.at(1));
    } else if (verb == QLatin1String("voidrefused")) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Void Receipt"))
            .textContains(word.size() > 2 ? word.mid(2).join(QLatin1Char(' ')) : QStringLiteral("counted by a cash-up"));
        utils->voidReceipt(receipts->value(word.at(1).toInt() - 1).toInt());
        QCOMPARE(prompts.pending(), 0);
        if (!m_blockedLock.isEmpty())
            namesBlockedLock(prompts);
    } else if (verb == QLatin1String("block")) {
        // "block dayend", "block receipt N": a folder where the day-end's lock file, or receipt N's, goes
        // beside the SQLite database, so that the file cannot be made.
        m_blockedLock =
            utils->db().databaseName() + QStringLiteral(".lock-") +
            (word.at(1) == QLatin1String("dayend") ? QStringLiteral("1-0") : QStringLiteral("2-") + word.at(2));
        QFile::remove(m_blockedLock);
        QVERIFY(QDir().mkdir(m_blockedLock));
    } else if (verb == QLatin1String("unblock")) {
        QVERIFY(QDir(m_blockedLock).removeRecursively());
        m_blockedLock.clear();
    } else if (verb == QLatin1String("name")) {
        // How the station processes from here on name the SQLite database: "name link" through a link
        // to the file in another folder, "name relative" by its file name in its folder, "name dotdot"
        // by "../" and its name from a folder inside its own.
        const QFileInfo database(m_database->params().database);
        m_elsewhere = std::make_unique<QTemporaryDir>();
        QVERIFY(m_elsewhere->isValid());
        const QString how = word.at(1);
        if (how == QLatin1String("link")) {
            m_naming.database = m_elsewhere->filePath(QStringLiteral("Kasse Ørsted.db"));
            QVERIFY(QFile::link(database.absoluteFilePath(), m_naming.database));
        } else if (how == QLatin1String("relative")) {
            m_naming = {database.fileName(), database.absolutePath()};
        } else if (how == QLatin1String("dotdot")) {
            m_naming = {QStringLiteral("../") + database.fileName(), database.absolutePath() + QStringLiteral("/till")};
            QVERIFY(QDir().mkpath(m_naming.folder));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown naming ") + how));
        }
    } else if (verb == QLatin1String("lockfiles")) {
        // The lock files beside the SQLite database.
        const QFileInfo database(utils->db().databaseName());
        QCOMPARE(QString::number(database.absoluteDir()
                                     .entryList({database.fileName() + QStringLiteral(".lock-*")}, QDir::Files)
                                     .size()),
                 word.at(1));
    } else if (verb == QLatin1String("dayendrefused")) {
        // A processed day-end refused with a box saying TEXT (and naming the blocked lock file): nothing
        // is held, marked or archived.
        const QStringList before = written();
        ScriptedPrompts prompts;
        processDayEnd(prompts);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Cash Up"))
            .textContains(word.mid(1).join(QLatin1Char(' ')));
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
        namesBlockedLock(prompts);
        QCOMPARE(written(), before);
    } else if (verb == QLatin1String("notposted")) {
        // "F8 Process" refused with a box saying TEXT (and naming the blocked lock file): nothing is
        // written, and the tender stays on the page.
        const QStringList before = written();
        const QString tendered = m_window->CashAmountEdit->text();
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(word.mid(1).join(QLatin1Char(' ')));
        utils->setDetails(1);
        m_window->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        namesBlockedLock(prompts);
        QCOMPARE(written(), before);
        QCOMPARE(m_window->CashAmountEdit->text(), tendered);
    } else if (verb == QLatin1String("killedprint")) {
        // "killedprint W": a station process of waiter W posts its receipt of a 5.00 sale and is killed
        // with the receipt's print on screen.
        std::unique_ptr<QProcess> station(
            startStation(*m_database, QStringLiteral("declined"), 0, 1, word.at(1), m_naming));
        QVERIFY(station->waitForReadyRead(60000));
        QCOMPARE(QString::fromLatin1(station->readLine()).trimmed(), QStringLiteral("printing"));
        station->kill();
        QVERIFY(station->waitForFinished(60000));
        processed();
    } else if (verb == QLatin1String("live")) {
        QCOMPARE(rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=1")),
                 QStringList{word.at(1)});
    } else if (verb == QLatin1String("restart")) {
        QVERIFY(restartTill());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// The day-end on the shared cash account, between the till's steps (as waiterPaysWhatSheOwes reads
// them; "dayend" runs it processed, "counted X" sums the cash its tender summaries counted, "live N"
// counts the account's live journal rows, "voidrefused K" expects the Kth receipt's void refused).
// A waiter's rows are archived only once her balance is nil, so nothing owed or to be handed back
// leaves the page; a receipt the day-end counted is not voided, so the day-ends count each sale's cash
// once.
void TestStations::dayEndKeepsWhatWaitersOwe_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("steps");
    const QList<QPair<const char*, QStringList>> cases = {
        {"a sale beside another waiter's refund",
         {"sell Ann 5.00", "refund Zoë 5.00", "dayend", "page Ann 5.00", "page Zoë -5.00", "live 2", "restart",
          "page Ann 5.00", "page Zoë -5.00"}},
        {"a refund printed, not handed back",
         {"refund Zoë 7.00", "dayend", "page Zoë -7.00", "live 1", "restart", "page Zoë -7.00", "process",
          "page Zoë 0.00", "dayend", "counted -7.00", "live 0"}},
        {"a receipt voided after a day-end counted it",
         {"sell Mia 5.00", "sell Mia 3.00", "page Mia 8.00", "cash 5.00", "process", "dayend", "counted 5.00",
          "voidrefused 1", "page Mia 3.00", "cash 3.00", "process", "dayend", "counted 8.00", "live 0"}},
        // Counted on the day-end's documents, the receipt is held until the day-end has marked it: the
        // void is refused, the sale is not owed again, and each sale's cash is counted once.
        {"a receipt voided while the day-end's documents are on screen",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "dayend voiding 1", "counted 5.00",
          "standing 5.00", "restart", "page Mia 0.00", "sell Mia 3.00", "page Mia 3.00",
          "cash 3.00", "process", "dayend", "counted 8.00", "standing 8.00", "live 0"}},
        // A day-end stopped with its documents on screen (at another station) holds nothing once it
        // has ended: a void is accepted without a word about a day-end under way, and the next day-end
        // counts what stands, once.
        {"a day-end stopped with its documents on screen",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "sell Mia 3.00", "page Mia 3.00", "cash 3.00",
          "process", "dayend stopped", "restart", "voidreceipt 1", "page Mia 5.00", "dayend", "counted 3.00",
          "standing 3.00"}},
        // A receipt whose print is still on screen is not held by the day-end: declined, it is taken
        // back, and no day-end counts it.
        {"a receipt taken back while the day-end's documents are on screen",
         {"dayend takeback Zoë", "counted 0.00", "standing 0.00", "restart", "page Zoë 5.00", "cash 5.00",
          "process", "sell Zoë 3.00", "page Zoë 3.00", "cash 3.00", "process", "dayend", "counted 8.00",
          "standing 8.00", "live 0"}},
        // Two day-ends at once, in two windows of one program or at two stations: the second is told
        // that one is under way and counts nothing; run in turn, each receipt is counted once.
        {"a second day-end in another window",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "dayend second", "counted 5.00",
          "sell Mia 3.00", "page Mia 3.00", "cash 3.00", "process", "dayend", "counted 8.00", "standing 8.00",
          "live 0"}},
        {"a second day-end at another station",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "dayend otherstation", "counted 5.00",
          "sell Mia 3.00", "page Mia 3.00", "cash 3.00", "process", "stationdayend", "counted 8.00",
          "standing 8.00", "live 0"}},
        // A day-end whose documents or marking fail gives its receipts back and shows no summary: a
        // void is accepted, and the next day-end counts what stands, once.
        {"a day-end whose documents fail",
         {"sell Mia 5.00", "sell Mia 3.00", "page Mia 8.00", "cash 5.00", "process", "page Mia 3.00", "cash 3.00",
          "process", "dayend failing documents", "voidreceipt 1", "dayend", "counted 3.00", "standing 3.00"}},
        {"a day-end whose marking fails",
         {"sell Mia 5.00", "sell Mia 3.00", "page Mia 8.00", "cash 5.00", "process", "page Mia 3.00", "cash 3.00",
          "process", "dayend failing marking", "voidreceipt 1", "stationdayend", "counted 3.00",
          "standing 3.00"}},
    };
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& [name, steps] : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(b) + QLatin1Char(' ') + QLatin1String(name)))
                << b << steps;
    }
}

void TestStations::dayEndKeepsWhatWaitersOwe()
{
    m_countedCash = 0;
    runWaiterSteps();
}

// Where the SQLite lock of a day-end or of a receipt cannot be made (a folder stands where its file
// goes), the day-end does not run, the receipt is not posted, and a void of a receipt held by a stopped
// day-end is refused: each box says which lock file and why, never that a day-end is under way. A lock
// file left by a stopped till is removed once found stale, and its receipt's void is no reason to keep it.
// Stations that name the database differently (a link, a relative name) share its lock files.
void TestStations::lockFilesOfAnSqliteShop_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("steps");
    const QList<QPair<const char*, QStringList>> cases = {
        {"a day-end whose lock file cannot be made",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "block dayend",
          "dayendrefused could not be made: Is a directory. Nothing was held or counted", "unblock", "dayend",
          "counted 5.00", "standing 5.00", "lockfiles 0"}},
        {"a receipt whose lock file cannot be made",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "block receipt 1",
          "notposted could not be made: Is a directory. Nothing was written", "receipts 0", "unblock", "process",
          "receipts 1", "page Mia 0.00", "dayend", "counted 5.00", "standing 5.00"}},
        {"a held receipt voided where the day-end's lock file cannot be made",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "dayend stopped", "block dayend",
          "voidrefused 1 whether that cash-up is still under way cannot be told", "unblock", "voidreceipt 1",
          "page Mia 5.00"}},
        {"a stopped till's receipt voided before any day-end",
         {"killedprint Zoë", "lockfiles 1", "restart", "voidreceipt 1", "page Zoë 5.00", "lockfiles 1", "dayend",
          "counted 0.00", "lockfiles 0"}},
        // Every name of the database leads to one set of lock files, beside its own file: a station that
        // names it otherwise is refused while this one's day-end runs, and its receipt whose print is on
        // screen is left out of this one's day-end.
        {"a second day-end at a station naming the database through a link",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "name link", "dayend otherstation",
          "counted 5.00", "sell Mia 3.00", "page Mia 3.00", "cash 3.00", "process", "stationdayend", "counted 8.00",
          "standing 8.00", "lockfiles 0"}},
        {"a second day-end at a station naming the database by a relative name",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "name relative", "dayend otherstation",
          "counted 5.00", "standing 5.00", "lockfiles 0"}},
        {"a second day-end at a station naming the database by a name with ..",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "name dotdot", "dayend otherstation",
          "counted 5.00", "standing 5.00", "lockfiles 0"}},
        {"a receipt on screen at a station naming the database through a link",
         {"name link", "dayend takeback Zoë", "counted 0.00", "standing 0.00", "lockfiles 0", "restart",
          "page Zoë 5.00"}},
        {"a stopped till's receipt that named the database through a link",
         {"name link", "killedprint Zoë", "lockfiles 1", "dayend", "counted 5.00", "lockfiles 0"}},
    };
    for (const auto& [name, steps] : cases)
        QTest::newRow(name) << Backend::Sqlite << steps;
}

void TestStations::lockFilesOfAnSqliteShop()
{
    m_countedCash = 0;
    runWaiterSteps();
}

// The day-end's session ends while its documents are on screen (a dropped network, a restarted
// server), and the program opens the connection again by itself. The server let the run's day-end lock
// go with the session: another station's day-end may take its receipts over meanwhile. The run that
// lost its session counts and marks nothing, shows no summary and says why; each receipt's cash is
// counted once, by the run that marked it, or by the next day-end when no other ran.
void TestStations::dayEndThatLostItsSession_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("steps");
    const QList<QPair<const char*, QStringList>> cases = {
        {"another station's day-end meanwhile",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "dayend lost other", "counted 5.00",
          "standing 5.00", "page Mia 0.00", "sell Mia 3.00", "page Mia 3.00", "cash 3.00", "process", "dayend",
          "counted 8.00", "standing 8.00", "live 0"}},
        {"no other day-end",
         {"sell Mia 5.00", "page Mia 5.00", "cash 5.00", "process", "dayend lost", "counted 0.00",
          "dayend", "counted 5.00", "standing 5.00", "live 0"}},
    };
    for (Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& [name, steps] : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(b) + QLatin1Char(' ') + QLatin1String(name)))
                << b << steps;
    }
}

void TestStations::dayEndThatLostItsSession()
{
    m_countedCash = 0;
    runWaiterSteps();
}

void TestStations::voidedPartPaymentIsOwedAgain_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("account");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::newRow(qPrintable(name + QStringLiteral(" table"))) << b << kTable;
        QTest::newRow(qPrintable(name + QStringLiteral(" client account"))) << b << 3000;
    }
}

namespace {

// `waiter` rings up `amount` on `account` (a table or a client) and prints its bill ("F8 Print Bill"),
// or with `refund` posts it as a refund.
void sellOn(Sales* w, int account, double amount, const QString& waiter, bool refund = false)
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
        return d->result();
    });
    utils->setWaiter(waiter);
    utils->setDetails(account);
    addLine(w->VendListView, {QStringLiteral("APPLE"), 1, amount}, QStringLiteral("OWN"));
    if (refund)
        w->refundInvoice();
    else
        w->processInvoice();
    QCOMPARE(prompts.pending(), 0);
}

// The bills the receipt page of `account` lists: number=amount.
QStringList listedBills(Sales* w)
{
    QStringList out;
    for (int i = 0; i < w->PayListView->topLevelItemCount(); ++i)
        out << w->PayListView->topLevelItem(i)->text(1);
    return out;
}

// The account's invoices in its history at the till (every period): number=the receipt that paid it,
// empty while unpaid.
QStringList invoiceHistory(Sales* w, int account)
{
    utils->setDetails(account);
    w->comboBox5->setCurrentIndex(4);
    w->historyPeriod(4);
    QStringList out;
    const auto* view = w->findChild<QTreeWidget*>(QStringLiteral("InvoiceListView"));
    for (int i = 0; view && i < view->topLevelItemCount(); ++i)
        out << view->topLevelItem(i)->text(0) + QLatin1Char('=') + view->topLevelItem(i)->text(3);
    return out;
}

// The invoices of `account` that the report "Outstanding Invoices" lists, in its order.
QStringList outstandingReported(Sales* w, int account)
{
    QStringList out;
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("ReporterGui"), [&out, account](QDialog* d) {
        const QAbstractItemModel* model = d->findChild<QTreeView*>(QStringLiteral("list"))->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 1).data().toString() == QString::number(account))
                out << model->index(i, 4).data().toString();
        }
        return 0;
    });
    auto* report = w->findChild<QAction*>(QStringLiteral("ViewReportsGroupOutstanding_InvoicesAction"));
    report->setEnabled(true);
    report->trigger();
    if (prompts.pending() != 0)
        out << QStringLiteral("(no report)");
    return out;
}

} // namespace

// A part payment voided on a table or a client account after the rest was paid: the bill that the
// remaining payment no longer covers is owed again, listed on the page, and the page asks for it
// beside the next party's bill, across a restart.
void TestStations::voidedPartPaymentIsOwedAgain()
{
    QFETCH(Backend, backend);
    QFETCH(int, account);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (3000, 'Zoë Ørsted')")));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(openTill());

    sellOn(m_window, account, 10, QStringLiteral("Ben"));
    utils->setWaiter(QStringLiteral("Ben"));
    tender(m_window, account, QStringLiteral("4.00"));
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("10.00"));
    utils->setDetails(account);
    m_window->processReceipt();
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, account, QStringLiteral("6.00"));
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("6.00"));
    utils->setDetails(account);
    m_window->processReceipt();
    const QStringList receipts = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber"));
    QCOMPARE(receipts.size(), 2);
    tender(m_window, account, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("0.00"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Receipt")).answer(QStringLiteral("wrong tender"));
        utils->voidReceipt(receipts.first().toInt());
        QCOMPARE(prompts.pending(), 0);
    }

    QVERIFY(restartTill());
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, account, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("4.00"));
    QCOMPARE(listedBills(m_window), QStringList{"10.00"});

    // The next party's bill does not hide the rest of the first.
    sellOn(m_window, account, 7, QStringLiteral("Mia"));
    tender(m_window, account, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("11.00"));
    tender(m_window, account, QStringLiteral("11.00"));
    utils->setDetails(account);
    m_window->processReceipt();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=:a AND "
                                         "Description NOT IN ('VR','VI','Q')"),
                  {{QStringLiteral("a"), account}})
                 .value(0)
                 .toDouble(),
             0.0);
    tender(m_window, account, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(listedBills(m_window), QStringList{});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=:a AND Description='I' "
                                         "AND CrossRef=0"),
                  {{QStringLiteral("a"), account}}),
             QStringList{"0"});
}

void TestStations::voidReopensOnlyUncoveredBills_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<bool>("partFirst");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("listed");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        for (const auto& [place, account] : {qMakePair("client account", 3000), qMakePair("table", kTable)}) {
            for (const char* credit : {"refund", "interest"})
                QTest::addRow("%s %s, %s, the later part payment voided", name.constData(), place, credit)
                    << b << account << QString::fromLatin1(credit) << false << QStringLiteral("5.00")
                    << QStringList{"5.00"};
        }
        // What stands after the void does not cover the first bill: 6.00 against 10.00.
        for (const char* credit : {"refund", "interest"})
            QTest::addRow("%s client account, %s, the first part payment voided", name.constData(), credit)
                << b << 3000 << QString::fromLatin1(credit) << true << QStringLiteral("9.00")
                << QStringList{"10.00", "5.00"};
        // The interest is charged after the receipt, on bill 3's arrears: no payment meets it, and it is
        // owed beside bill 3, as an open bill is.
        for (const auto& [place, account] : {qMakePair("client account", 3000), qMakePair("table", kTable)})
            QTest::addRow("%s %s, interest charged after the receipt, the part payment voided", name.constData(), place)
                << b << account << QStringLiteral("later interest") << false << QStringLiteral("6.00")
                << QStringList{"5.00"};
    }
}

// Bill 1 of 10.00 on a client account or a table, then a credit: a refund of 3.00, or a month later
// 1.00 of interest on it. The page asks 7.00 (11.00), and a receipt pays it and marks bill 1; bill 3 of
// 5.00 follows with a part payment of 2.00, which is voided. The receipt, the refund and the interest
// still stand, and they cover bill 1: it stays paid on the page, in the account's history and in the
// outstanding invoices, its void is still refused, and the page asks the 5.00 the account owes, before
// and after a restart. When the voided part payment was one of the two that paid bill 1 (4.00 before
// the receipt that marked it), what stands no longer covers it, and it is owed again. With "later
// interest" the receipt pays bill 1 alone and the month's run charges 1.00 on bill 3 after it: bill 1
// stays paid, and the page asks bill 3 and the interest. What the page asks then settles the account.
void TestStations::voidReopensOnlyUncoveredBills()
{
    QFETCH(Backend, backend);
    QFETCH(int, account);
    QFETCH(QString, credit);
    QFETCH(bool, partFirst);
    QFETCH(QString, asked);
    QFETCH(QStringList, listed);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (3000, 'Zoë Ørsted')")));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QDateTime now(QDate(2024, 1, 15), QTime(12, 0));
    const auto clock = Platform::setClock([&now] { return now; });
    const auto restoreClock = qScopeGuard([&clock] { Platform::setClock(clock); });
    QVERIFY(openTill());

    const Sql::Bindings onAccount = {{QStringLiteral("a"), account}};
    const auto lastOf = [&](const char* code) {
        return rows(t.db(),
                    QStringLiteral("SELECT MAX(MyNumber) FROM Journal WHERE AccountNumber=:a AND Description='%1'")
                        .arg(QLatin1String(code)),
                    onAccount)
            .value(0);
    };
    const auto markOf = [&](const QString& bill) {
        return rows(t.db(), QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=:n AND Description='I'"),
                    {{QStringLiteral("n"), bill}})
            .value(0);
    };
    // The page filled for the account, asking what the account's rows come to.
    const auto page = [&](const QString& expected) {
        utils->setWaiter(QStringLiteral("Mia"));
        tender(m_window, account, QString());
        QCOMPARE(m_window->CurBalEdit->text(), expected);
        const double owed = rows(t.db(),
                                 QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=:a AND "
                                                "Description NOT IN ('VR','VI','Q')"),
                                 onAccount)
                                .value(0)
                                .toDouble();
        QCOMPARE(m_window->CurBalEdit->text(), TypedNumber::write(owed, TypedNumber::Kind::Money));
    };
    const auto pay = [&](const QString& cash) {
        tender(m_window, account, cash);
        utils->setDetails(account);
        m_window->processReceipt();
        return lastOf("R");
    };

    // A month on, the month's interest run at `rate` per cent.
    const auto chargeInterest = [&](double rate) {
        now = now.addMonths(1);
        utils->arrearsInterest = rate;
        utils->setDetails(account);
        return utils->processInterest();
    };
    const bool laterInterest = credit == QLatin1String("later interest");

    sellOn(m_window, account, 10, QStringLiteral("Mia"));
    const QString bill1 = lastOf("I");
    if (credit == QLatin1String("refund"))
        sellOn(m_window, account, 3, QStringLiteral("Mia"), true);
    else if (!laterInterest)
        QVERIFY(chargeInterest(10));
    page(credit == QLatin1String("refund") ? QStringLiteral("7.00")
         : laterInterest                   ? QStringLiteral("10.00")
                                           : QStringLiteral("11.00"));
    QString part;
    if (partFirst) {
        part = pay(QStringLiteral("4.00"));
        page(credit == QLatin1String("refund") ? QStringLiteral("3.00") : QStringLiteral("7.00"));
    }
    const QString paid = pay(m_window->CurBalEdit->text());
    QCOMPARE(markOf(bill1), paid);
    sellOn(m_window, account, 5, QStringLiteral("Mia"));
    const QString bill3 = lastOf("I");
    if (laterInterest) {
        QVERIFY(chargeInterest(20));
        page(QStringLiteral("6.00"));
    }
    if (!partFirst)
        part = pay(QStringLiteral("2.00"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Receipt")).answer(QStringLiteral("wrong tender"));
        utils->voidReceipt(part.toInt());
        QCOMPARE(prompts.pending(), 0);
    }

    for (int restarted = 0; restarted < 2; ++restarted) {
        if (restarted)
            QVERIFY(restartTill());
        const QString paidBy = partFirst ? QString() : paid;
        QCOMPARE(markOf(bill1), partFirst ? QStringLiteral("0") : paid);
        page(asked);
        QStringList shown = listedBills(m_window);
        shown.sort();
        QCOMPARE(shown, listed);
        QCOMPARE(invoiceHistory(m_window, account),
                 (QStringList{bill1 + QLatin1Char('=') + paidBy, bill3 + QLatin1Char('=')}));
        QCOMPARE(outstandingReported(m_window, account), partFirst ? (QStringList{bill1, bill3}) : QStringList{bill3});
        if (!partFirst) {
            ScriptedPrompts prompts;
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Void Invoice"))
                .textContains(QStringLiteral("You may not Void an Invoice that has been paid"));
            utils->voidInvoice(bill1.toInt());
            QCOMPARE(prompts.pending(), 0);
        }
    }
    const QString settled = pay(asked);
    page(QStringLiteral("0.00"));
    QCOMPARE(listedBills(m_window), QStringList{});
    QCOMPARE(markOf(bill3), settled);
}

void TestStations::twoTillsOfOneWaiter_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("sale");
    QTest::addColumn<QString>("left");
    for (const auto& [name, backend] :
         {qMakePair("mariadb", Backend::MariaDb), qMakePair("postgresql", Backend::PostgreSql)}) {
        QTest::newRow(name) << backend << true << QStringLiteral("0.00");
        // A credit kept at each till: the second waits for the first although the waiter had no row.
        QTest::addRow("%s, a waiter with no rows yet", name) << backend << false << QStringLiteral("-5.00");
    }
}

namespace {

// Whether another connection waits for a lock on MariaDB: a statement of its that has run for 200 ms
// (the tests' other connections are idle), read from the list of the user's own connections.
constexpr const char* kMariaDbWaiting = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                                        "AND INFO IS NOT NULL AND TIME_MS > 200";

// Another till of the same waiter taking the whole of her 5.00 on its own connection: it holds the
// waiter as "F8 Process" does, posts its receipt, and keeps its transaction open until a second
// connection sees another transaction waiting for a lock (or it is told to go on), then commits.
class HeldReceipt : public QThread
{
public:
    HeldReceipt(ConnectionParams params, DbFamily family) : m_params(std::move(params)), m_family(family) {}
    std::atomic<bool> held{false};
    std::atomic<bool> go{false};
    std::atomic<bool> sawWaiter{false};
    QString error;

protected:
    void run() override
    {
        {
            if (!DbConnection::open(m_params, QStringLiteral("heldTill"), &error)
                || !DbConnection::open(m_params, QStringLiteral("heldWatch"), &error)) {
                held = true;
                return;
            }
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("heldTill"));
            QSqlQuery q(db);
            WaiterAccount::State state;
            const bool posted = db.transaction() && WaiterAccount::hold(q, 1, QStringLiteral("Mia"))
                                && WaiterAccount::read(q, 1, QStringLiteral("Mia"), &state)
                                && q.exec(QStringLiteral("INSERT INTO Receipt (MyNumber, AccountNumber, CashAmount, "
                                                         "Waiter) VALUES (900, 1, 5, 'Mia')"))
                                && q.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, "
                                                         "MyNumber, Waiter) VALUES (1, 'R', -5, 900, 'Mia')"));
            if (!posted)
                error = q.lastError().text() + db.lastError().text();
            held = true;
            QSqlQuery watch(QSqlDatabase::database(QStringLiteral("heldWatch")));
            const QString waiting = m_family == DbFamily::MySql
                                        ? QString::fromLatin1(kMariaDbWaiting)
                                        : QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted");
            for (int polls = 0; posted && !go && polls < 3000; ++polls) {
                if (watch.exec(waiting) && watch.next() && watch.value(0).toInt() > 0) {
                    sawWaiter = true;
                    break;
                }
                QThread::msleep(10);
            }
            watch.finish();
            if (posted && !db.commit())
                error = db.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("heldTill"));
        QSqlDatabase::removeDatabase(QStringLiteral("heldWatch"));
    }

private:
    ConnectionParams m_params;
    DbFamily m_family;
};

} // namespace

// Two tills of one waiter take her 5.00 sale at once: 5.00 at one, held open on its own connection,
// while 3.00 is tendered at the other. The second waits for the first, then reads the balance it left
// and posts nothing: 5.00 taken in all, and its page then asks nothing. A waiter with nothing posted
// yet is held the same: the other till keeps 5.00 of credit, and this one's 3.00 of credit waits, then
// is refused, and the page shows the credit the other left.
void TestStations::twoTillsOfOneWaiter()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QFETCH(bool, sale);
    QFETCH(QString, left);
    QVERIFY(prepare(t.db()));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(openTill());
    if (sale)
        sellCash(m_window, {QStringLiteral("APPLE"), 1, 5}, QStringLiteral("Mia"));
    m_window->checkBox4->setChecked(!sale);
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, 1, QStringLiteral("3.00"));
    QCOMPARE(m_window->CurBalEdit->text(), sale ? QStringLiteral("5.00") : QStringLiteral("0.00"));

    HeldReceipt other(t.params(), t.family());
    other.start();
    while (!other.held)
        QThread::msleep(5);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("no longer owed"));
        utils->setDetails(1);
        m_window->processReceipt();
        other.go = true;
        QVERIFY(other.wait(60000));
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
    QVERIFY(other.sawWaiter);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT SUM(CashAmount) FROM Receipt")).value(0).toDouble(), 5.0);
    QCOMPARE(m_window->CurBalEdit->text(), left);
}

void TestStations::saleBetweenTheReceiptsReads_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("mariadb") << Backend::MariaDb;
    QTest::newRow("postgresql") << Backend::PostgreSql;
}

// Another till of the same waiter rings up a 2.50 sale while "F8 Process" here has read her balance
// (5.00) and not yet her bills. The sale must come after the receipt, not between its reads: the
// receipt marks only the 5.00 sale whose money it took, and her page then asks the 2.50, still open.
void TestStations::saleBetweenTheReceiptsReads()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(openTill(&t));
    sellCash(m_window, {QStringLiteral("APPLE"), 1, 5}, QStringLiteral("Mia"));
    const QString paid = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='I'")).value(0);
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, 1, QStringLiteral("5.00"));
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("5.00"));

    // The other till's sale is started between the reads, and let run until it has posted or is seen
    // waiting for a lock.
    const QString waiting = backend == Backend::MariaDb
                                ? QString::fromLatin1(kMariaDbWaiting)
                                : QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted");
    std::unique_ptr<QProcess> other;
    WaiterAccount::setBetweenReads([&]() {
        if (other)
            return;
        other.reset(startStation(t, QStringLiteral("cash"), 0, 1));
        QSqlQuery watch(QSqlDatabase::database(QStringLiteral("till2")));
        for (int polls = 0; polls < 6000 && !other->waitForFinished(10); ++polls) {
            if (watch.exec(waiting) && watch.next() && watch.value(0).toInt() > 0)
                break;
        }
    });
    utils->setDetails(1);
    m_window->processReceipt();
    WaiterAccount::setBetweenReads({});
    QVERIFY(other);
    QVERIFY(other->state() == QProcess::NotRunning || other->waitForFinished(60000));
    QVERIFY2(other->exitCode() == 0, other->readAllStandardError().constData());

    const QStringList marks = rows(t.db(), QStringLiteral("SELECT MyNumber, CrossRef FROM Journal WHERE "
                                                          "Description='I' ORDER BY MyNumber"));
    const QString receipt = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='R'")).value(0);
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks.at(0), QStringLiteral("%1|%2").arg(paid, receipt));
    QCOMPARE(marks.at(1).section(QLatin1Char('|'), 1), QStringLiteral("0"));
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, 1, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("2.50"));
    QCOMPARE(m_window->PayListView->topLevelItemCount(), 1);
    QCOMPARE(m_window->PayListView->topLevelItem(0)->text(0), marks.at(1).section(QLatin1Char('|'), 0, 0));
}

KELVARIN_TEST_MAIN_WITH_STATIONS(TestStations, stationMain)

// A client's part payment left a credit once a bill was voided, the credit was paid out, and then the
// part payment was voided: the client owes the open bill and the money paid out, which belongs to no
// bill. With every bill chosen the page asks the whole balance, not only the bills it lists.
void TestStations::paidOutCreditOfAVoidedPaymentIsOwed()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(prepare(t.db()));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (3000, 'Zoë Ørsted')")));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(openTill());
    constexpr int kClient = 3000;
    const auto owed = [&t] {
        return rows(t.db(),
                    QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=3000 AND "
                                   "Description NOT IN ('VR','VI','Q')"))
            .value(0)
            .toDouble();
    };

    sellOn(m_window, kClient, 10, QStringLiteral("Mia"));
    sellOn(m_window, kClient, 16, QStringLiteral("Mia"));
    const QStringList bills =
        rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='I' ORDER BY MyNumber"));
    QCOMPARE(bills.size(), 2);
    tender(m_window, kClient, QStringLiteral("20.00"));
    utils->setDetails(kClient);
    m_window->processReceipt();
    const QString part = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")).value(0);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Invoice")).answer(QStringLiteral("wrong party"));
        utils->voidInvoice(bills.at(1).toInt());
        QCOMPARE(prompts.pending(), 0);
    }
    // The credit of 10.00 is paid out: the till fills Cash with it.
    tender(m_window, kClient, QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("-10.00"));
    utils->setDetails(kClient);
    m_window->processReceipt();
    QVERIFY(qAbs(owed()) < 0.005);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Void Receipt")).answer(QStringLiteral("wrong tender"));
        utils->voidReceipt(part.toInt());
        QCOMPARE(prompts.pending(), 0);
    }

    QVERIFY(restartTill());
    utils->setWaiter(QStringLiteral("Mia"));
    tender(m_window, kClient, QString());
    QCOMPARE(listedBills(m_window), QStringList{"10.00"});
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("20.00"));
    tender(m_window, kClient, QStringLiteral("20.00"));
    utils->setDetails(kClient);
    m_window->processReceipt();
    QVERIFY(qAbs(owed()) < 0.005);
    tender(m_window, kClient, QString());
    QCOMPARE(listedBills(m_window), QStringList{});
}

#include "tst_stations.moc"
