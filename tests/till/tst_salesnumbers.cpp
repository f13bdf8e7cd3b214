#include "PrintPreviews.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/TypedNumber.h"
#include "core/TypedNumberValidator.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The till's number fields as a person meets them: the keys typed into the real fields, Return, and
// what the line shows and the database books, on each database. The program starts as it starts on a
// station: the system's locale is the one LC_ALL or LANG name for this run (the test is registered
// once per system), the language is the setting (KELVARIN_TEST_LANGUAGE, or none for the default).
class TestSalesNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void quantity_data();
    void quantity();
    void percent_data();
    void percent();
    void money_data();
    void money();
    void touchKeypadKeepsThreeDecimals();
    void figuresFromTheStart();
    void creditPaidOut_data();
    void creditPaidOut();
    void lakhBalance_data();
    void lakhBalance();
    void lakhItemSold_data();
    void lakhItemSold();
    void writtenFiguresReadBack();
    void refundBooked_data();
    void refundBooked();
    void dayEndTotals_data();
    void dayEndTotals();
    void unitPrice_data();
    void unitPrice();
    void tenderTop_data();
    void tenderTop();
    void tenderBelowZero_data();
    void tenderBelowZero();
    void billPastTheTop_data();
    void billPastTheTop();

private:
    // The catalogue, the client who owes 1000.00, the services and the window, started as the
    // program starts them.
    bool build(const QSqlDatabase& db);
    // Types `text` over what `field` holds and presses Return there.
    void typeInto(QLineEdit* field, const QString& text);
    // The cola, its price found and the quantity field ready.
    void enterCola();
    // Writes the sale into the client's bill: its lines and the stock change are booked.
    void book();
    // Runs `step`, expecting one warning that says each part of `message` ("|" between them), or no
    // prompt at all when `message` is empty.
    void answerRefusal(const QString& message, const std::function<void()>& step);

    // A client owing `owed` (positive) or in credit (negative), on the receipt page.
    void openReceiptPage(const QSqlDatabase& db, int account, double owed);
    // Presses "F8 Process", expecting no prompt.
    void process();
    // Types each "field=text" of `typed` over what the receipt page's Cash, Card, Tip or EFT holds, in
    // order; "F10" presses F10 there.
    void typeTender(const QStringList& typed);
    // Rings up `quantity` (whole) of the item `code` at `discount` percent off, as a cashier types them.
    void ringUp(const QString& code, double quantity, double discount);
    // Posts the sale list on `account` with `post`, printing the invoice from its preview; the printed
    // invoice's tail attributes.
    QMap<QString, QString> printed(int account, const std::function<void()>& post);

    Sales* w = nullptr;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<QTemporaryDir> m_install;
};

namespace {

const int kClient = 4;

// The window with the till reset after a receipt left out: it asks for the next waiter, which is not
// what these tests are about.
class NumbersSales : public Sales
{
public:
    using Sales::Sales;
    void clear() override {}
};

// "de/English" for a German system with the program in its default language, and so on.
QString configuration()
{
    const QString language = qEnvironmentVariable("KELVARIN_TEST_LANGUAGE", QStringLiteral("English"));
    return QLocale::system().name().left(2) + QLatin1Char('/') + language;
}

const int kOther = 5;

// Whether the field's own check reads what the program wrote there as `value`.
bool readsAs(const QLineEdit* field, double value, QString* why)
{
    const auto* check = qobject_cast<const TypedNumberValidator*>(field->validator());
    const TypedNumber::Reading r = check ? check->check(field->text()) : TypedNumber::Reading{};
    *why = field->objectName() + QLatin1String(": \"") + field->text() + QLatin1String("\" ") + r.message;
    return r.ok && qAbs(r.value - value) < 0.0005;
}

// The two figures a refusal asks the person to choose from ("Type X or Y.").
QStringList suggested(const QString& message)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Type (\\S+) or (\\S+)\\.$")).match(message);
    return m.hasMatch() ? QStringList{m.captured(1), m.captured(2)} : QStringList();
}

// An item priced 150,000.00, code 2002, 5 in stock.
bool addGoldChain(const QSqlDatabase& db)
{
    return TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                            "Price, Cost, Quantity, ReOrder, ToQuantity, Tax1, Tax2, Returnable, DTR) "
                                            "VALUES ('2002', 'GOLD CHAIN', 'JEWELLERY', 'EACH', 150000, 90000, 5, 1, "
                                            "5, 'N', 'N', 'N', 0)"));
}

double number(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -999999;
    return q.value(0).toDouble();
}

int count(const QSqlDatabase& db, const QString& sql)
{
    return int(number(db, sql));
}

// Whether `config` names this run: "de/English" a German (de_DE) system with the language English,
// "en/English" an en_US one, "en_IN/English" a system by its full name, "*" every system.
bool thisRun(const char* config)
{
    const QString c = QLatin1String(config);
    const QString system = QLocale::system().name();
    const QString language = configuration().section(QLatin1Char('/'), 1);
    const bool main = system == QLatin1String("de_DE") || system == QLatin1String("en_US");
    return c == QLatin1String("*") || system + QLatin1Char('/') + language == c ||
           (main && configuration() == c);
}

int rowsAdded = 0;
const char* const kNotHere = "no rows on this system";

// Ends a table: a system without rows of its own gets one that the test skips.
void endTable(int before)
{
    if (rowsAdded == before)
        QTest::newRow(kNotHere);
}

#define SKIP_WITHOUT_ROWS()                                                                                  \
    do {                                                                                                     \
        if (qstrcmp(QTest::currentDataTag(), kNotHere) == 0)                                                 \
            QSKIP("This table has no rows for this system.");                                                \
    } while (false)

// Adds one row for each backend when `config` is this run's, so that each system has its own table.
template <typename... Values>
void row(const char* config, const char* name, Values... values)
{
    if (!thisRun(config))
        return;
    ++rowsAdded;
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        (QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), name) << backend << ... << values);
}

// An install folder like `stage` whose documents are also installed in `language` (the shop's
// language chooses the documents' folder): the stage's own English documents under that name. None
// when the stage has them already or no language is chosen.
std::unique_ptr<QTemporaryDir> languageInstalled(const QString& stage, const QString& language)
{
    const QDir documents(stage + QStringLiteral("/share/Kelvarin"));
    if (language.isEmpty() || documents.exists(language))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    const QDir root(folder->path());
    bool made = root.mkpath(QStringLiteral("share/Kelvarin")) &&
                QFile::link(documents.filePath(QStringLiteral("English")),
                            root.filePath(QStringLiteral("share/Kelvarin/") + language));
    for (const QString& name : documents.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        made = made && QFile::link(documents.filePath(name), root.filePath(QStringLiteral("share/Kelvarin/") + name));
    for (const QString& name : {QStringLiteral("help"), QStringLiteral("share/Pomerac")})
        made = made && (!QFileInfo::exists(stage + QLatin1Char('/') + name) ||
                        QFile::link(stage + QLatin1Char('/') + name, root.filePath(name)));
    if (!made)
        qWarning("The documents could not be installed in %s", qPrintable(language));
    return folder;
}

// An item priced 1,234.50 that cost 700.00, code 3003, 10 in stock; mints at 2.50, code 3004; the client
// Zoë Ørsted, account 5.
bool addWatchMintsAndZoe(const QSqlDatabase& db)
{
    return TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                            "Price, Cost, Quantity, ReOrder, ToQuantity, Tax1, Tax2, Returnable, DTR) "
                                            "VALUES ('3003', 'WATCH', 'JEWELLERY', 'EACH', 1234.5, 700, 10, 1, 10, "
                                            "'N', 'N', 'N', 0)")) &&
           TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                            "Price, Cost, Quantity, ReOrder, ToQuantity, Tax1, Tax2, Returnable, DTR) "
                                            "VALUES ('3004', 'MINTS', 'SWEETS', 'EACH', 2.5, 1, 100, 1, 100, "
                                            "'N', 'N', 'N', 0)")) &&
           TestSql::exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('Zoë Ørsted', 5)"));
}

// The `item` elements of a document as `attributes` joined by "|", one line each, and its tail the
// same way after "tail".
QStringList documentRows(const QString& document, const QStringList& attributes)
{
    QDomDocument dom;
    if (!dom.setContent(document))
        return {QStringLiteral("no document")};
    QStringList out;
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("item") && e.tagName() != QLatin1String("tail"))
            continue;
        QStringList values;
        for (const QString& name : attributes)
            values << e.attribute(name);
        out << (e.tagName() == QLatin1String("tail") ? QStringLiteral("tail ") : QString()) +
                   values.join(QLatin1Char('|'));
    }
    return out;
}

// "field=text" entries typed into the receipt page, in order.
QStringList typed(std::initializer_list<const char*> entries)
{
    QStringList list;
    for (const char* e : entries)
        list << QString::fromUtf8(e);
    return list;
}

} // namespace

bool TestSalesNumbers::build(const QSqlDatabase& db)
{
    if (!TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, Price, "
                                          "Cost, Quantity, ReOrder, ToQuantity, Tax1, Tax2, Returnable, DTR) VALUES "
                                          "('1001', 'COLA', 'DRINKS', 'EACH', 10, 6, 50, 10, 100, 'N', 'N', 'N', 0)")) ||
        !TestSql::exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('BLOGGS', 4)")) ||
        !TestSql::exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, "
                                          "Rounding, MyNumber, CrossRef) VALUES (4, 'I', '2026-03-01', 1000, 0, "
                                          "10, 0)")))
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->user = QStringLiteral("Sam");
    utils->host = QStringLiteral("till1");
    w = new NumbersSales(nullptr, "sales");
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->LessEdit->setText(QStringLiteral("0"));
    return true;
}

void TestSalesNumbers::typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void TestSalesNumbers::enterCola()
{
    w->ItemComboBox->setEditText(QStringLiteral("1001"));
    w->itemReturnPressed();
    QVERIFY(w->itemReady);
}

void TestSalesNumbers::book()
{
    utils->setDetails(kClient);
    w->orderInvoice(false);
}

void TestSalesNumbers::answerRefusal(const QString& message, const std::function<void()>& step)
{
    ScriptedPrompts prompts;
    if (!message.isEmpty())
        prompts.expect(Prompt::Kind::Warning).textContains(message.section(QLatin1Char('|'), 0, 0));
    step();
    QCOMPARE(prompts.pending(), 0);
    for (const QString& part : message.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QVERIFY2(prompts.seen().last().text.contains(part), qPrintable(prompts.seen().last().text));
    // What a question suggests typing is taken without another question, in any field of the till
    // (a field that keeps fewer decimals than it has refuses it for them).
    if (!message.isEmpty()) {
        for (const QString& figure : suggested(prompts.seen().last().text)) {
            for (const QLineEdit* field : {w->QuantityEdit, w->LessEdit, w->CashAmountEdit}) {
                const TypedNumber::Reading r =
                    qobject_cast<const TypedNumberValidator*>(field->validator())->read(figure);
                QVERIFY2(r.ok || (r.message.contains(QLatin1String("decimals")) && !r.message.contains(QLatin1String("could be"))),
                         qPrintable(figure + QLatin1Char(' ') + r.message));
            }
        }
    }
}

void TestSalesNumbers::init()
{
    settings = Settings::open();
    settings->clear();
    m_install = languageInstalled(qEnvironmentVariable("KELVARIN_STAGE_DIR"),
                                  qEnvironmentVariable("KELVARIN_TEST_LANGUAGE"));
    Settings::write(QStringLiteral("/Global/InstallDir"),
                    m_install ? m_install->path() : qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    if (qEnvironmentVariableIsSet("KELVARIN_TEST_LANGUAGE"))
        Settings::write(QStringLiteral("/Global/i18n"), qEnvironmentVariable("KELVARIN_TEST_LANGUAGE"));
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)); });
}

void TestSalesNumbers::cleanup()
{
    delete w;
    w = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    Teardown::closeSettings();
    m_install.reset();
}

// ---------------------------------------------------------------------------------------------------
// Quantity: "Qty" over the cola at 10.00 with 50 in stock.

void TestSalesNumbers::quantity_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // on the line; empty: refused
    QTest::addColumn<double>("booked");   // the bill's quantity, and what the stock lost
    QTest::addColumn<QString>("message"); // parts of the refusal, "|" between them

    row("de/English", "comma", QStringLiteral("2,5"), QStringLiteral("2.5"), 2.5, QString());
    row("de/English", "comma and cents", QStringLiteral("10,50"), QStringLiteral("10.50"), 10.5, QString());
    row("de/English", "German grouping", QStringLiteral("1.000,50"), QString(), 0.0, QStringLiteral("Qty"));
    row("de/English", "exponent", QStringLiteral("2,50e1"), QString(), 0.0, QStringLiteral("Qty|2,50e1"));
    row("de/English", "sign", QStringLiteral("-1"), QString(), 0.0, QStringLiteral("Qty|sign"));
    // A single mark before three digits, where the system and the program write the decimal mark
    // differently, is asked about for either mark, and what the question suggests is no question.
    row("de/English", "comma and three digits", QStringLiteral("1,000"), QString(), 0.0,
        QStringLiteral("Qty|could be 1000 or 1. Type 1000 or 1."));
    row("de/English", "point and three digits", QStringLiteral("1.000"), QString(), 0.0,
        QStringLiteral("Qty|could be 1000 or 1. Type 1000 or 1."));
    row("de/English", "fourth decimal", QStringLiteral("2.1235"), QString(), 0.0, QStringLiteral("Qty|3"));
    row("de/German", "comma", QStringLiteral("2,5"), QStringLiteral("2,5"), 2.5, QString());
    row("de/German", "point", QStringLiteral("2.5"), QStringLiteral("2,5"), 2.5, QString());
    row("de/German", "grouped", QStringLiteral("1.000,50"), QStringLiteral("1000,50"), 1000.5, QString());
    row("de/German", "exponent", QStringLiteral("2,50E1"), QString(), 0.0, QStringLiteral("Qty|2,50E1"));
    row("de/German", "sign", QStringLiteral("-1"), QString(), 0.0, QStringLiteral("Qty|sign"));
    row("en/English", "point", QStringLiteral("2.5"), QStringLiteral("2.5"), 2.5, QString());
    row("en/English", "comma", QStringLiteral("2,5"), QStringLiteral("2.5"), 2.5, QString());
    row("en/English", "grouped", QStringLiteral("1,000"), QStringLiteral("1000"), 1000.0, QString());
    row("en/English", "exponent", QStringLiteral("2.5e1"), QString(), 0.0, QStringLiteral("Qty|2.5e1"));
    // The field's one top, whether a figure passes it or also what the column holds.
    for (const char* config : {"en/English", "de/English"}) {
        row(config, "a million", QStringLiteral("1,000,000"), QString(), 0.0,
            QStringLiteral("Qty must not be larger than 999999."));
        row(config, "a hundred million", QStringLiteral("100,000,000"), QString(), 0.0,
            QStringLiteral("Qty must not be larger than 999999."));
    }
    // A Swiss system (a point, and ’ for groups) with the shop in English: a comma is a decimal mark
    // before one or two digits and a thousands mark before three, so a single one before three is
    // asked about; the point is the decimal mark of both.
    for (const char* swiss : {"de_CH/English", "it_CH/English"}) {
        row(swiss, "comma", QStringLiteral("2,5"), QStringLiteral("2.5"), 2.5, QString());
        row(swiss, "comma and three digits", QStringLiteral("1,000"), QString(), 0.0,
            QStringLiteral("Qty|could be 1000 or 1. Type 1000 or 1."));
        row(swiss, "comma and 125", QStringLiteral("2,125"), QString(), 0.0,
            QStringLiteral("Qty|could be 2125 or 2.125. Type 2125 or 2.125."));
        row(swiss, "point and three digits", QStringLiteral("1.000"), QStringLiteral("1.000"), 1.0, QString());
        row(swiss, "grouped with a comma", QStringLiteral("1,000.5"), QStringLiteral("1000.5"), 1000.5, QString());
    }
    endTable(before);
}

void TestSalesNumbers::quantity()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, booked);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    enterCola();
    answerRefusal(message, [&] { typeInto(w->QuantityEdit, typed); });
    if (shown.isEmpty()) {
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
        QCOMPARE(w->QuantityEdit->text(), typed);
        return;
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    const QTreeWidgetItem* line = w->VendListView->topLevelItem(0);
    QCOMPARE(line->text(SaleLine::Quantity), shown);
    QCOMPARE(line->text(SaleLine::Amount), utils->numStr(booked * 10, 2));
    book();
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Quantity FROM InvoiceItem")), booked);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Price FROM InvoiceItem")), booked * 10);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Quantity FROM Inventory WHERE Code='1001'")), 50 - booked);
}

// ---------------------------------------------------------------------------------------------------
// Percentage: "Less" on one cola at 10.00.

void TestSalesNumbers::percent_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // the line's discount; empty: refused
    QTest::addColumn<double>("booked");   // the bill's discount
    QTest::addColumn<QString>("amount");  // the line's amount
    QTest::addColumn<QString>("message");

    row("de/English", "comma", QStringLiteral("2,5"), QStringLiteral("2.5"), 2.5, QStringLiteral("9.75"), QString());
    row("de/English", "comma and two decimals", QStringLiteral("10,50"), QStringLiteral("10.50"), 10.5,
        QStringLiteral("8.95"), QString());
    row("de/English", "comma and three digits", QStringLiteral("1,000"), QString(), 0.0, QString(),
        QStringLiteral("Less|could be 1000 or 1. Type 1000 or 1."));
    row("de/English", "point and three digits", QStringLiteral("1.000"), QString(), 0.0, QString(),
        QStringLiteral("Less|could be 1000 or 1. Type 1000 or 1."));
    row("de/English", "exponent", QStringLiteral("2,50e1"), QString(), 0.0, QString(), QStringLiteral("Less"));
    row("de/German", "comma", QStringLiteral("2,5"), QStringLiteral("2,5"), 2.5, QStringLiteral("9,75"), QString());
    row("de/German", "point", QStringLiteral("2.5"), QStringLiteral("2,5"), 2.5, QStringLiteral("9,75"), QString());
    row("de/German", "exponent", QStringLiteral("2,50E1"), QString(), 0.0, QString(), QStringLiteral("Less"));
    row("en/English", "point", QStringLiteral("12.5"), QStringLiteral("12.5"), 12.5, QStringLiteral("8.75"),
        QString());
    row("en/English", "comma", QStringLiteral("2,5"), QStringLiteral("2.5"), 2.5, QStringLiteral("9.75"), QString());
    row("en/English", "letters", QStringLiteral("ten"), QString(), 0.0, QString(), QStringLiteral("Less|ten"));
    endTable(before);
}

void TestSalesNumbers::percent()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, booked);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    enterCola();
    answerRefusal(message, [&] { typeInto(w->LessEdit, typed); });
    if (shown.isEmpty()) {
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
        return;
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    const QTreeWidgetItem* line = w->VendListView->topLevelItem(0);
    QCOMPARE(line->text(SaleLine::Discount), shown);
    QCOMPARE(line->text(SaleLine::Amount), amount);
    book();
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Discount FROM InvoiceItem")), booked);
    QCOMPARE(utils->numStr(number(t.db(), QStringLiteral("SELECT Price FROM InvoiceItem")), 2), amount);
}

// ---------------------------------------------------------------------------------------------------
// Money: "Cash" on the receipt page, with 1000.00 owed.

void TestSalesNumbers::money_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outstanding"); // shown while typed; empty: none shown
    QTest::addColumn<double>("booked");       // the receipt's amount; 0: refused, nothing booked
    QTest::addColumn<QString>("message");

    row("de/English", "comma and cents", QStringLiteral("10,50"), QStringLiteral("989.50"), 10.5, QString());
    row("de/English", "comma", QStringLiteral("2,5"), QStringLiteral("997.50"), 2.5, QString());
    row("de/English", "German grouping", QStringLiteral("1.000,50"), QString(), 0.0, QStringLiteral("Cash"));
    row("de/English", "comma and three digits", QStringLiteral("1,000"), QString(), 0.0,
        QStringLiteral("Cash|could be 1000 or 1. Type 1000 or 1."));
    row("de/English", "third decimal", QStringLiteral("10.505"), QString(), 0.0, QStringLiteral("Cash|2"));
    row("de/German", "comma and cents", QStringLiteral("10,50"), QStringLiteral("989,50"), 10.5, QString());
    row("de/German", "point", QStringLiteral("2.5"), QStringLiteral("997,50"), 2.5, QString());
    row("de/German", "grouped", QStringLiteral("1.000,00"), QStringLiteral("0,00"), 1000.0, QString());
    row("de/German", "letters", QStringLiteral("zehn"), QString(), 0.0, QStringLiteral("Cash|zehn"));
    row("en/English", "point", QStringLiteral("10.50"), QStringLiteral("989.50"), 10.5, QString());
    row("en/English", "comma", QStringLiteral("10,50"), QStringLiteral("989.50"), 10.5, QString());
    row("en/English", "grouped", QStringLiteral("1,000"), QStringLiteral("0.00"), 1000.0, QString());
    row("en/English", "exponent", QStringLiteral("1e3"), QString(), 0.0, QStringLiteral("Cash|1e3"));
    for (const char* swiss : {"de_CH/English", "it_CH/English"}) {
        row(swiss, "comma and cents", QStringLiteral("10,50"), QStringLiteral("989.50"), 10.5, QString());
        row(swiss, "comma and three digits", QStringLiteral("1,000"), QString(), 0.0,
            QStringLiteral("Cash|could be 1000 or 1. Type 1000 or 1."));
        row(swiss, "comma and 125", QStringLiteral("2,125"), QString(), 0.0,
            QStringLiteral("Cash keeps at most 2 decimals|could be 2125. Type 2125"));
        row(swiss, "point", QStringLiteral("2.50"), QStringLiteral("997.50"), 2.5, QString());
    }
    endTable(before);
}

void TestSalesNumbers::money()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, outstanding);
    QFETCH(double, booked);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    utils->setDetails(kClient);
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), utils->numStr(1000, 2));
    w->CashAmountEdit->setFocus();
    w->CashAmountEdit->selectAll();
    w->CashAmountEdit->del();
    QTest::keyClicks(w->CashAmountEdit, typed);
    QCOMPARE(w->CashAmountEdit->text(), typed);
    QCOMPARE(w->OutBalEdit->text(), outstanding);
    answerRefusal(message, [&] { QTest::keyClick(w->CashAmountEdit, Qt::Key_Return); });
    if (message.isEmpty()) {
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")), 1);
        QCOMPARE(number(t.db(), QStringLiteral("SELECT Amount FROM Journal WHERE Description='R'")), -booked);
    } else {
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), 0);
    }
}

// ---------------------------------------------------------------------------------------------------

// The touch grid's quantity keypad keeps the three decimals the quantity has: a fourth is refused,
// so 2.1235 cannot be charged while 2.124 is booked.
void TestSalesNumbers::touchKeypadKeepsThreeDecimals()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    w->touchButton(0);
    w->touchButton(4);
    QVERIFY(w->touchKeypad);
    for (int id : {6, 14, 5, 6, 7, 9}) // 2 . 1 2 3 5
        w->touchButton(id);
    // As the field reads it back: "2.1230" where "2.123" could be a thousand.
    const QString shown = TypedNumber::write(2.123, TypedNumber::Kind::Quantity, 3);
    QCOMPARE(w->QuantityEdit->text(), shown);
    w->touchButton(14); // a second decimal mark
    QCOMPARE(w->QuantityEdit->text(), shown);
}

// The login display and every later figure are written alike, by the language's number locale.
void TestSalesNumbers::figuresFromTheStart()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    // The system's own language writes its decimal comma; English writes a point.
    const bool comma = !configuration().endsWith(QLatin1String("English")) &&
                       QLocale::system().decimalPoint() == QLatin1String(",");
    QVERIFY(build(t.db()));
    QCOMPARE(w->TotalLCD->text(), QLatin1String(comma ? "0,00" : "0.00"));
    enterCola();
    typeInto(w->QuantityEdit, QStringLiteral("1"));
    QCOMPARE(w->TotalLCD->text(), QLatin1String(comma ? "10,00" : "10.00"));
}

// ---------------------------------------------------------------------------------------------------
// The receipt page with figures of a thousand and more, as each system writes them.

void TestSalesNumbers::openReceiptPage(const QSqlDatabase& db, int account, double owed)
{
    // The client of build() owes 1000.00 on invoice 10; another client is added as needed.
    if (account != kClient)
        QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('Zoë Ørsted', %1)")
                                      .arg(account)));
    const double more = account == kClient ? owed - 1000 : owed;
    if (more > 0)
        QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, "
                                                 "Rounding, MyNumber, CrossRef) VALUES (:account, 'I', '2026-03-02', "
                                                 ":amount, 0, 11, 0)"),
                              {{QStringLiteral("account"), account}, {QStringLiteral("amount"), more}}));
    else if (more < 0)
        QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, "
                                                 "Rounding, MyNumber, CrossRef) VALUES (:account, 'R', '2026-03-02', "
                                                 ":amount, 0, 7, 0)"),
                              {{QStringLiteral("account"), account}, {QStringLiteral("amount"), more}}));
    utils->setDetails(account);
    w->checkBox4->setChecked(false);
    w->TabWidget2->setCurrentWidget(w->tab_4);
    w->refreshReceipt(account);
    QCOMPARE(w->CurBalEdit->text(), utils->numStr(owed, 2));
}

void TestSalesNumbers::process()
{
    ScriptedPrompts prompts;
    w->PushButton11->click(); // "F8 Process"
    QCOMPARE(prompts.seen().size(), 0);
}

void TestSalesNumbers::typeTender(const QStringList& typed)
{
    const QHash<QString, QLineEdit*> fields = {{QStringLiteral("Cash"), w->CashAmountEdit},
                                               {QStringLiteral("Card"), w->CardAmountEdit},
                                               {QStringLiteral("Tip"), w->TipAmountEdit},
                                               {QStringLiteral("EFT"), w->EFTAmountEdit}};
    for (const QString& entry : typed) {
        if (entry == QLatin1String("F10")) {
            QTest::keyClick(w, Qt::Key_F10);
            continue;
        }
        QLineEdit* field = fields.value(entry.section(QLatin1Char('='), 0, 0));
        QVERIFY2(field, qPrintable(entry));
        field->setFocus();
        field->selectAll();
        field->del();
        QTest::keyClicks(field, entry.section(QLatin1Char('='), 1));
    }
}

void TestSalesNumbers::creditPaidOut_data()
{
    QTest::addColumn<Backend>("backend");
    row("*", "a credit of 1,234.50"); // on every system
}

// With Keep Credit off the page fills Cash with the credit, written as the field reads it back with
// its sign; F8 Process pays it out and the account is settled.
void TestSalesNumbers::creditPaidOut()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    openReceiptPage(t.db(), kOther, -1234.5);
    QCOMPARE(w->CashAmountEdit->text(), TypedNumber::write(-1234.5, TypedNumber::Kind::Money));
    QString why;
    QVERIFY2(readsAs(w->CashAmountEdit, -1234.5, &why), qPrintable(why));
    process();
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), 1);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT CashAmount FROM Receipt")), -1234.5);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Tendered FROM Receipt")), -1234.5);
    QCOMPARE(utils->getBalBF(kOther, true), 0.0);
}

void TestSalesNumbers::lakhBalance_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("field");    // "Cash" or "Card" typed, or "F10"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("change");    // what the page shows as change due
    QTest::addColumn<double>("outstanding");
    QTest::addColumn<double>("cash");      // the receipt's columns
    QTest::addColumn<double>("card");
    QTest::addColumn<double>("left");      // what the client owes after it

    // en_IN writes 1,50,000.00: the page works from the amounts it holds, never from what it shows.
    row("en_IN/English", "paid whole in cash", QStringLiteral("Cash"), QStringLiteral("150000"), 0.0, 0.0,
        150000.0, 0.0, 0.0);
    row("en_IN/English", "paid in part", QStringLiteral("Cash"), QStringLiteral("2000"), 0.0, 148000.0, 2000.0,
        0.0, 148000.0);
    row("en_IN/English", "paid by card, exactly", QStringLiteral("Card"), QStringLiteral("150000"), 0.0, 0.0, 0.0,
        150000.0, 0.0);
    row("en_IN/English", "typed as shown", QStringLiteral("Cash"), QStringLiteral("1,50,000.00"), 0.0, 0.0,
        150000.0, 0.0, 0.0);
    row("en_IN/English", "F10 tenders the balance", QStringLiteral("F10"), QString(), 0.0, 0.0, 150000.0, 0.0,
        0.0);
    endTable(before);
}

void TestSalesNumbers::lakhBalance()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, change);
    QFETCH(double, outstanding);
    QFETCH(double, cash);
    QFETCH(double, card);
    QFETCH(double, left);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    openReceiptPage(t.db(), kClient, 150000);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("1,50,000.00"));
    if (field == QLatin1String("F10")) {
        QTest::keyClick(w, Qt::Key_F10);
        QCOMPARE(w->CashAmountEdit->text(), TypedNumber::write(150000, TypedNumber::Kind::Money));
    } else {
        QLineEdit* edit = field == QLatin1String("Cash") ? w->CashAmountEdit : w->CardAmountEdit;
        edit->setFocus();
        QTest::keyClicks(edit, typed);
    }
    QCOMPARE(w->ChangeEdit->text(), utils->numStr(change, 2));
    QCOMPARE(w->OutBalEdit->text(), utils->numStr(outstanding, 2));
    QCOMPARE(w->TipAmountEdit->text(), QString());
    process();
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), 1);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT CashAmount FROM Receipt")), cash);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT CardAmount FROM Receipt")), card);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT TipAmount FROM Receipt")), 0.0);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT ChangeDue FROM Receipt")), change);
    QCOMPARE(utils->getBalBF(kClient, true), left);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I' AND CrossRef<>0")),
             left > 0 ? 0 : 2);
}

void TestSalesNumbers::lakhItemSold_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    row("en_IN/English", "an item at 1,50,000.00");
    endTable(before);
}

// The look-up writes the price into Unit Price; Return there takes it, and the line and the bill
// hold it.
void TestSalesNumbers::lakhItemSold()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addGoldChain(t.db()));
    QVERIFY(build(t.db()));
    w->ItemComboBox->setEditText(QStringLiteral("2002"));
    w->itemReturnPressed();
    QVERIFY(w->itemReady);
    QString why;
    QVERIFY2(readsAs(w->PriceEdit, 150000, &why), qPrintable(why));
    answerRefusal(QString(), [&] {
        w->PriceEdit->setFocus();
        QTest::keyClick(w->PriceEdit, Qt::Key_Return);
    });
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->VendListView->topLevelItem(0)->text(SaleLine::Amount), QStringLiteral("1,50,000.00"));
    book();
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Price FROM InvoiceItem")), 150000.0);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Quantity FROM Inventory WHERE Code='2002'")), 4.0);
}

// Every figure the till writes into a number field is read back by that field's own check as the
// figure it wrote: the credit in Cash, F10's balance, the three assists, the tip from a card's
// excess, the bank notes, the looked-up price and the line total, and the client's discount in Less.
void TestSalesNumbers::writtenFiguresReadBack()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(addGoldChain(t.db()));
    Settings::write(QStringLiteral("/Global/BankNote1Value"), 100000.0);
    QVERIFY(build(t.db()));
    QString why;
    const auto readBack = [&](const QLineEdit* field, double value) {
        QVERIFY2(readsAs(field, value, &why), qPrintable(why));
    };

    openReceiptPage(t.db(), kOther, -1234.5);
    readBack(w->CashAmountEdit, -1234.5);

    openReceiptPage(t.db(), kClient, 150000);
    QTest::keyClick(w, Qt::Key_F10);
    readBack(w->CashAmountEdit, 150000);
    w->CashAmountEdit->clear();
    w->CardAssistPushButton->click();
    readBack(w->CardAmountEdit, 150000);
    w->CardAmountEdit->clear();
    w->ChequeAssistPushButton->click();
    readBack(w->ChequeAmountEdit, 150000);
    w->ChequeAmountEdit->clear();
    w->EFTAssistPushButton->click();
    readBack(w->EFTAmountEdit, 150000);
    w->EFTAmountEdit->clear();
    w->CardAmountEdit->setText(TypedNumber::write(151234.5, TypedNumber::Kind::Money));
    readBack(w->TipAmountEdit, 1234.5);
    w->CardAmountEdit->clear();
    w->TipAmountEdit->clear();
    w->bankNoteButton1->click();
    w->bankNoteButton1->click();
    readBack(w->CashAmountEdit, 200000);
    w->CashAmountEdit->clear();

    w->TabWidget2->setCurrentWidget(w->tab);
    w->ItemComboBox->setEditText(QStringLiteral("2002"));
    w->itemReturnPressed();
    readBack(w->PriceEdit, 150000);
    w->QuantityEdit->setFocus();
    w->QuantityEdit->selectAll();
    QTest::keyClicks(w->QuantityEdit, QStringLiteral("2"));
    readBack(w->TotalEdit, 300000);

    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Clients SET MerchDiscount=12.5 WHERE AccountNumber=4")));
    QVERIFY(w->fillInDetails(QStringLiteral("AccountNumber=:account"), {{QStringLiteral("account"), kClient}}, true));
    w->categoryChanged(0);
    readBack(w->LessEdit, 12.5);
}

// ---------------------------------------------------------------------------------------------------
// The sale list's figures on their way to the bill, the Journal, the printed invoice and the day-end,
// on systems whose negative figures Qt cannot read back (a direction mark stands before the minus),
// beside systems whose figures it can.

void TestSalesNumbers::ringUp(const QString& code, double quantity, double discount)
{
    w->ItemComboBox->setEditText(code);
    w->itemReturnPressed();
    QVERIFY(w->itemReady);
    w->LessEdit->setText(TypedNumber::write(discount, TypedNumber::Kind::Percent));
    // Typed in plain digits, as every keyboard has them.
    answerRefusal(QString(), [&] { typeInto(w->QuantityEdit, QString::number(quantity)); });
}

QMap<QString, QString> TestSalesNumbers::printed(int account, const std::function<void()>& post)
{
    utils->setDetails(account);
    return printedTail(post);
}

void TestSalesNumbers::refundBooked_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("discount"); // percent
    QTest::addColumn<double>("amount");   // what the line comes to, given back
    QTest::addColumn<bool>("declined");   // a cash refund whose first print is declined
    for (const char* config : {"ar_EG/Arabic", "he_IL/Hebrew", "en/English", "de/German"}) {
        row(config, "one at 1,234.50", 1.0, 0.0, 1234.5, false);
        row(config, "two at 1,234.50 less 12.5 %", 2.0, 12.5, 2160.38, false);
        row(config, "in cash, declined at the print and refunded again", 1.0, 0.0, 1234.5, true);
    }
    endTable(before);
}

// The watch refunded: the line, the bill's line, the stock, the Journal and the printed invoice all say
// what was given back, and the total on the till agrees. A cash refund whose print is declined comes
// back into the sale list from its bill, its figures negative, and is refunded from there.
void TestSalesNumbers::refundBooked()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(double, quantity);
    QFETCH(double, discount);
    QFETCH(double, amount);
    QFETCH(bool, declined);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addWatchMintsAndZoe(t.db()));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(build(t.db()));
    const int account = declined ? utils->getCashAccountNumber() : kOther;
    ringUp(QStringLiteral("3003"), quantity, discount);
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->VendListView->topLevelItem(0)->text(SaleLine::Amount), utils->numStr(amount, 2));
    QCOMPARE(w->TotalLCD->text(), utils->numStr(amount, 2));

    if (declined) {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("pushButton4"))->click(); // "Close"
            return d->result();
        });
        utils->setDetails(account);
        w->refundInvoice();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(w->VendListView->topLevelItemCount(), 1);
        QCOMPARE(w->VendListView->topLevelItem(0)->text(SaleLine::Amount), utils->numStr(-amount, 2));
        QCOMPARE(w->TotalLCD->text(), utils->numStr(-amount, 2));
    }
    const QMap<QString, QString> tail = printed(account, [this] { w->refundInvoice(); });
    QCOMPARE(tail.value(QStringLiteral("total")), utils->numStr(-amount, 2));
    const Sql::Bindings onAccount = {{QStringLiteral("account"), account}};
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Description FROM Journal WHERE AccountNumber=:account"),
                           onAccount),
             QStringList{QStringLiteral("RF")});
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE AccountNumber=:account"),
                           onAccount),
             QStringList{QStringLiteral("1")});
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Amount FROM Journal WHERE AccountNumber=%1").arg(account)),
             -amount);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Quantity FROM InvoiceItem")), -quantity);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Price FROM InvoiceItem")), -amount);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Discount FROM InvoiceItem")), discount);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Cost FROM InvoiceItem")), -700 * quantity);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Quantity FROM Inventory WHERE Code='3003'")), 10 + quantity);
    QCOMPARE(utils->getBalBF(account, true), -amount);
}

void TestSalesNumbers::dayEndTotals_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    for (const char* config : {"ar_EG/Arabic", "he_IL/Hebrew", "en/English", "de/German"})
        row(config, "a sale of 10.00 and a refund of 2.50");
    endTable(before);
}

// A cola sold for 10.00 and mints refunded for 2.50 on the client's account: the day-end's documents
// list both and count both, the accounts document and the sales document alike.
void TestSalesNumbers::dayEndTotals()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addWatchMintsAndZoe(t.db()));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(build(t.db()));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM Journal")));

    ringUp(QStringLiteral("1001"), 1, 0);
    QCOMPARE(printed(kOther, [this] { w->processInvoice(); }).value(QStringLiteral("total")), utils->numStr(10, 2));
    w->TabWidget2->setCurrentWidget(w->tab);
    ringUp(QStringLiteral("3004"), 1, 0);
    QCOMPARE(printed(kOther, [this] { w->refundInvoice(); }).value(QStringLiteral("total")), utils->numStr(-2.5, 2));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Description FROM Journal ORDER BY MyNumber")),
             (QStringList{QStringLiteral("I"), QStringLiteral("RF")}));
    QCOMPARE(number(t.db(), QStringLiteral("SELECT SUM(Amount) FROM Journal")), 7.5);

    const QStringList documents = previewedCashUp([this] { w->cashUp(); });
    QCOMPARE(documents.size(), 5);
    const auto money = [](double value) { return utils->numStr(value, 2); };
    QCOMPARE(documentRows(documents.at(0), {QStringLiteral("acc"), QStringLiteral("invoiced"),
                                            QStringLiteral("received"), QStringLiteral("balance")}),
             (QStringList{QStringLiteral("5|") + money(7.5) + QLatin1Char('|') + money(0) + QLatin1Char('|') +
                              money(7.5),
                          QStringLiteral("tail |") + money(7.5) + QLatin1Char('|') + money(0) + QLatin1Char('|') +
                              money(7.5)}));
    QCOMPARE(documentRows(documents.at(1), {QStringLiteral("acc"), QStringLiteral("amount"), QStringLiteral("cost"),
                                            QStringLiteral("invoiced")}),
             (QStringList{QStringLiteral("5|") + money(10) + QLatin1Char('|') + money(6) + QLatin1Char('|'),
                          QStringLiteral("5|") + money(-2.5) + QLatin1Char('|') + money(-1) + QLatin1Char('|'),
                          QStringLiteral("tail ||") + money(5) + QLatin1Char('|') + money(7.5)}));
}

// Unit Price: one cola, its price typed over the one looked up.

void TestSalesNumbers::unitPrice_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("booked");   // the line's amount; refused when message is given
    QTest::addColumn<QString>("message");

    for (const char* swiss : {"de_CH/English", "it_CH/English"}) {
        row(swiss, "comma", QStringLiteral("1"), QStringLiteral("2,5"), 2.5, QString());
        row(swiss, "comma and three digits", QStringLiteral("1"), QStringLiteral("1,000"), 0.0,
            QStringLiteral("Unit Price|could be 1000 or 1. Type 1000 or 1."));
        row(swiss, "comma and 125", QStringLiteral("1"), QStringLiteral("2,125"), 0.0,
            QStringLiteral("Unit Price keeps at most 2 decimals|could be 2125."));
    }
    row("en/English", "grouped", QStringLiteral("1"), QStringLiteral("1,000"), 1000.0, QString());
    // A line the columns cannot hold is refused, at the top and past it alike.
    row("en/English", "at the top", QStringLiteral("1"), QStringLiteral("99999999.99"), 99999999.99, QString());
    row("en/English", "past the top", QStringLiteral("1"), QStringLiteral("100000000"), 0.0,
        QStringLiteral("Unit Price must not be larger than 99999999.99."));
    row("en/English", "a line past the top", QStringLiteral("2"), QStringLiteral("60000000"), 0.0,
        QStringLiteral("The line's amount comes to 120000000.00, and must not be larger than 99999999.99."));
    endTable(before);
}

void TestSalesNumbers::unitPrice()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(QString, quantity);
    QFETCH(QString, typed);
    QFETCH(double, booked);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    enterCola();
    w->QuantityEdit->setText(quantity);
    answerRefusal(message, [&] { typeInto(w->PriceEdit, typed); });
    if (!message.isEmpty()) {
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
        QCOMPARE(w->PriceEdit->text(), typed);
        return;
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->VendListView->topLevelItem(0)->text(SaleLine::Amount), utils->numStr(booked, 2));
    book();
    QCOMPARE(number(t.db(), QStringLiteral("SELECT Price FROM InvoiceItem")), booked);
}

// ---------------------------------------------------------------------------------------------------
// The top of every tender: 1000.00 owed, amounts at the top and past it typed into Cash, Card, Tip and
// EFT, and "F8 Process".

void TestSalesNumbers::tenderTop_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("typed");  // "field=text" in the order typed
    QTest::addColumn<QString>("column");     // the Receipt column that holds the figure
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("message");    // the refusal; empty: posted

    const QString top = QStringLiteral("must not be larger than 99999999.99.");
    row("en/English", "cash at the top", typed({"Cash=99999999.99"}), QStringLiteral("Tendered"), 99999999.99,
        QString());
    row("en/English", "card at the top", typed({"Card=99999999.99"}), QStringLiteral("CardAmount"), 99999999.99,
        QString());
    row("en/English", "EFT at the top", typed({"EFT=99999999.99"}), QStringLiteral("EFTAmount"), 99999999.99,
        QString());
    row("en/English", "tip at the top", typed({"Cash=1000", "Tip=99999999.99"}), QStringLiteral("TipAmount"),
        99999999.99, QString());
    row("en/English", "cash past the top", typed({"Cash=100000000.00"}), QString(), 0.0,
        QStringLiteral("Cash ") + top);
    row("en/English", "a card number in Card", typed({"Card=4111111111111111"}), QString(), 0.0,
        QStringLiteral("Card ") + top);
    row("en/English", "a card number with cash", typed({"Cash=1000", "Card=4111111111111111"}), QString(), 0.0,
        QStringLiteral("Card ") + top);
    row("en/English", "tip past the top", typed({"Cash=1000", "Tip=100000000.00"}), QString(), 0.0,
        QStringLiteral("Tip ") + top);
    row("en/English", "EFT past the top", typed({"EFT=100000000.00"}), QString(), 0.0,
        QStringLiteral("EFT ") + top);
    row("en/English", "two tenders past the top together", typed({"Cash=99999999.99", "Card=99999999.99"}),
        QString(), 0.0, QStringLiteral("The tender together comes to 199999999.98, and ") + top);
    row("de/German", "cash at the top", typed({"Cash=99999999,99"}), QStringLiteral("Tendered"), 99999999.99,
        QString());
    row("de/German", "a card number in Card", typed({"Card=4111111111111111"}), QString(), 0.0,
        QStringLiteral("99999999,99"));
    row("de/German", "EFT past the top", typed({"EFT=100.000.000,00"}), QString(), 0.0,
        QStringLiteral("99999999,99"));
    endTable(before);
}

void TestSalesNumbers::tenderTop()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(QStringList, typed);
    QFETCH(QString, column);
    QFETCH(double, stored);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    openReceiptPage(t.db(), kClient, 1000);
    typeTender(typed);
    answerRefusal(message, [&] { w->PushButton11->click(); });
    const int paid = count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I' AND CrossRef<>0"));
    if (!message.isEmpty()) {
        // Nothing written: no receipt, no Journal row, and the bill still open.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description<>'I'")), 0);
        QCOMPARE(paid, 0);
        QCOMPARE(utils->getBalBF(kClient, true), 1000.0);
        return;
    }
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), 1);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT %1 FROM Receipt").arg(column)), stored);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")), 1);
    QCOMPARE(paid, 1);
    QCOMPARE(utils->getBalBF(kClient, true), 0.0);
}

// ---------------------------------------------------------------------------------------------------
// A tender below zero: refused on a bill that is owed (1000.00), taken on a credit (1,234.50 paid in)
// only to pay it out and no further, a tip never; F10 on the credit pays it out.

void TestSalesNumbers::tenderBelowZero_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<double>("owed"); // the balance shown: below zero a credit
    QTest::addColumn<bool>("keepCredit");
    QTest::addColumn<QStringList>("typed"); // "field=text" in the order typed, or "F10"
    QTest::addColumn<QString>("message");   // the refusal; empty: posted
    QTest::addColumn<QString>("receipt");   // CashAmount|Tendered|ChangeDue|TipAmount as posted
    QTest::addColumn<double>("left");       // what the client owes after it

    const QString noSign = QStringLiteral(" takes no sign");
    for (const char* config : {"en/English", "de/English"}) {
        row(config, "owed: -12.50 in Cash", 1000.0, false, typed({"Cash=-12.50"}), QStringLiteral("Cash") + noSign,
            QString(), 1000.0);
        row(config, "owed: -5 in Cash", 1000.0, false, typed({"Cash=-5"}), QStringLiteral("Cash") + noSign, QString(),
            1000.0);
        row(config, "owed: -0.01 in Cash", 1000.0, false, typed({"Cash=-0.01"}), QStringLiteral("Cash") + noSign,
            QString(), 1000.0);
        row(config, "owed: -12.50 in Card beside cash", 1000.0, false, typed({"Cash=1000", "Card=-12.50"}),
            QStringLiteral("Card") + noSign, QString(), 1000.0);
        row(config, "owed: -12.50 in Tip", 1000.0, false, typed({"Cash=1000", "Tip=-12.50"}),
            QStringLiteral("Tip") + noSign, QString(), 1000.0);
        row(config, "owed: -12.50 in EFT with Keep Credit", 1000.0, true, typed({"Cash=1000", "EFT=-12.50"}),
            QStringLiteral("EFT") + noSign, QString(), 1000.0);
        // The page fills Cash with the credit; F10 writes it again, and one receipt pays it out.
        row(config, "credit: F10", -1234.5, false, typed({"Cash=", "F10"}), QString(),
            QStringLiteral("-1234.5|-1234.5|0|0"), 0.0);
        // Part of the credit paid out, the rest kept: -5 and -5.00 alike.
        row(config, "credit kept: -5 in Cash", -1234.5, true, typed({"Cash=-5"}), QString(),
            QStringLiteral("-5|-5|0|0"), -1229.5);
        row(config, "credit kept: -5.00 in Cash", -1234.5, true, typed({"Cash=-5.00"}), QString(),
            QStringLiteral("-5|-5|0|0"), -1229.5);
        row(config, "credit: a cent more than it in Cash", -1234.5, true, typed({"Cash=-1234.51"}),
            QStringLiteral("Cash must not be smaller than -1234.50."), QString(), -1234.5);
        row(config, "credit: more than it in two tenders", -1234.5, true, typed({"Cash=-1000", "Card=-1000"}),
            QStringLiteral("The tender together comes to -2000.00, and must not be smaller than -1234.50."), QString(),
            -1234.5);
        row(config, "credit: a tip below zero", -1234.5, false, typed({"Tip=-1.00"}), QStringLiteral("Tip") + noSign,
            QString(), -1234.5);
    }
    endTable(before);
}

void TestSalesNumbers::tenderBelowZero()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    QFETCH(double, owed);
    QFETCH(bool, keepCredit);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, receipt);
    QFETCH(double, left);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    const int account = owed < 0 ? kOther : kClient;
    openReceiptPage(t.db(), account, owed);
    if (keepCredit) {
        w->checkBox4->setEnabled(true);
        w->checkBox4->click();
    }
    typeTender(typed);
    if (typed.contains(QStringLiteral("F10")))
        QCOMPARE(w->CashAmountEdit->text(), TypedNumber::write(owed, TypedNumber::Kind::Money));
    const Sql::Bindings onAccount = {{QStringLiteral("account"), account}};
    const QStringList invoices = TestSql::rows(
        t.db(),
        QStringLiteral("SELECT MyNumber, CrossRef FROM Journal WHERE Description='I' AND AccountNumber=:account"),
        onAccount);
    answerRefusal(message, [&] { w->PushButton11->click(); }); // "F8 Process"
    QCOMPARE(utils->getBalBF(account, true), left);
    if (!message.isEmpty()) {
        // Nothing written: no receipt, no Journal row, the bill as it was.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), 0);
        QCOMPARE(TestSql::rows(t.db(),
                               QStringLiteral("SELECT MyNumber, CrossRef FROM Journal WHERE Description='I' "
                                              "AND AccountNumber=:account"),
                               onAccount),
                 invoices);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=%1 AND "
                                              "Description='R'")
                                   .arg(account)),
                 owed < 0 ? 1 : 0);
        return;
    }
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), 1);
    const QStringList stored = TestSql::rows(t.db(), QStringLiteral("SELECT CashAmount, Tendered, ChangeDue, TipAmount "
                                                                    "FROM Receipt"));
    QStringList figures;
    for (const QString& cell : stored.value(0).split(QLatin1Char('|')))
        figures << QString::number(cell.toDouble());
    QCOMPARE(figures.join(QLatin1Char('|')), receipt);
}

void TestSalesNumbers::billPastTheTop_data()
{
    const int before = rowsAdded;
    QTest::addColumn<Backend>("backend");
    row("en/English", "two lines of 60,000,000.00");
    endTable(before);
}

// Two lines that each fit make a bill its Journal row cannot hold: it is refused with the top named,
// and nothing is entered in the Journal.
void TestSalesNumbers::billPastTheTop()
{
    SKIP_WITHOUT_ROWS();
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    for (int i = 0; i < 2; ++i) {
        enterCola();
        answerRefusal(QString(), [&] { typeInto(w->PriceEdit, QStringLiteral("60000000")); });
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 2);
    utils->setDetails(kClient);
    answerRefusal(QStringLiteral("The bill comes to 120000000.00, and must not be larger than 99999999.99."),
                  [&] { w->processInvoice(); }); // "F8 Print Bill"
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM InvoiceItem WHERE Price=60000000")), 2);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal")), 1);
    QCOMPARE(utils->getBalBF(kClient, true), 1000.0);
}

KELVARIN_TEST_MAIN(TestSalesNumbers)
#include "tst_salesnumbers.moc"
