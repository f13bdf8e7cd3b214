#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

    Sales* w = nullptr;
    std::function<QDateTime()> m_clock;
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

// Adds one row for each backend when `config` is this run's, so that each system has its own table.
template <typename... Values>
void row(const char* config, const char* name, Values... values)
{
    if (configuration() != QLatin1String(config))
        return;
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        (QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), name) << backend << ... << values);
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
}

void TestSalesNumbers::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), QString::fromLocal8Bit(qgetenv("KELVARIN_STAGE_DIR")));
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
}

// ---------------------------------------------------------------------------------------------------
// Quantity: "Qty" over the cola at 10.00 with 50 in stock.

void TestSalesNumbers::quantity_data()
{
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
    row("de/English", "comma and three digits", QStringLiteral("1,000"), QString(), 0.0,
        QStringLiteral("Qty|1000|1.000"));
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
}

void TestSalesNumbers::quantity()
{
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
        QStringLiteral("Less|1000|1.000"));
    row("de/English", "exponent", QStringLiteral("2,50e1"), QString(), 0.0, QString(), QStringLiteral("Less"));
    row("de/German", "comma", QStringLiteral("2,5"), QStringLiteral("2,5"), 2.5, QStringLiteral("9,75"), QString());
    row("de/German", "point", QStringLiteral("2.5"), QStringLiteral("2,5"), 2.5, QStringLiteral("9,75"), QString());
    row("de/German", "exponent", QStringLiteral("2,50E1"), QString(), 0.0, QString(), QStringLiteral("Less"));
    row("en/English", "point", QStringLiteral("12.5"), QStringLiteral("12.5"), 12.5, QStringLiteral("8.75"),
        QString());
    row("en/English", "comma", QStringLiteral("2,5"), QStringLiteral("2.5"), 2.5, QStringLiteral("9.75"), QString());
    row("en/English", "letters", QStringLiteral("ten"), QString(), 0.0, QString(), QStringLiteral("Less|ten"));
}

void TestSalesNumbers::percent()
{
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
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outstanding"); // shown while typed; empty: none shown
    QTest::addColumn<double>("booked");       // the receipt's amount; 0: refused, nothing booked
    QTest::addColumn<QString>("message");

    row("de/English", "comma and cents", QStringLiteral("10,50"), QStringLiteral("989.50"), 10.5, QString());
    row("de/English", "comma", QStringLiteral("2,5"), QStringLiteral("997.50"), 2.5, QString());
    row("de/English", "German grouping", QStringLiteral("1.000,50"), QString(), 0.0, QStringLiteral("Cash"));
    row("de/English", "comma and three digits", QStringLiteral("1,000"), QString(), 0.0,
        QStringLiteral("Cash|1000|1.000"));
    row("de/English", "third decimal", QStringLiteral("10.505"), QString(), 0.0, QStringLiteral("Cash|2"));
    row("de/German", "comma and cents", QStringLiteral("10,50"), QStringLiteral("989,50"), 10.5, QString());
    row("de/German", "point", QStringLiteral("2.5"), QStringLiteral("997,50"), 2.5, QString());
    row("de/German", "grouped", QStringLiteral("1.000,00"), QStringLiteral("0,00"), 1000.0, QString());
    row("de/German", "letters", QStringLiteral("zehn"), QString(), 0.0, QStringLiteral("Cash|zehn"));
    row("en/English", "point", QStringLiteral("10.50"), QStringLiteral("989.50"), 10.5, QString());
    row("en/English", "comma", QStringLiteral("10,50"), QStringLiteral("989.50"), 10.5, QString());
    row("en/English", "grouped", QStringLiteral("1,000"), QStringLiteral("0.00"), 1000.0, QString());
    row("en/English", "exponent", QStringLiteral("1e3"), QString(), 0.0, QStringLiteral("Cash|1e3"));
}

void TestSalesNumbers::money()
{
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
    const QString decimal = utils->locale.decimalPoint();
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("2") + decimal + QStringLiteral("123"));
    w->touchButton(14); // a second decimal mark
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("2") + decimal + QStringLiteral("123"));
}

// The login display and every later figure are written alike, by the language's number locale.
void TestSalesNumbers::figuresFromTheStart()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    const bool german = configuration().endsWith(QLatin1String("German"));
    QVERIFY(build(t.db()));
    QCOMPARE(w->TotalLCD->text(), QLatin1String(german ? "0,00" : "0.00"));
    enterCola();
    typeInto(w->QuantityEdit, QStringLiteral("1"));
    QCOMPARE(w->TotalLCD->text(), QLatin1String(german ? "10,00" : "10.00"));
}

KELVARIN_TEST_MAIN(TestSalesNumbers)
#include "tst_salesnumbers.moc"
