#include "PrintPreviews.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// The amounts and quantities of a sale on their way from the entry line to the database and back, on
// each of the three databases: a weighed quantity with three decimals, a typed line amount, a
// composition with a fractional content; the entry line cleared after a posting and a quote; and one
// total for a sale on the screen, on the printed invoice and in the Journal.
class TestSalesAmounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void quantitiesAndAmountsKept_data() { TestDatabase::addBackendRows(); }
    void quantitiesAndAmountsKept();
    void entryLineClearedAfterPosting_data() { TestDatabase::addBackendRows(); }
    void entryLineClearedAfterPosting();
    void oneTotalEverywhere_data();
    void oneTotalEverywhere();
    void halfCentAgreesEverywhere_data();
    void halfCentAgreesEverywhere();

private:
    bool build(const QSqlDatabase& db);

    Sales* w = nullptr;
    std::function<QDateTime()> m_clock;
};

namespace {

using TestSql::exec;
using TestSql::rows;

const int kClient = 4;

QString installFolder()
{
    const QString stage = qEnvironmentVariable("KELVARIN_STAGE_DIR");
    if (!stage.isEmpty() && QFile::exists(stage + QStringLiteral("/share/Kelvarin/English/InvoiceHead.html")))
        return stage;
    return QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")).absolutePath();
}

QString stock(const QSqlDatabase& db, const char* code)
{
    const QStringList r = rows(db, QStringLiteral("SELECT Quantity FROM Inventory WHERE Code=:c"),
                               {{QStringLiteral("c"), QString::fromLatin1(code)}});
    return r.isEmpty() ? QString() : QString::number(r.first().toDouble());
}

// The lines of the account's bill as code|quantity|price, numbers as plain numbers.
QStringList billLines(const QSqlDatabase& db)
{
    QStringList out = rows(db, QStringLiteral("SELECT i.Code, i.Quantity, i.Price FROM InvoiceItem i, Invoice v "
                                              "WHERE i.InvoiceNumber=v.MyNumber AND v.AccountNumber=:a "
                                              "AND i.Category='Inventory' ORDER BY i.Code"),
                           {{QStringLiteral("a"), kClient}});
    for (QString& row : out) {
        const QStringList cells = row.split(QLatin1Char('|'));
        row = cells.value(0) + QLatin1Char('|') + QString::number(cells.value(1).toDouble()) + QLatin1Char('|') +
              QString::number(cells.value(2).toDouble());
    }
    return out;
}

// The sale list as quantity|description|amount.
QStringList saleList(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = list->topLevelItem(i);
        if (l->text(SaleLine::Category) == QLatin1String("Inventory"))
            out << l->text(SaleLine::Quantity) + QLatin1Char('|') + l->text(SaleLine::Description) +
                       QLatin1Char('|') + l->text(SaleLine::Amount);
    }
    return out;
}

} // namespace

void TestSalesAmounts::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), installFolder());
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
}

void TestSalesAmounts::cleanup()
{
    delete w;
    w = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

// Cheese sold by the kilo (25.00, 5 kg in stock; its code carries the weight), a cola at 10.00 and a
// cheese plate of 0.125 kg; the client BLOGGS, whose bill the sale goes to.
bool TestSalesAmounts::build(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, Price, "
                                 "Quantity, ReOrder, ToQuantity, Tax1, Tax2) VALUES ('3003000', 'CHEESE KG', "
                                 "'DELI', 'KG', 25, 5, 1, 10, 'N', 'N')"))
        || !exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, Price, "
                                    "Quantity, ReOrder, ToQuantity, Tax1, Tax2) VALUES ('1001', 'COLA', 'DRINKS', "
                                    "'EACH', 10, 50, 1, 100, 'N', 'N')"))
        || !exec(db, QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                    "VALUES ('DELI', 'CHEESE PLATE', 'Cheese plate')"))
        || !exec(db, QStringLiteral("INSERT INTO CompositionContents (Quantity, Code, Discountable, Discount, CompId) "
                                    "VALUES (0.125, '3003000', 'N', 0, 1)"))
        || !exec(db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:a, 'BLOGGS')"),
                 {{QStringLiteral("a"), kClient}}))
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->locale = QLocale(QLocale::English, QLocale::UnitedStates);
    utils->user = QStringLiteral("Sam");
    utils->setWaiter(QStringLiteral("Mia"));
    w = new Sales(nullptr, "sales");
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->LessEdit->setText(QStringLiteral("0"));
    utils->setDetails(kClient);
    return utils->getAccountNumber() == kClient;
}

// 0.125 kg from the code, 0.125 kg in a composition and a cola whose line amount is typed as 90.00 at
// 10 % off: the sale list shows them so, the bill holds them so, and the stock falls by exactly that;
// taken back with Edit and ordered again, nothing is rounded on the way.
void TestSalesAmounts::quantitiesAndAmountsKept()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Quantity FROM CompositionContents")).value(0).toDouble(), 0.125);
    // Typing the amount needs the focus in the amount field.
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    w->qtyCheck = false;
    w->ItemComboBox->setEditText(QStringLiteral("3003000001250"));
    w->itemReturnPressed();
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->ItemComboBox->setEditText(QStringLiteral("cheese plate"));
    w->itemReturnPressed();

    w->qtyCheck = true;
    w->ItemComboBox->setEditText(QStringLiteral("1001"));
    w->itemReturnPressed();
    w->LessEdit->setText(QStringLiteral("10"));
    w->TotalEdit->setFocus();
    QTRY_VERIFY(w->TotalEdit->hasFocus());
    w->TotalEdit->selectAll();
    QTest::keyClicks(w->TotalEdit, QStringLiteral("90"));
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("99.00"));
    w->AddButton->click();

    const QStringList rungUp = {"0.125|CHEESE KG|3.13", "0.125|CHEESE KG|3.13", "1|COLA|90.00"};
    QCOMPARE(saleList(w->VendListView), rungUp);

    w->orderInvoice(false);
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    const QStringList bill = {"1001|1|90", "3003000|0.125|3.13", "3003000|0.125|3.13"};
    QCOMPARE(billLines(t.db()), bill);
    QCOMPARE(stock(t.db(), "3003000"), QStringLiteral("4.75"));

    // Taken back into the sale list with Edit: the quantities as they were.
    w->editInvoice();
    QStringList back = saleList(w->VendListView);
    back.sort();
    QCOMPARE(back, (QStringList{"0.125|CHEESE KG|3.13", "0.125|CHEESE KG|3.13", "1.000|COLA|90.00"}));

    w->orderInvoice(false);
    QCOMPARE(billLines(t.db()), bill);
    QCOMPARE(stock(t.db(), "3003000"), QStringLiteral("4.75"));
    QCOMPARE(stock(t.db(), "1001"), QStringLiteral("49"));
}

// After an order and after a quote the entry line starts again: an item looked up but not added is
// gone from the item field, the price, the code and the quantity.
void TestSalesAmounts::entryLineClearedAfterPosting()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    w->qtyCheck = true;

    const auto ringUpAndLeaveOneWaiting = [this] {
        w->ItemComboBox->setEditText(QStringLiteral("1001"));
        w->itemReturnPressed();
        w->vendAddItem();
        w->ItemComboBox->setEditText(QStringLiteral("3003000002000"));
        w->itemReturnPressed();
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("0.200"));
        QCOMPARE(w->codeLabel->text(), QStringLiteral("3003000"));
        QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    };
    const auto verifyCleared = [this] {
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
        QCOMPARE(w->ItemComboBox->currentText(), QString());
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
        QCOMPARE(w->QtyLabel->text(), QStringLiteral("1"));
        QCOMPARE(w->PriceEdit->text(), QString());
        QCOMPARE(w->TotalEdit->text(), QString());
        QCOMPARE(w->codeLabel->text(), QString());
    };

    ringUpAndLeaveOneWaiting();
    w->orderInvoice(false);
    verifyCleared();
    QCOMPARE(billLines(t.db()), QStringList{QStringLiteral("1001|1|10")});

    ringUpAndLeaveOneWaiting();
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
            return d->result();
        });
        w->quoteInvoice();
        QCOMPARE(prompts.pending(), 0);
    }
    verifyCleared();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Description FROM Journal")), QStringList{QStringLiteral("Q")});
}

void TestSalesAmounts::oneTotalEverywhere_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("taxMode");
    QTest::addColumn<double>("rate1");
    QTest::addColumn<double>("rate2");
    QTest::addColumn<int>("unit");      // cash rounding, in cents
    QTest::addColumn<QString>("lines"); // price:tax1:tax2, separated by ";"
    QTest::addColumn<bool>("table");    // ordered to a table's pending bill first, then printed
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("due");   // after the cash rounding
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        const auto row = [&n](const char* name) -> QTestData& { return QTest::newRow((n + name).constData()); };
        row("one tax") << b << "E" << 0.14 << 0.0 << 0 << "10:Y:N;5:N:N" << false << "16.40" << "16.40";
        row("two taxes of 10 %") << b << "E" << 0.10 << 0.10 << 0 << "1.25:Y:Y" << false << "1.51" << "1.51";
        row("14 % and 1 %") << b << "E" << 0.14 << 0.01 << 0 << "10.32:Y:Y" << false << "11.86" << "11.86";
        row("tax-inclusive, two taxes")
            << b << "I" << 0.14 << 0.01 << 0 << "10.32:Y:Y;1.25:Y:N" << false << "11.57" << "11.57";
        row("cash rounding to 5 cents")
            << b << "E" << 0.10 << 0.0 << 5 << "1.25:Y:N;10:N:N" << false << "11.38" << "11.35";
        row("a table's pending bill") << b << "E" << 0.10 << 0.0 << 0 << "1.25:Y:N;1.25:Y:N" << true << "2.75"
                                      << "2.75";
        row("a large amount") << b << "E" << 0.14 << 0.0 << 0 << "25000000:Y:N" << false << "28500000.00"
                              << "28500000.00";
    }
}

// The total on the screen, the total on the printed invoice and the Journal row's amount are one
// amount: each tax taken once on the summed lines and rounded to cents, a table's pending bill the
// same, and a large amount kept as it is.
void TestSalesAmounts::oneTotalEverywhere()
{
    QFETCH(Backend, backend);
    QFETCH(QString, taxMode);
    QFETCH(double, rate1);
    QFETCH(double, rate2);
    QFETCH(int, unit);
    QFETCH(QString, lines);
    QFETCH(bool, table);
    QFETCH(QString, total);
    QFETCH(QString, due);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET TaxMode=:m, Tax1=:r1, Tax2=:r2, Rounding=:u"),
                 {{QStringLiteral("m"), taxMode},
                  {QStringLiteral("r1"), rate1},
                  {QStringLiteral("r2"), rate2},
                  {QStringLiteral("u"), unit}}));
    const QStringList sale = lines.split(QLatin1Char(';'));
    for (int i = 0; i < sale.size(); ++i) {
        const QStringList f = sale.at(i).split(QLatin1Char(':'));
        QVERIFY(exec(t.db(),
                     QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, Price, "
                                    "Quantity, ReOrder, ToQuantity, Tax1, Tax2) VALUES (:c, :d, 'SHOP', 'EACH', "
                                    ":p, 0, 0, 0, :t1, :t2)"),
                     {{QStringLiteral("c"), QStringLiteral("L%1").arg(i)},
                      {QStringLiteral("d"), QStringLiteral("LINE %1").arg(i)},
                      {QStringLiteral("p"), f.at(0).toDouble()},
                      {QStringLiteral("t1"), f.at(1)},
                      {QStringLiteral("t2"), f.at(2)}}));
    }
    QVERIFY(build(t.db()));
    if (table)
        utils->setDetails(2); // the sample rows' Table 1
    const auto amount = [](const QString& text) { return Sql::money(utils->strNum(text)); };

    w->qtyCheck = false;
    for (int i = 0; i < sale.size(); ++i) {
        w->ItemComboBox->setEditText(QStringLiteral("L%1").arg(i));
        w->itemReturnPressed();
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), sale.size());
    QString screen = w->TotalLCD->text();
    if (table) {
        // The lines go to the table's bill; the screen shows the bill's total.
        w->orderInvoice(false);
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
        screen = w->TotalLCD->text();
    }
    QCOMPARE(amount(screen), total);

    const QMap<QString, QString> printed = printedTail([this] { w->processInvoice(); });
    QCOMPARE(amount(printed.value(QStringLiteral("total"))), total);
    QCOMPARE(amount(printed.value(QStringLiteral("due"))), due);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("SELECT Amount, Rounding FROM Journal WHERE Description='I'")));
    QVERIFY(q.next());
    QCOMPARE(Sql::money(q.value(0).toDouble()), total);
    QCOMPARE(Sql::money(q.value(0).toDouble() - q.value(1).toDouble()), due);
    QVERIFY(!q.next());
}

void TestSalesAmounts::halfCentAgreesEverywhere_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("tax");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "sale").constData()) << b << false << "12.38" << "1.13";
        QTest::newRow((n + "refund").constData()) << b << true << "-12.38" << "-1.13";
    }
}

// 11.25 before a tax of 10 % carries a tax of exactly 1.125: half a cent, which goes away from zero.
// The screen, the printed invoice, the Journal row and the day-end's sales document all say so.
void TestSalesAmounts::halfCentAgreesEverywhere()
{
    QFETCH(Backend, backend);
    QFETCH(bool, refund);
    QFETCH(QString, total);
    QFETCH(QString, tax);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET TaxMode='E', Tax1=0.1, Tax2=0, Rounding=0")));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                        "Price, Quantity, ReOrder, ToQuantity, Tax1, Tax2) VALUES ('1125', "
                                        "'LAMP OIL', 'SHOP', 'EACH', 11.25, 10, 0, 0, 'Y', 'N')")));
    QVERIFY(build(t.db()));
    const auto amount = [](const QString& text) { return Sql::money(utils->strNum(text)); };

    w->qtyCheck = false;
    w->ItemComboBox->setEditText(QStringLiteral("1125"));
    w->itemReturnPressed();
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(amount(w->TotalLCD->text()), QStringLiteral("12.38"));

    const QMap<QString, QString> printed = printedTail([this, refund] {
        if (refund)
            w->refundInvoice();
        else
            w->processInvoice();
    });
    QCOMPARE(amount(printed.value(QStringLiteral("total"))), total);
    QCOMPARE(amount(printed.value(QStringLiteral("tax1total"))), tax);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Description, Amount FROM Journal")),
             QStringList{QStringLiteral("%1|%2").arg(refund ? "RF" : "I", total)});

    // The day-end, previewed: its sales document lists the invoice with the tax the invoice shows, and
    // its totals are the sums of the lines.
    const QStringList documents = previewedCashUp([this] { w->cashUp(); });
    QCOMPARE(documents.size(), 5);
    QDomDocument cashup2;
    QVERIFY(cashup2.setContent(documents.at(1)));
    const QDomElement sales = cashup2.documentElement();
    QCOMPARE(sales.firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("type")),
             QStringLiteral("cashup2"));
    const QDomElement item = sales.firstChildElement(QStringLiteral("item"));
    QVERIFY(!item.isNull());
    QVERIFY(item.nextSiblingElement(QStringLiteral("item")).isNull());
    QCOMPARE(amount(item.attribute(QStringLiteral("amount"))), total);
    QCOMPARE(amount(item.attribute(QStringLiteral("tax1"))), tax);
    const QDomElement tail = sales.firstChildElement(QStringLiteral("tail"));
    QCOMPARE(amount(tail.attribute(QStringLiteral("invoiced"))), total);
    QCOMPARE(amount(tail.attribute(QStringLiteral("tax1"))), tax);
}

KELVARIN_TEST_MAIN(TestSalesAmounts)
#include "tst_salesamounts.moc"
