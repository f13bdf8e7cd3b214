#include "Teardown.h"
#include "TestDatabase.h"
#include "SerialLine.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/TypedNumberValidator.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "till/ItemLookup.h"
#include "till/SaleLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QPushButton>
#include <QScopeGuard>
#include <QSerialPort>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

// The till's entry line over a small catalogue, on each of the three databases: looking items up
// by code, by a code that carries a price or a quantity and by description; the sale line written
// with all its columns; the running total with taxes; the price tiers; and compositions.
class TestSalesItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lookup_data();
    void lookup();
    void typedTextIsNoPattern_data() { TestDatabase::addBackendRows(); }
    void typedTextIsNoPattern();
    void secondReturnConfirms_data() { TestDatabase::addBackendRows(); }
    void secondReturnConfirms();
    void labelsInARow_data();
    void labelsInARow();
    void saleLineColumns_data() { TestDatabase::addBackendRows(); }
    void saleLineColumns();
    void runningTotal_data();
    void runningTotal();
    void refusals();
    void unvalidatedItem();
    void remarkLine();
    void stockDisplay_data();
    void stockDisplay();
    void tierNames_data();
    void tierNames();
    void tierChangeReprices_data() { TestDatabase::addBackendRows(); }
    void tierChangeReprices();
    void typedAmountAndFocus();
    void quantityTypedInACommaLocale_data();
    void quantityTypedInACommaLocale();
    void compositions_data() { TestDatabase::addBackendRows(); }
    void compositions();
    void compositionCandidates();
    void poleDisplay();
    void lookupServedByIndexes_data() { TestDatabase::addBackendRows(); }
    void lookupServedByIndexes();

private:
    // The catalogue and compositions below, the business services and the window.
    bool build(const TestDatabase& t);
    // Types `text` into the item field and presses Return there.
    void enter(const QString& text);
    QStringList entries() const;
    static QString line(const QTreeWidgetItem* item, int lastColumn = SaleLine::Code);
    QStringList actions(const TestDatabase& t) const;

    Sales* w = nullptr;
    std::function<QDateTime()> m_clock;
};

namespace {

struct Item {
    const char* code;
    const char* description;
    double price, tier1, tier2, cost, quantity, reOrder, toQuantity;
    const char* tax1;
    const char* returnable;
    int dtr;
};

// A priced item, an item sold by weight (price in the code), one priced per kilo (quantity in the
// code), a second cola, an item at its re-order level, one without stock keeping.
const Item kItems[] = {
    {"1001", "COLA 330ML", 10, 9, 8, 6, 50, 10, 100, "Y", "Y", 30},
    {"2002000", "LOOSE CHEESE", 0, 0, 0, 0, 5, 1, 10, "N", "N", 0},
    {"3003000", "APPLES KG", 25, 20, 15, 10, 5, 1, 10, "N", "N", 0},
    {"4004", "DIET COLA", 11, 10.5, 9.5, 7, 5, 1, 10, "Y", "N", 0},
    {"5005", "SPARKLING WATER", 7.5, 7, 6.5, 4, 5, 5, 20, "N", "N", 0},
    {"6006", "BREAD", 12, 11, 10, 8, -3, 0, 0, "N", "N", 0},
};

void addCatalogue(const QSqlDatabase& db)
{
    for (const Item& i : kItems)
        QVERIFY(TestSql::exec(db,
                              QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                             "Price, Tier1Price, Tier2Price, Cost, Quantity, ReOrder, ToQuantity, "
                                             "Tax1, Tax2, Returnable, DTR) VALUES (:c, :d, 'DRINKS', 'EACH', :p, "
                                             ":t1, :t2, :cost, :q, :r, :to, :tax1, 'N', :ret, :dtr)"),
                              {{QStringLiteral("c"), QLatin1String(i.code)},
                               {QStringLiteral("d"), QLatin1String(i.description)},
                               {QStringLiteral("p"), i.price},
                               {QStringLiteral("t1"), i.tier1},
                               {QStringLiteral("t2"), i.tier2},
                               {QStringLiteral("cost"), i.cost},
                               {QStringLiteral("q"), i.quantity},
                               {QStringLiteral("r"), i.reOrder},
                               {QStringLiteral("to"), i.toQuantity},
                               {QStringLiteral("tax1"), QLatin1String(i.tax1)},
                               {QStringLiteral("ret"), QLatin1String(i.returnable)},
                               {QStringLiteral("dtr"), i.dtr}}));
    // Composition 1 "MEAL DEAL": three colas (discountable, 5 %) and a diet cola (not, 5 %), and a
    // code that is not in the catalogue. Composition 2 "MEAL PLUS" for the candidate lists. Composition
    // 3 "SNACK BOX": an item deleted from the catalogue first, then a diet cola.
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                             "VALUES ('FOOD', 'MEAL DEAL', 'Lunch special')")));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                             "VALUES ('FOOD', 'MEAL PLUS', 'Bigger lunch')")));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                             "VALUES ('FOOD', 'SNACK BOX', 'Snacks')")));
    const struct {
        double quantity;
        const char* code;
        const char* discountable;
        double discount;
        int composition;
    } contents[] = {{3, "1001", "Y", 5, 1}, {1, "4004", "N", 5, 1}, {1, "7777", "Y", 0, 1},
                    {2, "8888", "N", 0, 3}, {1, "4004", "N", 0, 3}};
    for (const auto& c : contents)
        QVERIFY(TestSql::exec(db,
                              QStringLiteral("INSERT INTO CompositionContents (Quantity, Code, Discountable, Discount, "
                                             "CompId) VALUES (:q, :c, :d, :disc, :comp)"),
                              {{QStringLiteral("q"), c.quantity},
                               {QStringLiteral("c"), QLatin1String(c.code)},
                               {QStringLiteral("d"), QLatin1String(c.discountable)},
                               {QStringLiteral("disc"), c.discount},
                               {QStringLiteral("comp"), c.composition}}));
}

// The columns of a sale line up to `lastColumn`, joined by "|".
QString columns(const QTreeWidgetItem* item, int first, int last)
{
    QStringList texts;
    for (int c = first; c <= last; ++c)
        texts << item->text(c);
    return texts.join(QLatin1Char('|'));
}

} // namespace

bool TestSalesItems::build(const TestDatabase& t)
{
    addCatalogue(t.db());
    if (QTest::currentTestFailed())
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->logActions = true;
    utils->user = QStringLiteral("Sam");
    utils->host = QStringLiteral("till1");
    w = new Sales(nullptr, "sales");
    w->qtyCheck = false;
    // The entry line as the till's reset leaves it.
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->LessEdit->setText(QStringLiteral("0"));
    return true;
}

void TestSalesItems::init()
{
    settings = Settings::open();
    settings->clear();
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
}

void TestSalesItems::cleanup()
{
    delete w;
    w = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestSalesItems::enter(const QString& text)
{
    w->ItemComboBox->setEditText(text);
    w->itemReturnPressed();
}

QStringList TestSalesItems::entries() const
{
    QStringList list;
    for (int i = 0; i < w->ItemComboBox->count(); ++i)
        list << w->ItemComboBox->itemText(i);
    return list;
}

QString TestSalesItems::line(const QTreeWidgetItem* item, int lastColumn)
{
    return item ? columns(item, 0, lastColumn) : QString();
}

QStringList TestSalesItems::actions(const TestDatabase& t) const
{
    return TestSql::rows(t.db(), QStringLiteral("SELECT Action, Info, Status FROM Actions ORDER BY id"));
}

// ---------------------------------------------------------------------------------------------------
// Lookup

void TestSalesItems::lookup_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("added");    // the sale line (columns 0 to 5); empty: none added
    QTest::addColumn<QStringList>("list"); // the item list when nothing was added
    QTest::addColumn<QString>("price");    // PriceEdit when nothing was added
    QTest::addColumn<QString>("warning");  // title|text of the one box expected; empty: none

    const struct {
        const char* name;
        const char* typed;
        const char* added;
        QStringList list;
        const char* price;
        const char* warning;
    } cases[] = {
        {"exact code adds at once", "1001", "1|COLA 330ML|0|10.00|Inventory|1001", {}, "", ""},
        {"exact description waits", "cola 330ml", "", {"COLA 330ML"}, "10.00", ""},
        {"code with a price", "2002000001509", "1|LOOSE CHEESE|0|1.50|Inventory|2002000", {}, "", ""},
        {"code with a quantity", "3003000025004", "2.500|APPLES KG|0|62.50|Inventory|3003000", {}, "", ""},
        {"unknown code with a value",
         "9999999001234",
         "",
         {},
         "1.23",
         "Error|Inventory item not found"},
        // A number, however long, that names no item says so.
        {"14 characters search descriptions", "30030000250041", "", {}, "0.00", "Error|Inventory item not found"},
        {"descriptions starting with", "cola", "", {"COLA 330ML"}, "10.00", ""},
        {"descriptions containing, alphabetically", "OLA", "", {"COLA 330ML", "DIET COLA"}, "10.00", ""},
        {"number not found", "42", "", {}, "0.00", "Error|Inventory item not found"},
        {"zero not found only beeps", "00", "", {}, "0.00", ""},
        {"quote in the text", "O'BRIEN", "", {}, "0.00", ""},
    };
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + QLatin1String(c.name)))
                << backend << QString::fromLatin1(c.typed) << QString::fromLatin1(c.added) << c.list
                << QString::fromLatin1(c.price) << QString::fromLatin1(c.warning);
}

void TestSalesItems::lookup()
{
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, added);
    QFETCH(QStringList, list);
    QFETCH(QString, price);
    QFETCH(QString, warning);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t));

    ScriptedPrompts prompts;
    if (!warning.isEmpty())
        prompts.expect(Prompt::Kind::Warning, warning.section(QLatin1Char('|'), 0, 0),
                       warning.section(QLatin1Char('|'), 1));
    enter(typed);

    QCOMPARE(line(w->VendListView->topLevelItem(0)), added);
    if (added.isEmpty()) {
        QCOMPARE(entries(), list);
        QCOMPARE(w->PriceEdit->text(), price);
        QCOMPARE(w->itemReady, !list.isEmpty());
        QCOMPARE(w->codeLabel->text(), list.isEmpty() ? QString() : w->codeList.value(0));
    } else {
        // The entry line is ready for the next item.
        QVERIFY(w->ItemComboBox->currentText().isEmpty());
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
        QVERIFY(!w->itemReady);
    }
}

// Typed text is searched for as it stands, not as a LIKE pattern: "%" and "_" list only the description
// that holds them, not the whole catalogue, "2_" does not match "2 ", and a description with a backslash
// is found by its start and its middle.
void TestSalesItems::typedTextIsNoPattern()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Price) VALUES ('8008', :d, 5)"),
                          {{QStringLiteral("d"), QStringLiteral("C:\\TILL_2 50% OFF")}}));
    QVERIFY(build(t));
    const struct {
        const char* typed;
        QStringList list;
    } cases[] = {
        {"%", {"C:\\TILL_2 50% OFF"}},
        {"_", {"C:\\TILL_2 50% OFF"}},
        {"2_", {}},
        {"c:\\till_2", {"C:\\TILL_2 50% OFF"}},
        {"TILL_2 50%", {"C:\\TILL_2 50% OFF"}},
    };
    for (const auto& c : cases) {
        enter(QString::fromLatin1(c.typed));
        QVERIFY2(entries() == c.list, qPrintable(QString::fromLatin1(c.typed) + QStringLiteral(": ") + entries().join(QLatin1Char(','))));
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    }
}

void TestSalesItems::secondReturnConfirms()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t));

    // With the quantity check on even an exact code waits in the quantity field.
    w->qtyCheck = true;
    enter(QStringLiteral("1001"));
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    QCOMPARE(w->itemCode, QStringLiteral("1001"));
    QCOMPARE(w->TotalEdit->text(), QStringLiteral("10.00"));

    // With it off, a description needs a second Return, which adds the line.
    w->qtyCheck = false;
    enter(QStringLiteral("diet"));
    QCOMPARE(entries(), QStringList{QStringLiteral("DIET COLA")});
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    w->itemReturnPressed();
    QCOMPARE(line(w->VendListView->topLevelItem(0)), QStringLiteral("1|DIET COLA|0|11.00|Inventory|4004"));
    QVERIFY(w->pushButton30->isEnabled());
    QVERIFY(!w->NameComboBox->isEnabled());
}

// A weighed label waits in Qty with its weight; the next label is another item. Keys as the cashier
// presses them: F2, the code, Return; in Qty a typed quantity or none, then Return. The sale lines,
// the till's total, and the bill as booked on BLOGGS's account.
void TestSalesItems::labelsInARow_data()
{
    QTest::addColumn<Backend>("backend");
    // "F2 <code>": F2, the code, Return; "Qty <typed>": typed over the selected quantity, Return;
    // "Qty =<shown>": Return on the quantity shown.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("booked"); // the bill's lines: quantity|description|amount
    QTest::addColumn<QString>("total");
    const struct {
        const char* name;
        QStringList keys;
        QStringList booked;
        const char* total;
    } cases[] = {
        {"price label after a waiting weighed label",
         {"F2 3003000004500", "F2 2002000012505", "Qty =1"},
         {"1.000|LOOSE CHEESE|12.50"},
         "12.50"},
        {"price label alone", {"F2 2002000012505", "Qty =1"}, {"1.000|LOOSE CHEESE|12.50"}, "12.50"},
        {"quantity typed after the price label",
         {"F2 3003000004500", "F2 2002000012505", "Qty 2"},
         {"2.000|LOOSE CHEESE|25.00"},
         "25.00"},
        {"plain code after a waiting weighed label",
         {"F2 3003000004500", "F2 1001", "Qty =1"},
         {"1.000|COLA 330ML|10.00"},
         "10.00"},
        {"weighed label confirmed, then a price label",
         {"F2 3003000004500", "Qty =0.450", "F2 2002000012505", "Qty =1"},
         {"0.450|APPLES KG|11.25", "1.000|LOOSE CHEESE|12.50"},
         "23.75"},
    };
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + QLatin1String(c.name)))
                << backend << c.keys << c.booked << QString::fromLatin1(c.total);
}

void TestSalesItems::labelsInARow()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, booked);
    QFETCH(QString, total);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('BLOGGS', 4)")));
    QVERIFY(build(t));
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->qtyCheck = true;

    for (const QString& key : keys) {
        const QString typed = key.section(QLatin1Char(' '), 1);
        if (key.startsWith(QLatin1String("F2"))) {
            QTest::keyClick(w, Qt::Key_F2);
            QTRY_VERIFY(w->itemEdit->hasFocus());
            QTest::keyClicks(w->itemEdit, typed);
            QTest::keyClick(w->itemEdit, Qt::Key_Return);
            QTRY_VERIFY(w->QuantityEdit->hasFocus());
        } else {
            QVERIFY(w->QuantityEdit->hasFocus());
            if (!typed.startsWith(QLatin1Char('=')))
                QTest::keyClicks(w->QuantityEdit, typed);
            QCOMPARE(w->QuantityEdit->text(), typed.startsWith(QLatin1Char('=')) ? typed.mid(1) : typed);
            QTest::keyClick(w->QuantityEdit, Qt::Key_Return);
        }
    }
    QStringList shown;
    for (int i = 0; i < w->VendListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* line = w->VendListView->topLevelItem(i);
        shown << utils->numStr(SaleLine::figure(line, SaleLine::Quantity), 3) + QLatin1Char('|')
                     + line->text(SaleLine::Description) + QLatin1Char('|') + line->text(SaleLine::Amount);
    }
    QCOMPARE(shown, booked);
    QCOMPARE(w->TotalLCD->text(), total);

    utils->setDetails(4);
    w->orderInvoice(false);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("SELECT Quantity, Description, Price FROM InvoiceItem ORDER BY MyNumber")));
    QStringList written;
    while (q.next())
        written << QString::number(q.value(0).toDouble(), 'f', 3) + QLatin1Char('|') + q.value(1).toString()
                       + QLatin1Char('|') + QString::number(q.value(2).toDouble(), 'f', 2);
    QCOMPARE(written, booked);
    QVERIFY(q.exec(QStringLiteral("SELECT SUM(i.Price) FROM InvoiceItem i JOIN Invoice v ON v.MyNumber = "
                                  "i.InvoiceNumber WHERE v.AccountNumber = 4")) && q.next());
    QCOMPARE(QString::number(q.value(0).toDouble(), 'f', 2), total);
}

// ---------------------------------------------------------------------------------------------------
// The sale line

void TestSalesItems::saleLineColumns()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t));
    w->SalesGuiPersonEdit->setText(QStringLiteral("SP7"));
    w->merchDiscount = QStringLiteral("2.5");

    w->qtyCheck = true;
    enter(QStringLiteral("1001"));
    w->QuantityEdit->setText(QStringLiteral("2"));
    w->LessEdit->setText(QStringLiteral("10"));
    QCOMPARE(w->TotalEdit->text(), QStringLiteral("18.00"));
    w->vendAddItem();

    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QTreeWidgetItem* first = w->VendListView->topLevelItem(0);
    QCOMPARE(
        columns(first, 0, SaleLine::Printed),
        QStringLiteral("2|COLA 330ML|10|18.00|Inventory|1001|EACH|2026-03-14 09:05:07|Y|N||SP7|DRINKS|12.00|Y|30|0"));
    QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("<html>2&nbsp;COLA 330ML&nbsp;&nbsp;18.00</html>"));
    QCOMPARE(w->TotalLCD->text(), QStringLiteral("18.00")); // tax-inclusive sample business
    QCOMPARE(actions(t), QStringList{QStringLiteral("ADD ITEM|2 COLA 330ML @ 18.00|0")});
    QCOMPARE(w->VendListView->currentItem(), first);
    // The entry line starts again with the client's discount.
    QCOMPARE(w->LessEdit->text(), QStringLiteral("2.5"));
    QVERIFY(w->PriceEdit->text().isEmpty());
    QVERIFY(w->codeList.isEmpty());

    // The next line goes after the current one: selecting the first line puts it second.
    w->qtyCheck = false;
    enter(QStringLiteral("4004"));
    w->VendListView->setCurrentItem(first);
    enter(QStringLiteral("5005"));
    QCOMPARE(w->VendListView->topLevelItemCount(), 3);
    QCOMPARE(w->VendListView->topLevelItem(1)->text(SaleLine::Code), QStringLiteral("5005"));
    QCOMPARE(w->VendListView->topLevelItem(2)->text(SaleLine::Code), QStringLiteral("4004"));
}

void TestSalesItems::runningTotal_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("taxMode");
    QTest::addColumn<bool>("pending"); // a pending bill of 20.00 with tax 1 on the account
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("afterRemoval"); // the 5.00 line deleted again
    QTest::addColumn<QString>("afterEdit");    // the sale cleared and the pending bill taken back
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(backend);
        QTest::newRow(qPrintable(name + QStringLiteral(": exclusive")))
            << backend << "E" << false << "16.40" << "11.40" << "";
        QTest::newRow(qPrintable(name + QStringLiteral(": inclusive")))
            << backend << "I" << false << "15.00" << "10.00" << "";
        QTest::newRow(qPrintable(name + QStringLiteral(": exclusive with a pending bill")))
            << backend << "E" << true << "39.20" << "34.20" << "22.80";
        QTest::newRow(qPrintable(name + QStringLiteral(": inclusive with a pending bill")))
            << backend << "I" << true << "35.00" << "30.00" << "20.00";
    }
}

void TestSalesItems::runningTotal()
{
    QFETCH(Backend, backend);
    QFETCH(QString, taxMode);
    QFETCH(bool, pending);
    QFETCH(QString, total);
    QFETCH(QString, afterRemoval);
    QFETCH(QString, afterEdit);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET TaxMode=:m"), {{QStringLiteral("m"), taxMode}}));
    if (pending) {
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, Waiter) "
                                                     "VALUES ('2026-03-14 08:00:00', 2, 'P', '')")));
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, "
                                                     "Price, Description, Tax1, Tax2) "
                                                     "VALUES ('2026-03-14', 1, 1, 20, 'PIZZA', 'Y', 'N')")));
    }
    QVERIFY(build(t));
    QCOMPARE(utils->taxInclusive, taxMode == QLatin1String("I") ? 1 : 0);
    if (pending)
        utils->accountNumber = 2;

    // 10.00 with tax 1 (0.14), then 5.00 without.
    enter(QStringLiteral("1001"));
    w->qtyCheck = true;
    enter(QStringLiteral("5005"));
    w->PriceEdit->setText(QStringLiteral("5"));
    w->vendAddItem();
    QCOMPARE(w->VendListView->topLevelItemCount(), 2);
    QCOMPARE(w->TotalLCD->text(), total);

    // Deleting a line gives the same kind of total as adding one: pending bill and taxes included.
    w->VendListView->setCurrentItem(w->VendListView->topLevelItem(1));
    w->PushButton4->click(); // "F6 Delete"
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->TotalLCD->text(), afterRemoval);

    // The pending bill taken back into the sale list with Edit: the same total again.
    if (afterEdit.isEmpty())
        return;
    w->VendListView->clear();
    w->editInvoice();
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->TotalLCD->text(), afterEdit);
}

void TestSalesItems::refusals()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    w->qtyCheck = true;
    enter(QStringLiteral("1001"));

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"),
                       QStringLiteral("You can not sell negative quantities !"));
        w->QuantityEdit->setText(QStringLiteral("-1"));
        w->vendAddItem();
    }
    // A discount over 100 % would take the line below zero, paying out while the goods go out.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"),
                       QStringLiteral("A discount can not take a line below zero !"));
        w->QuantityEdit->setText(QStringLiteral("2"));
        w->LessEdit->setText(QStringLiteral("150"));
        w->vendAddItem();
    }
    // Qty's own top holds on Add as on Return, whether or not the figure also passes what the column holds.
    for (const QString& typed : {QStringLiteral("1,000,000"), QStringLiteral("100,000,000")}) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"),
                       QStringLiteral("Qty must not be larger than 999999."));
        w->LessEdit->setText(QStringLiteral("0"));
        w->QuantityEdit->setText(typed);
        w->vendAddItem();
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    QCOMPARE(w->ItemComboBox->currentText(), QStringLiteral("COLA 330ML"));
    w->LessEdit->setText(QStringLiteral("0"));
    // Quantity 0 gives a 0.00 line.
    w->QuantityEdit->setText(QStringLiteral("0"));
    w->vendAddItem();
    QCOMPARE(line(w->VendListView->topLevelItem(0)), QStringLiteral("0|COLA 330ML|0|0.00|Inventory|1001"));

    // Nothing in the item field.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), QStringLiteral("No valid items to vend."));
        w->vendAddItem();
    }
    // No line types for this user.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"),
                       QStringLiteral("You have no sales privlages at all\nand my not sell anything"));
        w->TypeComboBox->clear();
        w->vendAddItem();
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
}

void TestSalesItems::unvalidatedItem()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    w->ItemComboBox->setEditText(QStringLiteral("Gift wrap"));
    w->PriceEdit->setText(QStringLiteral("3"));
    {
        // Without the right.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Sales"),
                       QStringLiteral("You have not validated this item"));
        w->vendAddItem();
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);

    w->allowUnValidated = true;
    w->itemCode = QStringLiteral("left over");
    w->itemCost = 4;
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Sales"),
                    QStringLiteral("You have not validated this item\nDo you want to process it anyway ?\n\n"))
            .press(QStringLiteral("No"));
        w->vendAddItem();
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
        prompts
            .expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Sales"),
                    QStringLiteral("You have not validated this item\nDo you want to process it anyway ?\n\n"))
            .press(QStringLiteral("Yes"));
        w->vendAddItem();
    }
    QTreeWidgetItem* first = w->VendListView->topLevelItem(0);
    QCOMPARE(line(first), QStringLiteral("1|Gift wrap|0|3.00|Inventory|"));
    QCOMPARE(first->text(SaleLine::Department), QString());
    QCOMPARE(first->text(SaleLine::Cost), QStringLiteral("0.00"));
    QCOMPARE(actions(t), (QStringList{QStringLiteral("ADD ITEM|GIFT WRAP @ 3.00|0"),
                                      QStringLiteral("UNVALIDATED ITEM|1  GIFT WRAP @ 3.00|2")}));
}

void TestSalesItems::remarkLine()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    w->otherDiscount = QStringLiteral("3");

    // Notes: the editor in white on blue, a warning in the status bar.
    w->TypeComboBox->setCurrentIndex(2);
    w->categoryChanged(2);
    QVERIFY(!w->NotesEdit->isHidden());
    QVERIFY(w->ItemComboBox->isHidden());
    QCOMPARE(w->NotesEdit->palette().color(QPalette::Base), QColor(Qt::blue));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Notes DO NOT appear on the Invoice"));
    QCOMPARE(w->LessEdit->text(), QStringLiteral("3"));

    w->TypeComboBox->setCurrentIndex(1);
    w->categoryChanged(1);
    w->NotesEdit->setPlainText(QStringLiteral("No ice\nplease"));
    w->ItemComboBox->setEditText(QString()); // never looked at for a remark
    w->vendAddItem();
    QTreeWidgetItem* remark = w->VendListView->topLevelItem(0);
    QCOMPARE(columns(remark, 0, SaleLine::Printed),
             QStringLiteral("|No ice\nplease|0.00|0.00|Remarks|||2026-03-14 09:05:07||||||0.00|||"));
    QVERIFY(w->NotesEdit->toPlainText().isEmpty());
    QVERIFY(actions(t).isEmpty());

    // Back to items: the tax box without a tax name stays hidden.
    w->TypeComboBox->setCurrentIndex(0);
    w->categoryChanged(0);
    QVERIFY(w->NotesEdit->isHidden());
    QVERIFY(!w->tax1_tb->isHidden());
    QVERIFY(w->tax2_tb->isHidden());
}

void TestSalesItems::stockDisplay_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("message");
    QTest::newRow("above re-order level") << "1001" << true << "50.00" << QColor(0, 0, 255) << "";
    QTest::newRow("at re-order level") << "5005" << true << "5.00" << QColor(255, 0, 0)
                                       << "Low Stock - SPARKLING WATER : 5.00";
    QTest::newRow("no stock keeping, negative stock") << "6006" << false << "0.00" << QColor() << "";
}

void TestSalesItems::stockDisplay()
{
    QFETCH(QString, code);
    QFETCH(bool, shown);
    QFETCH(QString, stock);
    QFETCH(QColor, colour);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    w->qtyCheck = true;
    w->statusBar()->clearMessage();

    enter(code);
    QCOMPARE(w->stockLevelLabel->text(), stock);
    QCOMPARE(!w->stockLevelLabel->isHidden(), shown);
    QCOMPARE(!w->StockLabel->isHidden(), shown);
    if (colour.isValid())
        QCOMPARE(w->stockLevelLabel->palette().color(QPalette::Window), colour);
    QCOMPARE(w->statusBar()->currentMessage(), message);

    // Chosen from the list, the same.
    w->statusBar()->clearMessage();
    w->itemSelected(w->ItemComboBox->currentText());
    QCOMPARE(w->stockLevelLabel->text(), stock);
    QCOMPARE(w->statusBar()->currentMessage(), message);
}

// ---------------------------------------------------------------------------------------------------
// Price tiers

void TestSalesItems::tierNames_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("tier1");
    QTest::addColumn<QString>("tier2");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("secondPrice"); // the cola's price at the second entry; empty: no second entry
    QTest::newRow("all named") << "Retail"
                               << "Trade"
                               << "Staff" << QStringList{"Retail", "Trade", "Staff"} << "9.00";
    QTest::newRow("no base name") << ""
                                  << "Trade"
                                  << "Staff" << QStringList{"Base", "Trade", "Staff"} << "9.00";
    // The second entry is the second tier: it prices from Tier2Price.
    QTest::newRow("no first tier") << "Retail"
                                   << ""
                                   << "Staff" << QStringList{"Retail", "Staff"} << "8.00";
    QTest::newRow("none") << ""
                          << ""
                          << "" << QStringList{"Base"} << "";
}

void TestSalesItems::tierNames()
{
    QFETCH(QString, base);
    QFETCH(QString, tier1);
    QFETCH(QString, tier2);
    QFETCH(QStringList, names);
    QFETCH(QString, secondPrice);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET BaseName=:b, Tier1Name=:t1, Tier2Name=:t2"),
                          {{QStringLiteral("b"), base}, {QStringLiteral("t1"), tier1}, {QStringLiteral("t2"), tier2}}));
    QVERIFY(build(t));
    for (QComboBox* combo : {w->PriceComboBox, w->comboBox20}) {
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, names);
    }
    if (secondPrice.isEmpty())
        return;
    w->PriceComboBox->setCurrentIndex(1);
    w->vendPriceTierChanged(1);
    QCOMPARE(w->PriceComboBox->palette(), secondPrice == QLatin1String("8.00") ? utils->redPalette : utils->pinkPalette);
    enter(QStringLiteral("cola 330"));
    QCOMPARE(w->PriceEdit->text(), secondPrice);
}

void TestSalesItems::tierChangeReprices()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET BaseName='Retail', Tier1Name='Trade', "
                                                 "Tier2Name='Staff'")));
    QVERIFY(build(t));

    // An empty entry line: only the colour changes.
    w->PriceComboBox->setCurrentIndex(2);
    w->vendPriceTierChanged(2);
    QCOMPARE(w->PriceComboBox->palette(), utils->redPalette);
    QVERIFY(w->PriceEdit->text().isEmpty());

    // The next lookup prices at the tier; a change before the confirming Return re-prices.
    enter(QStringLiteral("cola 330"));
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("8.00"));
    w->QuantityEdit->setText(QStringLiteral("2"));
    w->PriceComboBox->setCurrentIndex(1);
    w->vendPriceTierChanged(1);
    QCOMPARE(w->PriceComboBox->palette(), utils->pinkPalette);
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("9.00"));
    QCOMPARE(w->TotalEdit->text(), QStringLiteral("18.00"));
    QVERIFY(w->itemReady);
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);

    // A quantity that came with a code stays when the tier changes.
    enter(QStringLiteral("3003000025004"));
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->VendListView->topLevelItem(0)->text(SaleLine::Amount), QStringLiteral("50.00"));
    w->qtyCheck = true;
    enter(QStringLiteral("3003000001500"));
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("0.150"));
    w->PriceComboBox->setCurrentIndex(0);
    w->vendPriceTierChanged(0);
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("25.00"));
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("0.150"));
    QCOMPARE(w->PriceComboBox->palette(), QApplication::palette());
}

void TestSalesItems::quantityTypedInACommaLocale_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::newRow("comma") << "2,5" << "2,5" << "18,75";
    QTest::newRow("point before no three digits") << "2.5" << "2,5" << "18,75";
    QTest::newRow("grouped, with decimals") << "1.000,5" << "1000,5" << "7.503,75";
}

// Keys typed into the quantity field in a decimal-comma locale, then Return: the field keeps what was
// typed, the line shows the quantity read, and no quantity shows as 2,50E+01.
void TestSalesItems::quantityTypedInACommaLocale()
{
    QFETCH(QString, typed);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    utils->setLocale(QStringLiteral("de_DE"));
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->qtyCheck = true;

    enter(QStringLiteral("5005"));
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("7,50"));
    w->QuantityEdit->setFocus();
    QTRY_VERIFY(w->QuantityEdit->hasFocus());
    w->QuantityEdit->selectAll();
    QTest::keyClicks(w->QuantityEdit, typed);
    QCOMPARE(w->QuantityEdit->text(), typed);
    QTest::keyClick(w->QuantityEdit, Qt::Key_Return);
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    const QTreeWidgetItem* sold = w->VendListView->topLevelItem(0);
    QCOMPARE(sold->text(SaleLine::Quantity), quantity);
    QCOMPARE(sold->text(SaleLine::Amount), amount);
}

// Focus decides what a Return or a typed amount does, so the window is shown for this one.
void TestSalesItems::typedAmountAndFocus()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->qtyCheck = true;

    // Return in the quantity field of an item without a price asks for the price.
    enter(QStringLiteral("LOOSE CHEESE"));
    w->itemReturnPressed();
    QTRY_VERIFY(w->QuantityEdit->hasFocus());
    w->vendAddItem();
    QVERIFY(w->PriceEdit->hasFocus());
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);

    // Typing the line amount works the unit price out, raised by the discount.
    w->PriceEdit->setText(QStringLiteral("4"));
    w->QuantityEdit->setText(QStringLiteral("2"));
    w->LessEdit->setText(QStringLiteral("10"));
    w->TotalEdit->setFocus();
    QTRY_VERIFY(w->TotalEdit->hasFocus());
    w->TotalEdit->setText(QStringLiteral("20"));
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("11.00"));
    // No quantity: the price is left alone rather than divided by zero.
    w->QuantityEdit->setText(QStringLiteral("0"));
    w->TotalEdit->setText(QStringLiteral("30"));
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("11.00"));
    w->QuantityEdit->setText(QStringLiteral("2"));

    // Emptying the item field starts the line again, keeping a quantity that came with a code.
    w->ItemComboBox->setFocus();
    QTRY_VERIFY(w->ItemComboBox->hasFocus() || w->itemEdit->hasFocus());
    w->itemEdit->setText(QString());
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
    QVERIFY(w->PriceEdit->text().isEmpty());
    QVERIFY(!w->itemReady);
    enter(QStringLiteral("3003000025004"));
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("2.500"));
    w->ItemComboBox->setFocus();
    QTRY_VERIFY(w->ItemComboBox->hasFocus() || w->itemEdit->hasFocus());
    w->itemEdit->setText(QString());
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("2.500"));
    QVERIFY(!w->itemReady);
}

// ---------------------------------------------------------------------------------------------------
// Compositions

void TestSalesItems::compositions()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t));

    // 0.5 is no composition.
    w->QuantityEdit->setText(QStringLiteral("0.5"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"),
                       QStringLiteral("You can not sell negative quantities !"));
        QVERIFY(!w->addComposition(QStringLiteral("MEAL DEAL")));
    }

    // Two meal deals (the fraction of 2.9 is dropped) at 10 % off.
    w->QuantityEdit->setText(QStringLiteral("2.9"));
    w->LessEdit->setText(QStringLiteral("10"));
    const QString notInCatalogue = QStringLiteral("Item %1 of this composition is not in the catalogue; it was not added.");
    {
        // The third content is not in the catalogue: refused by its code, and the rest stays.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), notInCatalogue.arg(QStringLiteral("7777")));
        enter(QStringLiteral("meal deal"));
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 3);
    QCOMPARE(line(w->VendListView->topLevelItem(0), SaleLine::Category),
             QStringLiteral("|2 x Lunch special|0.00|0.00|Remarks"));
    QCOMPARE(line(w->VendListView->topLevelItem(1), SaleLine::Code),
             QStringLiteral("6.000|COLA 330ML|15|51.00|Inventory|1001"));
    QCOMPARE(line(w->VendListView->topLevelItem(2), SaleLine::Code),
             QStringLiteral("2.000|DIET COLA|5|20.90|Inventory|4004"));
    QCOMPARE(w->TotalLCD->text(), QStringLiteral("71.90"));
    QVERIFY(!w->compositionPick);

    // By its code, as the touch grid sells it.
    w->VendListView->clear();
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->LessEdit->setText(QStringLiteral("0"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), notInCatalogue.arg(QStringLiteral("7777")));
        QVERIFY(w->addComposition(QStringLiteral("1.CMP")));
    }
    QCOMPARE(line(w->VendListView->topLevelItem(0), SaleLine::Category),
             QStringLiteral("|Lunch special|0.00|0.00|Remarks"));
    QCOMPARE(line(w->VendListView->topLevelItem(1), SaleLine::Code),
             QStringLiteral("3.000|COLA 330ML|5|28.50|Inventory|1001"));

    // Less as a person types it: a decimal comma is the decimal mark where it can be nothing else, and
    // what does not read is refused with its message, never taken as no discount.
    w->VendListView->clear();
    w->LessEdit->setText(QStringLiteral("2,5"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), notInCatalogue.arg(QStringLiteral("7777")));
        QVERIFY(w->addComposition(QStringLiteral("1.CMP")));
    }
    QCOMPARE(line(w->VendListView->topLevelItem(1), SaleLine::Code),
             QStringLiteral("3.000|COLA 330ML|7.5|27.75|Inventory|1001"));
    w->VendListView->clear();
    w->LessEdit->setText(QStringLiteral("2,50e1"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), qobject_cast<const TypedNumberValidator*>(w->LessEdit->validator())->read(w->LessEdit->text()).message);
        QVERIFY(!w->addComposition(QStringLiteral("1.CMP")));
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    w->LessEdit->setText(QStringLiteral("0"));

    // Its first content deleted from the catalogue: no line without a code in its place (whatever the
    // item field held), and no right is asked for; the rest of it is sold.
    w->VendListView->clear();
    w->allowUnValidated = false;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), notInCatalogue.arg(QStringLiteral("8888")));
        enter(QStringLiteral("snack box"));
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 2);
    QCOMPARE(line(w->VendListView->topLevelItem(0), SaleLine::Category), QStringLiteral("|Snacks|0.00|0.00|Remarks"));
    QCOMPARE(line(w->VendListView->topLevelItem(1), SaleLine::Code),
             QStringLiteral("1.000|DIET COLA|0|11.00|Inventory|4004"));
    QCOMPARE(w->TotalLCD->text(), QStringLiteral("11.00"));

    // A text matching nothing lists nothing.
    QVERIFY(!w->addComposition(QStringLiteral("NOTHING LIKE IT")));
    QVERIFY(!w->addComposition(QStringLiteral("99.CMP")));
    QVERIFY(!w->compositionPick);
}

void TestSalesItems::compositionCandidates()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));

    // Not an item: the compositions that start with the text are offered.
    enter(QStringLiteral("meal"));
    QCOMPARE(entries(), (QStringList{QStringLiteral("MEAL DEAL"), QStringLiteral("MEAL PLUS")}));
    QVERIFY(w->compositionPick);
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    // Choosing from the list does nothing while compositions are listed.
    w->itemSelected(QStringLiteral("MEAL PLUS"));
    QVERIFY(!w->itemReady);

    // Ending with, then containing.
    enter(QStringLiteral("plus"));
    QCOMPARE(entries(), QStringList{QStringLiteral("MEAL PLUS")});
    enter(QStringLiteral("al p"));
    QCOMPARE(entries(), QStringList{QStringLiteral("MEAL PLUS")});

    // Return on a candidate sells it (no contents: only the remark line).
    w->itemReturnPressed();
    QCOMPARE(line(w->VendListView->topLevelItem(0), SaleLine::Category),
             QStringLiteral("|Bigger lunch|0.00|0.00|Remarks"));
    QVERIFY(!w->compositionPick);
}

// ---------------------------------------------------------------------------------------------------
// Pole display

void TestSalesItems::poleDisplay()
{
    if (!SerialLine::available())
        QSKIP("socat is needed for the pseudo-terminals");
    SerialLine customer(QStringLiteral("COM1"));
    QString error;
    QVERIFY2(customer.open(&error), qPrintable(error));
    Settings::write(QStringLiteral("/Global/DisplayPole"), QStringLiteral("COM1"));
    Settings::write(QStringLiteral("/Global/DisplaySpeed"), QStringLiteral("9600"));

    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    QVERIFY(utils->polePort);
    auto received = [&customer](int atLeast) { return customer.received(atLeast); };
    (void)received(53); // the greeting of the new window

    w->qtyCheck = true;
    enter(QStringLiteral("1001"));
    w->QuantityEdit->setText(QStringLiteral("2"));
    w->LessEdit->setText(QStringLiteral("10"));
    w->vendAddItem();
    const QByteArray setUp("\x1b\x3d\x00\x1b\x3d\x02\x0c\x1f\x43\x00\x1f\x58\x04", 13);
    QCOMPARE(received(53), setUp + QByteArray("        2 COLA 330ML") + QByteArray("               18.00"));
}

// The statements a scan runs (the item lookup, and the running total's reads of the pending bill) are
// served by indexes, not by reading the whole table, on a catalogue and a history large enough for the
// planners to tell. PostgreSQL is asked to avoid full scans it could avoid, so a small table still shows
// whether an index fits the statement.
void TestSalesItems::lookupServedByIndexes()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(TestSql::ddl(db, QStringLiteral("DELETE FROM Inventory")));
    for (int i = 0; i < 400; ++i) {
        QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description) VALUES (:c, :d)"),
                              {{QStringLiteral("c"), QStringLiteral("C%1").arg(i)},
                               {QStringLiteral("d"), QStringLiteral("Item %1").arg(i)}}));
        QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Invoice (AccountNumber, Status) VALUES (:a, 'C')"),
                              {{QStringLiteral("a"), i % 40}}));
        QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber, Description) VALUES (:n, 'x')"),
                              {{QStringLiteral("n"), i}}));
    }
    QSqlQuery q(db);
    if (backend == Backend::PostgreSql) {
        QVERIFY(q.exec(QStringLiteral("ANALYZE")));
        QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
    } else {
        QVERIFY(q.exec(backend == Backend::MariaDb ? QStringLiteral("ANALYZE TABLE Inventory, Invoice, InvoiceItem")
                                                   : QStringLiteral("ANALYZE")));
    }

    // The statements with their values written in (EXPLAIN takes no bound values on PostgreSQL).
    const auto literal = [](QString sql) {
        sql.replace(QLatin1String(":description"), QStringLiteral("'ITEM 7'"));
        sql.replace(QLatin1String(":notCode"), QStringLiteral("'C7'"));
        return sql.replace(QLatin1String(":code"), QStringLiteral("'C7'"));
    };
    const QStringList statements = {
        literal(ItemLookup::exactMatchSql(t.family())),
        literal(ItemLookup::codeMatchSql(t.family())),
        QStringLiteral("SELECT max(MyNumber) FROM Invoice WHERE AccountNumber=7 AND Status='P'"),
        QStringLiteral("SELECT Price,Tax1,Tax2 FROM InvoiceItem WHERE InvoiceNumber=7"),
    };
    for (const QString& sql : statements) {
        QStringList plan;
        QVERIFY2(q.exec((backend == Backend::Sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql),
                 qPrintable(q.lastError().text()));
        while (q.next()) {
            if (backend == Backend::MariaDb) {
                // id, select_type, table, type, possible_keys, key, key_len, ref, rows, Extra: every table
                // read uses a key, or the key answered without reading the table.
                const QString table = q.value(2).toString();
                const QString extra = q.value(9).toString();
                if (table.isEmpty()
                    && (extra.contains(QLatin1String("optimized away")) || extra.contains(QLatin1String("min/max row"))))
                    plan << QStringLiteral("answered by an index");
                else if (!table.startsWith(QLatin1Char('<')) && !table.isEmpty())
                    plan << table + QLatin1Char(' ') + q.value(3).toString() + QLatin1Char(' ') + q.value(5).toString();
            } else {
                plan << q.value(backend == Backend::Sqlite ? 3 : 0).toString();
            }
        }
        const QString text = plan.join(QLatin1Char('\n'));
        QVERIFY2(!plan.isEmpty(), qPrintable(sql));
        const QString shown = sql + QLatin1Char('\n') + text;
        if (backend == Backend::MariaDb) {
            // Not ALL (the table) nor index (the whole index): a look-up by key values.
            static const QRegularExpression kKeyed(QStringLiteral(" (system|const|eq_ref|ref|ref_or_null|range) \\S+$"));
            for (const QString& step : std::as_const(plan))
                QVERIFY2(step == QLatin1String("answered by an index") || kKeyed.match(step).hasMatch(), qPrintable(shown));
        } else if (backend == Backend::PostgreSql) {
            // Every index scan has a condition (no walk over a whole index to avoid the table).
            QVERIFY2(!text.contains(QLatin1String("Seq Scan")), qPrintable(shown));
            QVERIFY2(text.count(QLatin1String("Index Cond")) >= text.count(QRegularExpression(QStringLiteral("Index (Only )?Scan"))),
                     qPrintable(shown));
        } else {
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("SCAN (Inventory|Invoice|InvoiceItem)\\b"))),
                     qPrintable(shown));
        }
    }
}

KELVARIN_TEST_MAIN(TestSalesItems)
#include "tst_salesitems.moc"
