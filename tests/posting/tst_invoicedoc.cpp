/*
 * Tests how Utility::buildInvoice builds the invoice document on SQLite, MariaDB and PostgreSQL.
 * Each test opens a schema, fills SysInfo, Clients, Journal, Invoice and line rows through the
 * helpers in the anonymous namespace, and only then calls openServices() to create the global
 * `utils`. The built text is compared with a golden file, then parsed by parseDocument() and
 * elementOf() so that individual attributes can be checked against figures worked out by hand.
 * init() pins the clock and points the install folder at the templates; cleanup() restores the
 * clock and deletes `utils` and `settings`. The same executable also serves as the second
 * station's child process, which initTestCase() recognises from its environment.
 */
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "Golden.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

// One sale line of a fixture.
struct LineSpec {
    // Every text field is decoded as Latin-1 except description, which addLine() decodes as UTF-8.
    // In every fixture, tax1, tax2 and returnable hold the flags "Y" or "N".
    const char* category;
    const char* department;
    double quantity;
    // The price is the line's total, not a unit price. In the quote case, 2 saws at 40 show a unit
    // price of 20.00.
    double price;
    double discount;
    const char* description;
    const char* unit;
    const char* tax1;
    const char* tax2;
    const char* serialNo;
    const char* returnable;
};
// Registering the type lets QList<LineSpec> be used as a test data column.
Q_DECLARE_METATYPE(LineSpec)

// The invoice document on each of the three databases: the documents of invoices, quotes, refunds and
// orders against their golden files, the sequence numbers (previews and reprints take none, a print
// tried again keeps its number, two stations never take the same one), client texts that need
// escaping, failures that leave no number taken, and the English templates.
class TestInvoiceDoc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void documents_data();
    void documents();
    // Each test with only a backend column takes its rows from TestDatabase::addBackendRows().
    // Those rows must provide the `backend` column the test fetches.
    void sequenceNumbers_data() { TestDatabase::addBackendRows(); }
    void sequenceNumbers();
    void stationsTakeNumbersAtOnce_data() { TestDatabase::addBackendRows(); }
    void stationsTakeNumbersAtOnce();
    void noStationWaitsForAnother_data() { TestDatabase::addBackendRows(); }
    void noStationWaitsForAnother();
    void clientNameAsTyped_data() { TestDatabase::addBackendRows(); }
    void clientNameAsTyped();
    void failuresTakeNoNumber_data();
    void failuresTakeNoNumber();
    void templatesRender_data();
    void templatesRender();

private:
    void openServices();
    // Holds the clock that Platform::setClock() returned in init(), so cleanup() can put it back.
    std::function<QDateTime()> m_clock;
};

namespace {

using TestSql::exec;

// The golden files are read from this folder's invoice subfolder, and installFolder() falls back
// to three levels above it.
const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);
const int kAccount = 7;
// This invoice number is what the documents' payment query carries as id=1042.
const int kInvoice = 1042;

// At a 15% inclusive rate, the 115.00 drill splits into 100.00 excluding tax and 15.00 of tax,
// because 115 / 1.15 = 100.
const LineSpec kDrill = {"Hardware", "Tools", 1, 115, 0, "Drill", "each", "Y", "N", "SN1", "N"};
// In the sale cases neither this line nor kFreeBag gets an item element (item1 is absent), and
// their prices are not part of the 115.00 total.
const LineSpec kNote = {"Notes", "Tools", 1, 9.99, 0, "deliver after five", "", "Y", "N", "", "N"};
const LineSpec kFreeBag = {"Hardware", "Tools", 1, 0, 0, "Free bag", "each", "Y", "N", "", "N"};

// Returns -1 when the query fails or finds no row, for example when the SysInfo row has been
// deleted.
int number(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {})
{
    QSqlQuery q(db);
    if (!Sql::exec(q, sql, values) || !q.next())
        return -1;
    return q.value(0).toInt();
}

int sysInfoSequence(const QSqlDatabase& db)
{
    return number(db, QStringLiteral("SELECT SequenceNo FROM SysInfo"));
}

int invoiceSequence(const QSqlDatabase& db, int invoice)
{
    return number(db, QStringLiteral("SELECT SequenceNo FROM Invoice WHERE MyNumber=:n"),
                  {{QStringLiteral("n"), invoice}});
}

// The business details every document shows, an ampersand among them.
bool setBusiness(const QSqlDatabase& db, int sequence)
{
    // SysInfo.SequenceNo holds the last number taken, so a first print after setBusiness(d, 41)
    // takes 42. The first footer line contains markup.
    return exec(db,
                QStringLiteral("UPDATE SysInfo SET ALINE1='Corner Hardware', ALINE2='Smith & Sons', "
                               "ALINE3='12 Main Road', ALINE4='Vekville', ALINE5='', ALINE6='', ALINE7='VAT 4000', "
                               "InvFooter1='<b>Thank you</b>', InvFooter2='Goods stay ours until paid', "
                               "Tax1Name='VAT', Tax2Name='Levy', SequenceNo=:s"),
                {{QStringLiteral("s"), sequence}});
}

bool addClient(const QSqlDatabase& db, int account, const QString& name, const QString& vatNo = QString())
{
    // The e-mail address is stored in mixed case, while the documents show it in lower case. The
    // postal address contains a line break.
    return exec(db,
                QStringLiteral("INSERT INTO Clients (AccountNumber, Name, PostalAddr, ShippingAddr, Phone, Cell, "
                               "Email, VatNo) VALUES (:a, :name, 'PO Box 9\nVekville', '3 Dock St', '021 555', "
                               "'082 555', 'Orders@Acme.TEST', :vat)"),
                {{QStringLiteral("a"), account}, {QStringLiteral("name"), name}, {QStringLiteral("vat"), vatNo}});
}

// An earlier invoice, a payment, interest and a quote (which does not count): the balance is 31.50.
bool addHistory(const QSqlDatabase& db, int account)
{
    // 50 - 20 + 1.5 = 31.50. The 999 quote row must be left out of every outstanding balance.
    const struct {
        const char* code;
        double amount;
    } rows[] = {{"I", 50}, {"R", -20}, {"IA", 1.5}, {"Q", 999}};
    for (const auto& r : rows) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                 "VALUES (:a, :c, '2024-02-01', :amount, 1)"),
                  {{QStringLiteral("a"), account},
                   {QStringLiteral("c"), QString::fromLatin1(r.code)},
                   {QStringLiteral("amount"), r.amount}}))
            return false;
    }
    return true;
}

bool addInvoice(const QSqlDatabase& db, int invoice, int account, double r1, double r2, int sequence = 1)
{
    return exec(db,
                QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Email, Status, SequenceNo, "
                               "Tax1, Tax2, Waiter) VALUES (:n, '2024-03-05 00:00:00', :a, 'Old@Acme.TEST', 'P', "
                               ":s, :r1, :r2, 'Lee')"),
                {{QStringLiteral("n"), invoice},
                 {QStringLiteral("a"), account},
                 {QStringLiteral("s"), sequence},
                 {QStringLiteral("r1"), r1},
                 {QStringLiteral("r2"), r2}});
}

bool addLine(const QSqlDatabase& db, int invoice, int line, const LineSpec& l, bool archived)
{
    // Archived lines are the lines of an invoice that has been cashed up; the reprint case reads
    // them from there.
    const QString table = archived ? QStringLiteral("InvoiceItemArchive") : QStringLiteral("InvoiceItem");
    return exec(db,
                QStringLiteral("INSERT INTO %1 (MyNumber, MyDate, InvoiceNumber, Quantity, Category, Department, "
                               "Code, UnitOfMeasure, Price, Discount, Description, Tax1, Tax2, SerialNo, Returnable) "
                               "VALUES (:n, '2024-03-05', :inv, :qty, :cat, :dept, 'C1', :uom, :price, :disc, :descr, "
                               ":t1, :t2, :sn, :ret)")
                    .arg(table),
                {{QStringLiteral("n"), line},
                 {QStringLiteral("inv"), invoice},
                 {QStringLiteral("qty"), l.quantity},
                 {QStringLiteral("cat"), QString::fromLatin1(l.category)},
                 {QStringLiteral("dept"), QString::fromLatin1(l.department)},
                 {QStringLiteral("uom"), QString::fromLatin1(l.unit)},
                 {QStringLiteral("price"), l.price},
                 {QStringLiteral("disc"), l.discount},
                 {QStringLiteral("descr"), QString::fromUtf8(l.description)},
                 {QStringLiteral("t1"), QString::fromLatin1(l.tax1)},
                 {QStringLiteral("t2"), QString::fromLatin1(l.tax2)},
                 {QStringLiteral("sn"), QString::fromLatin1(l.serialNo)},
                 {QStringLiteral("ret"), QString::fromLatin1(l.returnable)}});
}

bool addLines(const QSqlDatabase& db, int invoice, const QList<LineSpec>& lines, bool archived = false)
{
    // Line numbers are the invoice number times 100 plus the line's position, starting at 1.
    // Invoice 1042 therefore gets 104201, 104202 and so on, so lines of different invoices never
    // share a number.
    int n = invoice * 100;
    for (const LineSpec& l : lines) {
        if (!addLine(db, invoice, ++n, l, archived))
            return false;
    }
    return true;
}

// The document as the engine reads it: its bare ampersands (the payment link's query) repaired, then
// standard XML, so "&quot;" and "&apos;" decode too.
QDomElement parseDocument(const QString& text, QString* error = nullptr)
{
    // The negative lookahead leaves the five predefined entities alone and turns any other '&'
    // into "&amp;". For example, "a&b" becomes "a&amp;b", while "&amp;" is left as it is.
    static const QRegularExpression bare(QStringLiteral("&(?!(amp|lt|gt|quot|apos);)"));
    QString repaired = text;
    repaired.replace(bare, QStringLiteral("&amp;"));
    QDomDocument doc;
    QString message;
    int line = 0;
    // The message is only written when parsing fails and a pointer was given. The returned element
    // is then null with an empty tag name, so a caller's root tag check fails and shows the
    // message.
    if (!doc.setContent(repaired, &message, &line) && error)
        *error = message + QStringLiteral(" at line %1").arg(line);
    return doc.documentElement();
}

// "head.auto", "tail.total", "item1.description" (items count from 0).
QDomElement elementOf(const QDomElement& root, const QString& path)
{
    // For "item<n>" the number after the four letters picks among all item elements in document
    // order; plain "item" gives 0. Any other name picks the first direct child with that tag. A
    // path with no dot returns the element itself.
    const QString element = path.section(QLatin1Char('.'), 0, 0);
    if (element.startsWith(QLatin1String("item")))
        return root.elementsByTagName(QStringLiteral("item")).item(element.mid(4).toInt()).toElement();
    return root.firstChildElement(element);
}

// The golden file `name` of this test's folder.
bool matchesGolden(const QString& name, const QString& actual)
{
    return Golden::matches(kDataDir + QStringLiteral("/invoice/") + name, actual);
}

// The install folder whose share/Kelvarin/English holds the templates: the build's stage when it has
// them, else the source tree.
QString installFolder()
{
    // The stage folder is used only when it actually contains InvoiceHead.html. Otherwise the
    // templates come from three levels above the test data folder.
    const QString stage = qEnvironmentVariable("KELVARIN_STAGE_DIR");
    if (!stage.isEmpty() && QFile::exists(stage + QStringLiteral("/share/Kelvarin/English/InvoiceHead.html")))
        return stage;
    return QDir(kDataDir + QStringLiteral("/../../..")).absolutePath();
}

QString readText(const QString& path)
{
    QFile f(path);
    // A file that is missing or unreadable gives an empty string, which templatesRender() reports
    // as a failure.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Started by stationsTakeNumbersAtOnce() as a second program: one station that takes the sequence
// numbers of the invoices it is given, on the signal of the test, as fast as it can.
void TestInvoiceDoc::initTestCase()
{
    // Set only in the child processes that stationsTakeNumbersAtOnce() starts. In a normal run
    // this variable is empty, and the test case goes on as usual.
    const QString invoices = qEnvironmentVariable("KELVARIN_STATION_INVOICES");
    if (invoices.isEmpty())
        return;
    ConnectionParams params;
    params.driver = qEnvironmentVariable("KELVARIN_STATION_DRIVER");
    params.host = qEnvironmentVariable("KELVARIN_STATION_HOST");
    params.port = qEnvironmentVariableIntValue("KELVARIN_STATION_PORT");
    params.user = qEnvironmentVariable("KELVARIN_STATION_USER");
    params.password = qEnvironmentVariable("KELVARIN_STATION_PASSWORD");
    params.database = qEnvironmentVariable("KELVARIN_STATION_DATABASE");
    QString error;
    // The child opens its own connection with the parent's parameters, so the two stations compete
    // as separate database clients.
    QVERIFY2(DbConnection::open(params, QString(), &error), qPrintable(error));
    settings = Settings::open();
    {
        // The Utility is scoped so that it is destroyed before the database connection is closed.
        Utility station;
        // stdout is a pipe here, so the flush is needed for the parent to see the ready line. The
        // child then blocks on stdin until the parent writes "go".
        std::puts("station-ready");
        std::fflush(stdout);
        char go[16];
        QVERIFY(std::fgets(go, sizeof go, stdin));
        for (const QString& n : invoices.split(QLatin1Char(',')))
            QVERIFY2(station.takeSequenceNumber(n.toInt()) > 1, qPrintable(n));
    }
    QSqlDatabase::database().close();
    // Skipping inside initTestCase skips every test function of the child. The child then exits
    // with code 0, which the parent requires.
    QSKIP("the station has taken its numbers");
}

void TestInvoiceDoc::init()
{
    settings = Settings::open();
    settings->clear();
    // The templates are read from below the install folder, so this has to point at the stage or
    // the source tree.
    Settings::write(QStringLiteral("/Global/InstallDir"), installFolder());
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    // A fixed instant keeps the dates and times in the golden files the same from run to run.
    m_clock = Platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5)); });
}

void TestInvoiceDoc::cleanup()
{
    // `utils` is still null in tests that never called openServices(), and deleting null does
    // nothing.
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    settings->clear();
    delete settings;
    settings = nullptr;
    // A build must not leave a busy cursor set behind it.
    QVERIFY(!QApplication::overrideCursor());
}

// The services of a station after the SysInfo row is set: money in the US English form.
void TestInvoiceDoc::openServices()
{
    utils = new Utility;
    // initClass() runs after the fixture rows are written, and the locale and user are set after
    // it.
    QVERIFY(utils->initClass(false));
    utils->locale = QLocale(QLocale::English, QLocale::UnitedStates);
    utils->user = QStringLiteral("Sam");
}

// Each case: the till's mode and tax regime, the invoice's rates and lines, and what the document must
// say (checked besides the golden file, so a rewritten golden cannot bless wrong figures).
void TestInvoiceDoc::documents_data()
{
    // Judging by the head types expected below, mode 0 is a sale, 1 a quote, 2 a refund and 3 an
    // order. A rounding of 10 rounds the amount due to 10 cents. settingValues holds key and value
    // pairs. An "<absent>" value means the named element or attribute must not appear.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("taxInclusive");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<double>("tendered");
    QTest::addColumn<double>("rate1");
    QTest::addColumn<double>("rate2");
    QTest::addColumn<QList<LineSpec>>("lines");
    QTest::addColumn<QStringList>("settingValues");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<double>>("amounts"); // the out-amounts: total, and each tax in whole cents

    const QString absent = QStringLiteral("<absent>");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        // The amount due is 115.00 and the payment query carries it in cents as 11500. The
        // outstanding balance is the 31.50 history plus 115 = 146.50.
        QTest::newRow((n + "sale, tax included").constData())
            << b << "sale_inclusive.xml" << 0 << 1 << 0 << false << 0.0 << 0.15 << 0.0
            << QList<LineSpec>{kDrill, kNote, kFreeBag} << QStringList()
            << QStringList{"head.type=Invoice",
                           "head.auto=print",
                           "head.sequence=42",
                           "head.email=orders@acme.test",
                           "head.client=Acme & Co\\nVAT No. 4012",
                           "head.logo=" + absent,
                           "head.autoclose=" + absent,
                           "item0.description=DRILL\\nSerial No: SN1",
                           "item0.itaxflags=*",
                           "item0.taxflags=",
                           "item0.tax1=15.00",
                           "item1=" + absent,
                           "tail.tax1total=15.00",
                           "tail.subtotal=115.00",
                           "tail.total=115.00",
                           "tail.exc1total=100.00",
                           "tail.due=115.00",
                           "tail.outstanding=146.50",
                           "tail.sequence=42",
                           "tail.snapinfo=amount=11500&id=1042&strict=true",
                           "tail.takeOutTendered=" + absent}
            << QList<double>{115, 15, 0};
        // Tax is added on top: 115 x 0.15 = 17.25, giving 132.25. Cash rounding brings this down
        // to 132.20 (a rounding of -0.05), so the query carries 13220 and the outstanding balance
        // is 31.50 + 132.20 = 163.70.
        QTest::newRow((n + "sale, tax added, cash rounding, logo").constData())
            << b << "sale_exclusive.xml" << 0 << 0 << 10 << false << 0.0 << 0.15 << 0.0
            << QList<LineSpec>{kDrill, kNote, kFreeBag} << QStringList{"/InvoicePrinter/Mode", "logo"}
            << QStringList{"head.type=Invoiceexc", "head.logo=<img src=PrintLogo>",
                           "tail.tax1total=17.25", "tail.subtotal=115.00",
                           "tail.total=132.25",    "tail.rounding=-0.05",
                           "tail.due=132.20",      "tail.outstanding=163.70",
                           "tail.exctotal=115.00", "tail.snapinfo=amount=13220&id=1042&strict=true"}
            << QList<double>{132.25, 17.25, 0};
        // Subtotal 40 + 0 + 5 = 45. Only the taxed saw carries tax: 40 - 40/1.15 = 5.22. A remark
        // priced at 0 has its quantity, price and unit blanked. The returnable crate keeps its
        // quantity but shows no price. Quotes get no payment query.
        QTest::newRow((n + "quote with remarks, preview setting").constData())
            << b << "quote.xml" << 1 << 1 << 0 << false << 0.0 << 0.15 << 0.0
            << QList<LineSpec>{{"Hardware", "Tools", 2, 40, 10, "Saw", "each", "Y", "N", "", "N"},
                               {"Remarks", "Tools", 1, 0, 0, "Valid for 30 days", "each", "N", "N", "", "N"},
                               {"Remarks", "Tools", 1, 5, 0, "Returnable crate", "each", "N", "N", "", "Y"}}
            << QStringList{"/InvoicePrinter/Preview", "ON"}
            << QStringList{"head.type=Quote",
                           "head.auto=" + absent,
                           "item0.quantity=2.00",
                           "item0.iquantity=2",
                           "item0.unitprice=20.00",
                           "item0.discount=10.00",
                           "item1.description=VALID FOR 30 DAYS",
                           "item1.quantity=",
                           "item1.iquantity=",
                           "item1.uom=",
                           "item1.department=",
                           "item1.price=",
                           "item1.unitprice=",
                           "item1.discount=",
                           "item2.quantity=1.00",
                           "item2.iquantity=1",
                           "item2.price=",
                           "item2.taxflags=*",
                           "tail.subtotal=45.00",
                           "tail.total=45.00",
                           "tail.tax1total=5.22",
                           "tail.outstanding=31.50",
                           "tail.snapinfo=" + absent}
            << QList<double>{45, 5.22, 0};
        // Glue: 10.10 x 0.15 = 1.515, rounded to 1.52 of the first tax. Brush: 20 x 0.05 = 1.00 of
        // the second tax. Total: 10.10 + 20 + 1.52 + 1.00 = 32.62.
        QTest::newRow((n + "refund, tax added, two taxes").constData())
            << b << "refund_exclusive.xml" << 2 << 0 << 0 << false << 0.0 << 0.15 << 0.05
            << QList<LineSpec>{{"Hardware", "Tools", 1, 10.10, 0, "Glue", "tube", "Y", "N", "", "N"},
                               {"Hardware", "Paint", 1, 20, 0, "Brush", "each", "N", "Y", "", "N"}}
            << QStringList()
            << QStringList{"head.type=Returnexc", "item0.itaxflags=*",   "item0.taxflags=#",       "item1.itaxflags=#",
                           "item1.taxflags=*",    "tail.tax2total=1.00", "tail.total=32.62",       "tail.tax1=15.00",
                           "tail.tax2=5.00",      "tail.tax2name=Levy",  "tail.snapinfo=" + absent}
            << QList<double>{32.62, 1.52, 1};
        // Meal: 116 / 1.16 = 100, carrying 14 of the first tax and 2 of the second. Juice: 50 /
        // 1.14 = 43.86, carrying 6.14. That gives 20.14 of the first tax and 143.86 excluding tax.
        QTest::newRow((n + "order, two taxes included").constData())
            << b << "order_two_taxes.xml" << 3 << 1 << 0 << false << 0.0 << 0.14 << 0.02
            << QList<LineSpec>{{"Food", "Grill", 1, 116, 0, "Meal", "plate", "Y", "Y", "", "N"},
                               {"Drinks", "Bar", 1, 50, 0, "Juice", "glass", "Y", "N", "", "N"}}
            << QStringList() << QStringList{"head.type=Invoice",    "head.autoclose=true",
                                            "head.auto=print",      "tail.tax1total=20.14",
                                            "tail.tax2total=2.00",  "tail.total=166.00",
                                            "tail.exctotal=143.86", "tail.snapinfo=amount=16600&id=1042&strict=true",
                                            "item1.taxflags=#",     "item1.itaxflags=*"}
            << QList<double>{166, 20.14, 2};
        // The archived lines are read, and the sequence number 7 already stored is kept. Total
        // 57.5 + 2.5 = 60. Tax is 57.5 - 57.5/1.15 = 7.50. The zero-quantity deposit shows no unit
        // price.
        QTest::newRow((n + "reprint of cashed-up lines").constData())
            << b << "reprint_archived.xml" << 0 << 1 << 0 << true << 0.0 << 0.15 << 0.0
            << QList<LineSpec>{{"Hardware", "Tools", 1, 57.5, 0, "Hammer", "each", "Y", "N", "", "N"},
                               {"Hardware", "Tools", 0, 2.5, 0, "Deposit", "each", "N", "N", "", "N"}}
            << QStringList()
            << QStringList{"head.auto=" + absent,      "head.sequence=7",     "head.email=old@acme.test",
                           "item0.description=HAMMER", "item1.quantity=0.00", "item1.iquantity=",
                           "item1.unitprice=",         "item1.price=2.50",    "tail.total=60.00",
                           "tail.outstanding=31.50",   "tail.sequence=7"}
            << QList<double>{60, 7.5, 0};
        // Tendered 200 against 183.50 due gives 16.50 change. Tax: 183.5 - 183.5/1.15 = 23.93.
        QTest::newRow((n + "take-out with change").constData())
            << b << "takeout.xml" << 0 << 1 << 0 << false << 200.0 << 0.15 << 0.0
            << QList<LineSpec>{{"Food", "Pizza", 1, 183.5, 0, "Pizza", "each", "Y", "N", "", "N"}} << QStringList()
            << QStringList{"tail.due=183.50", "tail.takeOutTendered=Change for 200.00",
                           "tail.takeOutChange=Change Amt 16.50"}
            << QList<double>{183.5, 23.93, 0};
    }
}

void TestInvoiceDoc::documents()
{
    QFETCH(Backend, backend);
    QFETCH(QString, golden);
    QFETCH(int, mode);
    QFETCH(int, taxInclusive);
    QFETCH(int, rounding);
    QFETCH(bool, reprint);
    QFETCH(double, tendered);
    QFETCH(double, rate1);
    QFETCH(double, rate2);
    QFETCH(QList<LineSpec>, lines);
    QFETCH(QStringList, settingValues);
    QFETCH(QStringList, expected);
    QFETCH(QList<double>, amounts);

    // The macro opens the given backend's schema as `db`, and the test works through its
    // QSqlDatabase.
    KELVARIN_OPEN_SCHEMA(db, backend, true);
    const QSqlDatabase d = db.db();
    QVERIFY(setBusiness(d, 41));
    QVERIFY(addClient(d, kAccount, QStringLiteral("Acme & Co"), QStringLiteral("4012")));
    QVERIFY(addHistory(d, kAccount));
    // A reprint starts from stored sequence 7; a first print starts from the default of 1.
    QVERIFY(addInvoice(d, kInvoice, kAccount, rate1, rate2, reprint ? 7 : 1));
    QVERIFY(addLines(d, kInvoice, lines, reprint));
    // Settings are taken in pairs; a trailing key with no value is ignored.
    for (int i = 0; i + 1 < settingValues.size(); i += 2)
        Settings::write(settingValues.at(i), settingValues.at(i + 1));
    openServices();
    utils->mode = mode;
    utils->taxInclusive = taxInclusive;
    utils->rounding = rounding;

    // Starting at -1 makes any output that buildInvoice leaves unwritten fail the comparison.
    double total = -1, tax1 = -1, tax2 = -1;
    const QString text = utils->buildInvoice(kInvoice, reprint, tendered, &total, &tax1, &tax2);
    QVERIFY(matchesGolden(golden, text));

    QString error;
    const QDomElement root = parseDocument(text, &error);
    QVERIFY2(root.tagName() == QLatin1String("ondrema"), qPrintable(error));
    for (const QString& e : std::as_const(expected)) {
        const QString path = e.section(QLatin1Char('='), 0, 0);
        const QString want = e.section(QLatin1Char('='), 1);
        const QDomElement element = elementOf(root, path);
        const QString name = path.section(QLatin1Char('.'), 1);
        // With no attribute name, as in "item1", the element itself must be missing. Otherwise
        // only the attribute must be missing.
        if (want == QLatin1String("<absent>")) {
            QVERIFY2(name.isEmpty() ? element.isNull() : !element.hasAttribute(name), qPrintable(path));
            continue;
        }
        QVERIFY2(element.hasAttribute(name), qPrintable(path));
        QCOMPARE(element.attribute(name), want);
    }
    // The tolerance only absorbs floating-point noise, so any difference of a cent still fails.
    QVERIFY(qAbs(total - amounts.at(0)) < 1e-9);
    QVERIFY(qAbs(tax1 - amounts.at(1)) < 1e-9);
    QVERIFY(qAbs(tax2 - amounts.at(2)) < 1e-9);

    // A reprint writes nothing; a first print takes 42 after 41.
    QCOMPARE(sysInfoSequence(d), reprint ? 41 : 42);
    QCOMPARE(invoiceSequence(d, kInvoice), reprint ? 7 : 42);
}

// The numbers a bill shows through previews, its first print, a print tried again and a reprint.
void TestInvoiceDoc::sequenceNumbers()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(db, backend, true);
    const QSqlDatabase d = db.db();
    QVERIFY(setBusiness(d, 41));
    QVERIFY(addClient(d, kAccount, QStringLiteral("Acme")));
    for (int invoice : {kInvoice, kInvoice + 1, kInvoice + 2}) {
        QVERIFY(addInvoice(d, invoice, kAccount, 0.15, 0));
        QVERIFY(addLines(d, invoice, {kDrill}));
    }
    openServices();

    // The seventh argument asks for a preview. The result is the head and tail sequence numbers
    // plus the head's auto attribute.
    const auto build = [](int invoice, bool reprint, bool preview) {
        const QDomElement root =
            parseDocument(utils->buildInvoice(invoice, reprint, 0, nullptr, nullptr, nullptr, preview));
        const QDomElement head = root.firstChildElement(QStringLiteral("head"));
        return QStringLiteral("%1 %2 auto=%3")
            .arg(head.attribute(QStringLiteral("sequence")),
                 root.firstChildElement(QStringLiteral("tail")).attribute(QStringLiteral("sequence")),
                 head.attribute(QStringLiteral("auto")));
    };
    const auto stored = [&](int invoice) {
        return QStringLiteral("SysInfo %1, invoice %2").arg(sysInfoSequence(d)).arg(invoiceSequence(d, invoice));
    };

    // Previews show the number the bill would get and take none.
    QCOMPARE(build(kInvoice, false, true), QStringLiteral("42 42 auto="));
    QCOMPARE(stored(kInvoice), QStringLiteral("SysInfo 41, invoice 1"));
    QCOMPARE(build(kInvoice, false, true), QStringLiteral("42 42 auto="));
    QCOMPARE(stored(kInvoice), QStringLiteral("SysInfo 41, invoice 1"));

    // The first print takes it; a print tried again (a declined first print) keeps it.
    QCOMPARE(build(kInvoice, false, false), QStringLiteral("42 42 auto=print"));
    QCOMPARE(stored(kInvoice), QStringLiteral("SysInfo 42, invoice 42"));
    QCOMPARE(build(kInvoice, false, false), QStringLiteral("42 42 auto=print"));
    QCOMPARE(stored(kInvoice), QStringLiteral("SysInfo 42, invoice 42"));

    // A reprint and a later preview show it and write nothing.
    QCOMPARE(build(kInvoice, true, false), QStringLiteral("42 42 auto="));
    QCOMPARE(build(kInvoice, false, true), QStringLiteral("42 42 auto="));
    QCOMPARE(stored(kInvoice), QStringLiteral("SysInfo 42, invoice 42"));

    // The next bill gets the next number, previewed or not.
    QCOMPARE(build(kInvoice + 1, false, true), QStringLiteral("43 43 auto="));
    QCOMPARE(build(kInvoice + 1, false, false), QStringLiteral("43 43 auto=print"));
    QCOMPARE(stored(kInvoice + 1), QStringLiteral("SysInfo 43, invoice 43"));

    // Without a SysInfo row every first print gets 1.
    QVERIFY(exec(d, QStringLiteral("DELETE FROM SysInfo")));
    // With the row gone, sysInfoSequence() would give -1, but the documents show 1 and the invoice
    // stores 1.
    QCOMPARE(build(kInvoice + 2, false, true), QStringLiteral("1 1 auto="));
    QCOMPARE(build(kInvoice + 2, false, false), QStringLiteral("1 1 auto=print"));
    QCOMPARE(invoiceSequence(d, kInvoice + 2), 1);
}

// Two stations, each a program of its own with its own connection, take numbers for 2 x 150 invoices
// at the same moment: every invoice gets its own number and SysInfo counts every one of them.
void TestInvoiceDoc::stationsTakeNumbersAtOnce()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(db, backend, true);
    const QSqlDatabase d = db.db();
    // Starting at 100, the 300 invoices must take exactly 101 to 400.
    QVERIFY(setBusiness(d, 100));
    const int perStation = 150;
    QStringList lists[2];
    for (int i = 0; i < 2 * perStation; ++i) {
        QVERIFY(addInvoice(d, 1 + i, kAccount, 0.15, 0));
        // Even indexes go to station 0 and odd ones to station 1, so each station gets 150 invoice
        // numbers.
        lists[i % 2] << QString::number(1 + i);
    }

    const ConnectionParams p = db.params();
    QProcess stations[2];
    for (int s = 0; s < 2; ++s) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVARIN_STATION_INVOICES"), lists[s].join(QLatin1Char(',')));
        env.insert(QStringLiteral("KELVARIN_STATION_DRIVER"), p.driver);
        env.insert(QStringLiteral("KELVARIN_STATION_HOST"), p.host);
        env.insert(QStringLiteral("KELVARIN_STATION_PORT"), QString::number(p.port));
        env.insert(QStringLiteral("KELVARIN_STATION_USER"), p.user);
        env.insert(QStringLiteral("KELVARIN_STATION_PASSWORD"), p.password);
        env.insert(QStringLiteral("KELVARIN_STATION_DATABASE"), p.database);
        stations[s].setProcessEnvironment(env);
        stations[s].setProcessChannelMode(QProcess::MergedChannels);
        // The child runs this same executable with no arguments, but its initTestCase() takes the
        // numbers and skips every test function.
        stations[s].start(QCoreApplication::applicationFilePath(), QStringList());
    }
    QByteArray output[2];
    for (int s = 0; s < 2; ++s) {
        QVERIFY2(stations[s].waitForStarted(), qPrintable(stations[s].errorString()));
        // Reads until the ready line arrives or the child stops. Each wait is capped at 30
        // seconds.
        while (!output[s].contains("station-ready") && stations[s].state() == QProcess::Running)
            if (stations[s].waitForReadyRead(30000))
                output[s] += stations[s].readAll();
        QVERIFY2(output[s].contains("station-ready"), output[s].constData());
    }
    // Both signals go out before either station is waited for.
    for (QProcess& station : stations) {
        station.write("go\n");
        QVERIFY(station.waitForBytesWritten(10000));
    }
    for (int s = 0; s < 2; ++s) {
        // The children are given up to two minutes to finish taking their numbers.
        QVERIFY(stations[s].waitForFinished(120000));
        output[s] += stations[s].readAll();
        QVERIFY2(stations[s].exitStatus() == QProcess::NormalExit && stations[s].exitCode() == 0,
                 output[s].constData());
    }

    QSqlQuery q(d);
    QVERIFY(q.exec(QStringLiteral("SELECT SequenceNo FROM Invoice")));
    QSet<int> taken;
    int rows = 0;
    while (q.next()) {
        taken.insert(q.value(0).toInt());
        ++rows;
    }
    // 300 rows with 300 distinct values, a minimum of 101 and a maximum of 400 can only be the
    // numbers 101 to 400, each used exactly once.
    QCOMPARE(rows, 2 * perStation);
    QCOMPARE(taken.size(), 2 * perStation);
    QCOMPARE(*std::min_element(taken.cbegin(), taken.cend()), 101);
    QCOMPARE(*std::max_element(taken.cbegin(), taken.cend()), 100 + 2 * perStation);
    QCOMPARE(sysInfoSequence(d), 100 + 2 * perStation);
}

// Two stations build invoices while a scratch table `temp` that an earlier version left behind (a till
// stopped while building a document) is still there: neither waits nor asks, and each invoice shows
// and keeps a number of its own. A build inside an open transaction writes nothing that commits it:
// the transaction's own change is still rolled back.
void TestInvoiceDoc::noStationWaitsForAnother()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(db, backend, true);
    const QSqlDatabase d = db.db();
    QVERIFY(setBusiness(d, 41));
    QVERIFY(addClient(d, kAccount, QStringLiteral("Acme")));
    for (int invoice : {kInvoice, kInvoice + 1}) {
        QVERIFY(addInvoice(d, invoice, kAccount, 0.15, 0));
        QVERIFY(addLines(d, invoice, {kDrill}));
    }
    openServices();
    QString error;
    QVERIFY2(db.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    Utility second;
    // The second Utility works through the "till2" connection opened just above, acting as a
    // separate station.
    second.connectionName = QStringLiteral("till2");
    QVERIFY(second.initClass(false));

    QVERIFY(TestSql::ddl(d, QStringLiteral("CREATE TABLE temp (x INT)")));
    int sleeps = 0;
    // The sleeper only counts calls, so any wait the builds try to make shows up as a nonzero
    // count instead of a delay.
    const auto sleeper = Platform::setSleeper([&](int) { ++sleeps; });
    // The guard puts the sleeper back even when a check returns from the test early.
    const auto restore = qScopeGuard([&] { Platform::setSleeper(sleeper); });
    // The prompts object collects every prompt raised while it exists; the test expects none at
    // all.
    ScriptedPrompts prompts;
    const QString firstText = utils->buildInvoice(kInvoice, false, 0, nullptr, nullptr, nullptr);
    const QString secondText = second.buildInvoice(kInvoice + 1, false, 0, nullptr, nullptr, nullptr);
    QCOMPARE(sleeps, 0);
    QCOMPARE(prompts.seen().size(), 0);

    const auto sequence = [](const QString& text) {
        return parseDocument(text).firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("sequence"));
    };
    QCOMPARE(sequence(firstText), QStringLiteral("42"));
    QCOMPARE(sequence(secondText), QStringLiteral("43"));
    QCOMPARE(invoiceSequence(d, kInvoice), 42);
    QCOMPARE(invoiceSequence(d, kInvoice + 1), 43);
    // The builds must leave the leftover `temp` table in place.
    QVERIFY(TestSql::readable(d, QStringLiteral("temp")));

    {
        SqlTransaction posting(second.db());
        QVERIFY(posting.isActive());
        QVERIFY(TestSql::exec(second.db(), QStringLiteral("UPDATE Clients SET Name='Changed' WHERE AccountNumber=")
                                               + QString::number(kAccount)));
        // A reprint on the same connection sees the transaction's uncommitted change.
        QVERIFY(second.buildInvoice(kInvoice, true, 0, nullptr, nullptr, nullptr).contains(QStringLiteral("Changed")));
        posting.rollback();
    }
    // Read through the first connection after the rollback, the name must be back to "Acme". The
    // build must therefore not have committed the transaction.
    QCOMPARE(TestSql::rows(d, QStringLiteral("SELECT Name FROM Clients WHERE AccountNumber=") + QString::number(kAccount)),
             QStringList{QStringLiteral("Acme")});
    QCOMPARE(prompts.seen().size(), 0);
}

// A client name with every character that needs escaping and a letter beyond ASCII: the document is
// well formed, carries the name as typed, and the printed slip has it as typed.
void TestInvoiceDoc::clientNameAsTyped()
{
    QFETCH(Backend, backend);
    // Contains every XML special character plus a letter beyond ASCII but within Latin-1, so
    // toLatin1() keeps the letter for the slip comparison.
    const QString name = QStringLiteral("Zo\u00eb \"Zee\" <Bakery> & O'Neil's");
    KELVARIN_OPEN_SCHEMA(db, backend, true);
    const QSqlDatabase d = db.db();
    QVERIFY(setBusiness(d, 41));
    QVERIFY(addClient(d, kAccount, name));
    QVERIFY(addInvoice(d, kInvoice, kAccount, 0.15, 0));
    QVERIFY(addLines(d, kInvoice, {kDrill}));
    openServices();

    // The last argument makes this a preview, so no sequence number is taken.
    QString text = utils->buildInvoice(kInvoice, false, 0, nullptr, nullptr, nullptr, true);
    QString error;
    const QDomElement root = parseDocument(text, &error);
    QVERIFY2(root.tagName() == QLatin1String("ondrema"), qPrintable(error));
    QCOMPARE(root.firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("client")), name);
    QCOMPARE(root.firstChildElement(QStringLiteral("tail")).attribute(QStringLiteral("client")), name);

    // The printer mode is set to slip before parseXml() so the engine produces slip bytes. The
    // slip must carry the name as a "To: " line ending in CRLF.
    Settings::write(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("slip"));
    utils->docPrint->parseXml(text);
    QVERIFY2(utils->docPrint->slipBytes.contains(QByteArray("To: ") + name.toLatin1() + "\r\n"),
             utils->docPrint->slipBytes.constData());
}

// A build that stops takes no number: an invoice that is not there, a client query and a line read
// that fail.
void TestInvoiceDoc::failuresTakeNoNumber_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("invoice");
    QTest::addColumn<QString>("breakage");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        // Invoice 999 has no row, and the engine reports that only through a warning message.
        QTest::newRow((n + "no such invoice").constData()) << b << 999 << QString();
        QTest::newRow((n + "client query fails").constData()) << b << kInvoice << "DROP TABLE Clients";
        QTest::newRow((n + "line read fails").constData()) << b << kInvoice << "DROP TABLE InvoiceItem";
    }
}

void TestInvoiceDoc::failuresTakeNoNumber()
{
    QFETCH(Backend, backend);
    QFETCH(int, invoice);
    QFETCH(QString, breakage);
    KELVARIN_OPEN_SCHEMA(db, backend, true);
    const QSqlDatabase d = db.db();
    QVERIFY(setBusiness(d, 41));
    QVERIFY(addClient(d, kAccount, QStringLiteral("Acme")));
    QVERIFY(addInvoice(d, kInvoice, kAccount, 0.15, 0));
    QVERIFY(addLines(d, kInvoice, {kDrill}));
    openServices();
    // The table is dropped after openServices(), so the failure only appears during the build
    // itself.
    if (!breakage.isEmpty()) {
        QSqlQuery q(d);
        QVERIFY2(q.exec(breakage), qPrintable(q.lastError().text()));
    }

    ScriptedPrompts prompts;
    // A missing invoice only logs the warning. A failing query must raise exactly one Warning
    // prompt.
    if (breakage.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "I Can't locate Invoice # 999");
    else
        prompts.expect(Prompt::Kind::Warning);
    double total = -1;
    // Every failure yields an empty string and leaves total at -1. SysInfo stays at 41, and the
    // invoice keeps its sequence of 1.
    QCOMPARE(utils->buildInvoice(invoice, false, 0, &total, nullptr, nullptr), QString());
    QCOMPARE(total, -1.0);
    QCOMPARE(sysInfoSequence(d), 41);
    QCOMPARE(invoiceSequence(d, kInvoice), 1);
}

// Every template set renders its document as page and as 80- and 40-column slip without the
// installation error, fills every placeholder and marker, and has a place for every attribute that
// the documents of its type carry.
void TestInvoiceDoc::templatesRender_data()
{
    // 3 types x 2 tax regimes x 3 formats = 18 rows. Row names follow the head type, such as
    // "Quoteexc slip40". The page format reads the .html templates.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("taxInclusive");
    QTest::addColumn<QString>("printerMode");
    QTest::addColumn<QString>("ending");
    const struct {
        const char* type;
        int mode;
    } types[] = {{"Invoice", 0}, {"Quote", 1}, {"Return", 2}};
    const struct {
        const char* mode;
        const char* ending;
    } formats[] = {{"page", "html"}, {"slip", "slip"}, {"slip40", "slip40"}};
    for (const auto& t : types) {
        for (int inclusive : {1, 0}) {
            for (const auto& f : formats) {
                const QString row = QLatin1String(t.type) + QLatin1String(inclusive ? "" : "exc") + QLatin1Char(' ') +
                                    QLatin1String(f.mode);
                QTest::newRow(qPrintable(row))
                    << t.mode << inclusive << QString::fromLatin1(f.mode) << QString::fromLatin1(f.ending);
            }
        }
    }
}

void TestInvoiceDoc::templatesRender()
{
    QFETCH(int, mode);
    QFETCH(int, taxInclusive);
    QFETCH(QString, printerMode);
    QFETCH(QString, ending);
    // The templates do not depend on the database, so SQLite alone is enough here.
    KELVARIN_OPEN_SCHEMA(db, Backend::Sqlite, true);
    const QSqlDatabase d = db.db();
    QVERIFY(setBusiness(d, 41));
    QVERIFY(addClient(d, kAccount, QStringLiteral("O'Neil & Sons"), QStringLiteral("4012")));
    QVERIFY(addInvoice(d, kInvoice, kAccount, 0.15, 0.05));
    // A long wrapping description and a remark with no department exercise the item templates.
    QVERIFY(addLines(
        d, kInvoice,
        {kDrill,
         {"Hardware", "Paint", 3, 20.5, 5, "Brush set with a long description that wraps", "box", "N", "Y", "", "N"},
         {"Remarks", "", 1, 0, 0, "Please call before delivery", "", "N", "N", "", "N"}}));
    // Every optional attribute: the logo, the take-out change and the payment code.
    Settings::write(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("logo"));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/Global/SnapScan/Enabled"), true);
    Settings::write(QStringLiteral("/Global/SnapScan/Host"), QStringLiteral("pay.example"));
    openServices();
    utils->mode = mode;
    utils->taxInclusive = taxInclusive;
    // Tendering 500 makes the take-out change lines appear, which the plain-text check below looks
    // for.
    QString text = utils->buildInvoice(kInvoice, false, 500, nullptr, nullptr, nullptr);
    const QDomElement root = parseDocument(text);
    // The head type, for example "Returnexc", names the template set and is the prefix of every
    // template file name.
    const QString type = root.firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("type"));

    // The contract: a placeholder for every attribute, except those that steer the engine and the
    // payment link's query (shown as its picture).
    const QString folder = installFolder() + QStringLiteral("/share/Kelvarin/English/") + type;
    const bool slip = ending != QLatin1String("html");
    const QSet<QString> notShown = {QStringLiteral("type"),      QStringLiteral("printer"),  QStringLiteral("auto"),
                                    QStringLiteral("autoclose"), QStringLiteral("snapinfo"), QStringLiteral("logo")};
    for (const char* part : {"head", "item", "tail"}) {
        // Builds names such as ".../English/InvoiceexcTail.slip40", with the type and the
        // capitalised part joined without a separator.
        QString file = QString::fromLatin1(part);
        file[0] = file[0].toUpper();
        file = folder + file + QLatin1Char('.') + ending;
        const QString templateText = readText(file);
        QVERIFY2(!templateText.isEmpty(), qPrintable(file));
        const QDomNamedNodeMap attributes = root.firstChildElement(QLatin1String(part)).attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QString name = attributes.item(i).nodeName();
            // Attributes that steer the engine need no placeholder. The one exception is logo,
            // which must have one in the page templates but not in the slips.
            if (notShown.contains(name) && !(name == QLatin1String("logo") && !slip))
                continue;
            QVERIFY2(templateText.contains(QStringLiteral("<!--$%1-->").arg(name)), qPrintable(file + ": " + name));
        }
        // Sale templates must also contain the payment code marker: <SNAPSCAN> in slips, and a
        // comment placeholder in the page template.
        if (QLatin1String(part) == QLatin1String("tail") && mode == 0)
            QVERIFY2(templateText.contains(slip ? QStringLiteral("<SNAPSCAN>") : QStringLiteral("<!--$snapscan-->")),
                     qPrintable(file));
    }

    // The document was built in logo mode so it carries every attribute. The engine then renders
    // it in the row's printer mode.
    Settings::write(QStringLiteral("/InvoicePrinter/Mode"), printerMode);
    DocPrint* engine = utils->docPrint;
    engine->parseXml(text);
    QCOMPARE(engine->templateName, type);
    const QString preview = engine->previewText();
    QVERIFY2(!preview.contains(QLatin1String("<!--$")), qPrintable(preview));
    // A leftover marker such as "[3]", "{-1}" or "[12]" would mean part of a template was left
    // unfilled.
    static const QRegularExpression marker(QStringLiteral("\\[-?\\d+\\]|\\{-?\\d+\\}"));
    QVERIFY2(!preview.contains(marker), qPrintable(preview));
    QTextDocument shown;
    shown.setHtml(preview);
    // Rendering to plain text decodes entities, so the client name can be compared as typed.
    const QString plain = shown.toPlainText();
    QVERIFY2(plain.contains(QLatin1String("42")), qPrintable(plain));
    QVERIFY2(plain.contains(QLatin1String("O'Neil & Sons")), qPrintable(plain));
    QVERIFY2(plain.contains(QLatin1String("DRILL")), qPrintable(plain));
    QVERIFY2(plain.contains(QLatin1String("Change for 500.00")), qPrintable(plain));
    // The engine must report a QR code for sales only.
    QCOMPARE(engine->hasQr, mode == 0);
    if (slip)
        QVERIFY(!engine->slipBytes.isEmpty());
}

KELVARIN_TEST_MAIN(TestInvoiceDoc)
#include "tst_invoicedoc.moc"
