#include "TestDatabase.h"
#include "Golden.h"
#include "Teardown.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QApplication>
#include <QDialog>
#include <QDomDocument>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

// Kitchen and label slips on each of the three databases: the print documents, the routing of lines by
// the department's printer mask, the printed marks, and the marks put back when a slip does not go out.
class TestKitchen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void goldenDocuments_data();
    void goldenDocuments();
    void slipThatDoesNotGoOutIsSentAgain_data();
    void slipThatDoesNotGoOutIsSentAgain();
    void clientNameAsTyped_data();
    void clientNameAsTyped();
    void failuresGiveNoSlip_data();
    void failuresGiveNoSlip();
    void slipsWaitForNoLock_data();
    void slipsWaitForNoLock();
    void twoStationsPrintEachLineOnce_data();
    void twoStationsPrintEachLineOnce();

private:
    std::function<QDateTime()> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

using TestSql::exec;

const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);
const int kInvoice = 31;

struct Line {
    int number;
    const char* category;
    const char* department;
    double quantity;
    double price;
    const char* description;
    const char* unit;
    int printed;
};

// One order of a table: grill, bar and pizza lines, a modifier, remarks, a note, odd quantities, a line
// printed on an earlier posting and one of a department that prints nowhere.
const Line kOrder[] = {
    {1, "Food", "Grill", 1, 20, "Steak", "plate", 0},
    {2, "Food", "", 1, 0, "no salt", "each", 0}, // modifier: follows the steak to the grill
    {3, "Food", "Grill", 2, 30, "Burger", "each", 0},
    {4, "Remarks", "", 1, 0, "well done please", "", 0},   // follows the burger
    {5, "Notes", "Grill", 1, 0, "kitchen note", "", 0},    // never printed, never marked
    {6, "Food", "Grill", 0.4, 4, "Side salad", "kg", 0},   // whole quantity 0: prints empty
    {7, "Food", "Grill", 2.5, 10, "Ribs", "kg", 0},        // 2 (halves to even)
    {8, "Food", "Grill", 3.5, 10, "Wings", "kg", 0},       // 4
    {9, "Drinks", "Bar", 2, 6, "Cola", "glass", 0},        // labels only
    {10, "Food", "Pizza", 1, 12, "Margherita", "each", 0}, // both printers
    {11, "Remarks", "", 1, 0, "extra cheese", "", 0},      // follows the pizza
    {12, "Food", "Grill", 1, 9, "Fries", "each", 1},       // printed on an earlier posting
    {13, "Food", "Office", 1, 5, "Gift card", "each", 0},  // mask 0
};

bool addOrder(const QSqlDatabase& db, const QString& client, const QString& coldDrink = QStringLiteral("Cola"))
{
    const struct {
        const char* name;
        int mask;
    } departments[] = {{"Grill", 2}, {"Bar", 1}, {"Pizza", 3}, {"Office", 0}};
    for (const auto& d : departments) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Departments (Department, Rank, Image, Printer) VALUES (:d, 0, '', :m)"),
                  {{QStringLiteral("d"), QString::fromLatin1(d.name)}, {QStringLiteral("m"), d.mask}}))
            return false;
    }
    if (!exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES (:name, 5)"),
              {{QStringLiteral("name"), client}}))
        return false;
    if (!exec(db,
              QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, MyNumber, SequenceNo, Waiter) "
                             "VALUES (:date, 5, 'P', :n, 42, 'Mia')"),
              {{QStringLiteral("date"), QStringLiteral("2026-03-14")}, {QStringLiteral("n"), kInvoice}}))
        return false;
    for (const Line& l : kOrder) {
        const QString description = QString::fromLatin1(l.description) == QLatin1String("Cola")
                                        ? coldDrink
                                        : QString::fromLatin1(l.description);
        if (!exec(db,
                  QStringLiteral("INSERT INTO InvoiceItem (MyNumber, MyDate, InvoiceNumber, Quantity, Category, "
                                 "Department, Code, UnitOfMeasure, Price, Description, Printed) VALUES (:n, :date, "
                                 ":inv, :qty, :cat, :dept, 'X1', :uom, :price, :descr, :printed)"),
                  {{QStringLiteral("n"), l.number},
                   {QStringLiteral("date"), QStringLiteral("2026-03-14")},
                   {QStringLiteral("inv"), kInvoice},
                   {QStringLiteral("qty"), l.quantity},
                   {QStringLiteral("cat"), QString::fromLatin1(l.category)},
                   {QStringLiteral("dept"), QString::fromLatin1(l.department)},
                   {QStringLiteral("uom"), QString::fromLatin1(l.unit)},
                   {QStringLiteral("price"), l.price},
                   {QStringLiteral("descr"), description},
                   {QStringLiteral("printed"), l.printed}}))
            return false;
    }
    return true;
}

// The lines whose Printed mark is set, in number order.
QList<int> printedLines(const QSqlDatabase& db)
{
    QList<int> lines;
    QSqlQuery q(db);
    if (!Sql::exec(
            q, QStringLiteral("SELECT MyNumber, Printed FROM InvoiceItem WHERE InvoiceNumber=:inv ORDER BY MyNumber"),
            {{QStringLiteral("inv"), kInvoice}}))
        return {-1};
    while (q.next()) {
        if (q.value(1).toInt() != 0)
            lines << q.value(0).toInt();
    }
    return lines;
}

// The golden file `name` of this test's folder.
bool matchesGolden(const QString& name, const QString& actual)
{
    return Golden::matches(kDataDir + QStringLiteral("/kitchen/") + name, actual);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sends both printers' slips to files, as a raw slip printer would get them.
void printToFiles(Utility& u, const QString& labelFile, const QString& kitchenFile)
{
    Settings::write(QStringLiteral("/LabelPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/KitchenPrinter/Mode"), QStringLiteral("slip"));
    u.docPrint->labelPrinter->setOutputFileName(labelFile);
    u.docPrint->kitchenPrinter->setOutputFileName(kitchenFile);
}

} // namespace

void TestKitchen::init()
{
    settings = Settings::open();
    // The templates in the source tree serve as the installed ones.
    Settings::write(QStringLiteral("/Global/InstallDir"), kDataDir + QStringLiteral("/../../.."));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(19, 5, 7)); });
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestKitchen::cleanup()
{
    Platform::setClock(m_clock);
    m_dir.reset();
    Teardown::closeSettings();
    // Every way out gives the wait cursor back.
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestKitchen::goldenDocuments_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("labelFirst");
    QTest::addColumn<QString>("kitchenGolden");
    QTest::addColumn<QList<int>>("kitchenLines");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        // As a posting does it: the label slip first, which takes the pizza lines (mask 3) away from
        // the kitchen.
        QTest::addRow("%s label then kitchen", qPrintable(name))
            << b << true << QStringLiteral("kitchen.xml") << QList<int>{1, 2, 3, 4, 6, 7, 8};
        // With the label printer off, the lines of both printers go to the kitchen.
        QTest::addRow("%s kitchen alone", qPrintable(name))
            << b << false << QStringLiteral("kitchen-alone.xml") << QList<int>{1, 2, 3, 4, 6, 7, 8, 10, 11};
    }
}

// Steak, its modifier, a blank separator, the burger and its remark; a salad of 0.4 with an empty whole
// quantity; the separator again before the ribs (2.5 gives 2) and the wings (3.5 gives 4). Notes, lines
// printed before and lines of a department with mask 0 never appear and are never marked.
void TestKitchen::goldenDocuments()
{
    QFETCH(Backend, backend);
    QFETCH(bool, labelFirst);
    QFETCH(QString, kitchenGolden);
    QFETCH(QList<int>, kitchenLines);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addOrder(t.db(), QStringLiteral("Harbour Table")));
    Utility u;
    u.locale = QLocale::c();
    u.waiter = QStringLiteral("Mia");
    u.user = QStringLiteral("carla");
    Settings::write(QStringLiteral("/KitchenPrinter/Preview"), QStringLiteral("ON"));

    QList<int> labelLines;
    if (labelFirst) {
        const QString label = u.buildKitchen(kInvoice, 1, &labelLines);
        QVERIFY(matchesGolden(QStringLiteral("label.xml"), label));
        QCOMPARE(labelLines, (QList<int>{9, 10, 11}));
        QCOMPARE(printedLines(t.db()), (QList<int>{9, 10, 11, 12}));
    }
    QList<int> taken;
    const QString kitchen = u.buildKitchen(kInvoice, 2, &taken);
    QVERIFY(matchesGolden(kitchenGolden, kitchen));
    QCOMPARE(taken, kitchenLines);

    QList<int> expectedPrinted = labelLines + kitchenLines + QList<int>{12};
    std::sort(expectedPrinted.begin(), expectedPrinted.end());
    QCOMPARE(printedLines(t.db()), expectedPrinted);

    // The next posting finds nothing left for either printer.
    QList<int> none;
    QCOMPARE(u.buildKitchen(kInvoice, 2, &none), QString());
    if (labelFirst)
        QCOMPARE(u.buildKitchen(kInvoice, 1, &none), QString());
    QVERIFY(none.isEmpty());
}

void TestKitchen::slipThatDoesNotGoOutIsSentAgain_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("wentOut");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s both print", qPrintable(name)) << b << QString() << 3;
        QTest::addRow("%s kitchen declined", qPrintable(name)) << b << QStringLiteral("declined") << 1;
        QTest::addRow("%s kitchen printer fails", qPrintable(name)) << b << QStringLiteral("printer") << 1;
        QTest::addRow("%s label with a control character", qPrintable(name)) << b << QStringLiteral("control") << 3;
    }
}

// Both slips are built (and their lines marked) before either prints. A slip that does not go out has
// its lines put back, and the next posting sends them; the other printer's lines stay printed.
void TestKitchen::slipThatDoesNotGoOutIsSentAgain()
{
    QFETCH(Backend, backend);
    QFETCH(QString, fault);
    QFETCH(int, wentOut);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    // A control character has no place in an XML document: it goes into the label as a mark, and the
    // label prints.
    const QString drink = fault == QLatin1String("control") ? QStringLiteral("Cola\x01") : QStringLiteral("Cola");
    QVERIFY(addOrder(t.db(), QStringLiteral("Harbour Table"), drink));
    Utility u;
    const QString labelFile = m_dir->filePath(QStringLiteral("label.prn"));
    const QString kitchenFile = m_dir->filePath(QStringLiteral("kitchen.prn"));
    printToFiles(u, labelFile,
                 fault == QLatin1String("printer") ? m_dir->filePath(QStringLiteral("missing/k.prn")) : kitchenFile);
    const QList<int> label = {9, 10, 11};
    const QList<int> kitchen = {1, 2, 3, 4, 6, 7, 8};

    {
        ScriptedPrompts prompts;
        auto close = [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("pushButton4"))->click();
            return d->result();
        };
        if (fault == QLatin1String("declined")) {
            Settings::write(QStringLiteral("/KitchenPrinter/Preview"), QStringLiteral("ON"));
            prompts.expectDialog(QStringLiteral("DocPrintGui"), close);
        } else if (fault == QLatin1String("printer")) {
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin Error"))
                .textContains(QStringLiteral("Error creating slip printer file"));
            prompts.expectDialog(QStringLiteral("DocPrintGui"), close);
        }
        QCOMPARE(u.printKitchenSlips(kInvoice), wentOut);
        QCOMPARE(prompts.pending(), 0);
    }
    QList<int> stayed =
        QList<int>{12} + ((wentOut & 1) ? label : QList<int>{}) + ((wentOut & 2) ? kitchen : QList<int>{});
    std::sort(stayed.begin(), stayed.end());
    QCOMPARE(printedLines(t.db()), stayed);
    if (wentOut & 1)
        QVERIFY(readFile(labelFile).contains("MARGHERITA"));
    if (fault == QLatin1String("control"))
        QVERIFY2(readFile(labelFile).contains("COLA?"), readFile(labelFile).constData());
    if (wentOut & 2)
        QVERIFY(readFile(kitchenFile).contains("BURGER"));
    if (wentOut == 3)
        return;

    // The next posting sends what did not go out, and only that.
    Settings::write(QStringLiteral("/KitchenPrinter/Preview"), QString());
    QFile::remove(labelFile);
    QFile::remove(kitchenFile);
    printToFiles(u, labelFile, kitchenFile);
    if (fault == QLatin1String("invalid")) {
        // The label lines come back for as long as their document cannot be read.
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return int(QDialog::Rejected); });
        QCOMPARE(u.printKitchenSlips(kInvoice), 0);
        QCOMPARE(printedLines(t.db()), stayed);
        return;
    }
    QCOMPARE(u.printKitchenSlips(kInvoice), 3 - wentOut);
    QCOMPARE(printedLines(t.db()), (QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
    QCOMPARE(QFile::exists(labelFile), !(wentOut & 1));
    QCOMPARE(QFile::exists(kitchenFile), !(wentOut & 2));
    if (!(wentOut & 2)) {
        const QByteArray slip = readFile(kitchenFile);
        QVERIFY(slip.contains("STEAK") && slip.contains("WINGS"));
        QVERIFY(!slip.contains("MARGHERITA"));
    }
}

void TestKitchen::clientNameAsTyped_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("mode");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s slip", qPrintable(name)) << b << QStringLiteral("slip");
        QTest::addRow("%s slip40", qPrintable(name)) << b << QStringLiteral("slip40");
    }
}

// A client name, a waiter and a line with the characters XML reserves gives a document the engine
// reads, and the slip shows them as they were typed.
void TestKitchen::clientNameAsTyped()
{
    QFETCH(Backend, backend);
    QFETCH(QString, mode);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    const QString client = QStringLiteral("O'Hara & \"Sons\" <1> Ça");
    QVERIFY(addOrder(t.db(), client));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE InvoiceItem SET Description='fish & chips', UnitOfMeasure='<1kg>' "
                                        "WHERE MyNumber=1")));
    Utility u;
    u.waiter = QStringLiteral("D'Arcy");
    Settings::write(QStringLiteral("/KitchenPrinter/Mode"), mode);
    Settings::write(QStringLiteral("/KitchenPrinter/Preview"), QStringLiteral("ON"));

    QString doc = u.buildKitchen(kInvoice, 2);
    QVERIFY(!doc.isEmpty());
    u.docPrint->parseXml(doc);
    QCOMPARE(u.docPrint->rootElement.tagName(), QStringLiteral("ondrema"));
    const QString slip = u.docPrint->slipText;
    QVERIFY2(slip.contains(QStringLiteral("O'Hara & \"Sons\" <1> \u00c7a")), qPrintable(slip));
    QVERIFY2(slip.contains(QStringLiteral("D'Arcy")), qPrintable(slip));
    QVERIFY2(slip.contains(QStringLiteral("FISH & CHIPS")), qPrintable(slip));
    QVERIFY2(slip.contains(QStringLiteral("<1kg>")), qPrintable(slip));
    QVERIFY(!slip.contains(QStringLiteral("&apos;")) && !slip.contains(QStringLiteral("&quot;")));
}

void TestKitchen::failuresGiveNoSlip_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("failure");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s no such invoice", qPrintable(name)) << b << QStringLiteral("invoice");
        QTest::addRow("%s departments fail", qPrintable(name)) << b << QStringLiteral("departments");
    }
}

// No slip and no marks left behind.
void TestKitchen::failuresGiveNoSlip()
{
    QFETCH(Backend, backend);
    QFETCH(QString, failure);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addOrder(t.db(), QStringLiteral("Harbour Table")));
    Utility u;
    ScriptedPrompts prompts;
    int invoice = kInvoice;
    if (failure == QLatin1String("invoice")) {
        invoice = 99;
        QTest::ignoreMessage(QtWarningMsg, "I Can't locate Invoice # 99");
    } else {
        QSqlQuery drop(t.db());
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE Departments")));
        // The departments are read before the lines: the first of those reads fails.
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("FROM Departments"));
    }
    QList<int> taken;
    QCOMPARE(u.buildKitchen(invoice, 2, &taken), QString());
    QVERIFY(taken.isEmpty());
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(printedLines(t.db()), (QList<int>{12}));
}

void TestKitchen::slipsWaitForNoLock_data()
{
    QTest::addColumn<Backend>("backend");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

// With a scratch table `temp` left behind by an earlier version of the program, no slip waits: a
// printer that no department sends lines to gets an empty slip, an order in a shop whose departments
// print nowhere prints nothing, and a printer that gets lines prints them.
void TestKitchen::slipsWaitForNoLock()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addOrder(t.db(), QStringLiteral("Harbour Table")));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Departments SET Printer=2 WHERE Printer=3")));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Departments SET Printer=0 WHERE Printer=1")));
    Utility u;
    QVERIFY(u.initClass(false));
    printToFiles(u, m_dir->filePath(QStringLiteral("label.prn")), m_dir->filePath(QStringLiteral("kitchen.prn")));

    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("CREATE TABLE temp (x INT)")));
    int waits = 0;
    const auto sleeper = Platform::setSleeper([&](int) { ++waits; });
    const auto restore = qScopeGuard([&] { Platform::setSleeper(sleeper); });

    QCOMPARE(u.buildKitchen(kInvoice, 1), QString());
    QCOMPARE(waits, 0);
    QCOMPARE(printedLines(t.db()), (QList<int>{12}));

    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Departments SET Printer=0")));
    u.mode = 3;
    QCOMPARE(u.processInvoice(kInvoice, false, nullptr, nullptr, nullptr, false), 0);
    QCOMPARE(waits, 0);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("label.prn"))));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("kitchen.prn"))));

    // The grill still prints in the kitchen, at once.
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Departments SET Printer=2 WHERE Department='Grill'")));
    Settings::write(QStringLiteral("/KitchenPrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(u.buildKitchen(kInvoice, 2).contains(QStringLiteral("STEAK")));
    QCOMPARE(waits, 0);
}

void TestKitchen::twoStationsPrintEachLineOnce_data()
{
    QTest::addColumn<Backend>("backend");
    // On SQLite a station marks its lines holding the database's write lock, so no other station can
    // mark between; and one thread cannot step in there without waiting on itself.
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql})
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

namespace {

// Runs `step` once, the first time the slip being built takes a line (its "iqty" debug line): after
// the station has read the order's lines and before it marks any of them.
std::function<void()> g_atFirstLine;
QtMessageHandler g_previousHandler = nullptr;

void steppingIn(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_atFirstLine && message.startsWith(QLatin1String("iqty"))) {
        const std::function<void()> step = std::move(g_atFirstLine);
        g_atFirstLine = nullptr;
        step();
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// Two stations post one table's order at once: the second station builds its kitchen slip while the
// first has read the lines but not yet marked them. Each line goes on one slip only, that of the
// station whose mark took it.
void TestKitchen::twoStationsPrintEachLineOnce()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addOrder(t.db(), QStringLiteral("Harbour Table")));
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    Utility first;
    Utility second;
    second.connectionName = QStringLiteral("till2");
    for (Utility* u : {&first, &second})
        u->locale = QLocale::c();

    QString secondSlip;
    QList<int> secondLines;
    g_atFirstLine = [&] { secondSlip = second.buildKitchen(kInvoice, 2, &secondLines); };
    g_previousHandler = qInstallMessageHandler(steppingIn);
    QList<int> firstLines;
    const QString firstSlip = first.buildKitchen(kInvoice, 2, &firstLines);
    qInstallMessageHandler(g_previousHandler);
    QVERIFY(!g_atFirstLine);

    const QList<int> kitchen = {1, 2, 3, 4, 6, 7, 8, 10, 11};
    QList<int> both = firstLines + secondLines;
    std::sort(both.begin(), both.end());
    QCOMPARE(both, kitchen);
    QCOMPARE(secondLines, kitchen);
    QCOMPARE(firstSlip, QString());
    for (const char* description : {"STEAK", "BURGER", "WINGS", "MARGHERITA"})
        QCOMPARE(secondSlip.count(QLatin1String(description)), 1);
    QCOMPARE(printedLines(t.db()), (QList<int>{1, 2, 3, 4, 6, 7, 8, 10, 11, 12}));
}

KELVARIN_TEST_MAIN(TestKitchen)
#include "tst_kitchen.moc"
