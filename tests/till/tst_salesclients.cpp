#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

using TestSql::exec;
using TestSql::rows;

// The clients of the tests, added after the sample rows (CASH, and the tables 1 and 2, whose names
// are upper-cased here as the till stores names). SMITH ANN owes 10.00.
bool addClients(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("UPDATE Clients SET Name=UPPER(Name)")) ||
        !exec(db, QStringLiteral("UPDATE SysInfo SET BaseName='RETAIL', Tier1Name='TRADE', Tier2Name='STAFF'")))
        return false;
    const struct {
        const char *name, *shipping, *postal, *email, *id, *phone, *fax, *cell, *notes, *vat, *badDebt, *keepCredit;
        double merch, other;
        int tier;
    } clients[] = {
        {"BLOGGS JOE", "1 MAIN RD\nTOWN", "PO BOX 9", "JOE@EXAMPLE.COM", "7001015800081", "0821234567", "0215550001",
         "0731112222", "REGULAR\nLIKES TEA", "4123456789", "Y", "Y", 5, 2.5, 1},
        {"SMITH ANN", "", "", "ANN@EXAMPLE.ORG", "", "0829999999", "", "", "", "", " ", " ", 12.5, 0, 2},
        {"TABLE 21", "", "", "", "", "", "", "", "", "", "", "Y", 0, 0, 0},
        {"TABLE 12", "", "", "", "", "", "", "", "", "", "N", " ", 0, 0, 0},
    };
    for (const auto& c : clients) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Clients (Name, ShippingAddr, PostalAddr, Email, IDno, Phone, Fax, Cell, "
                                 "Notes, VatNo, BadDebt, KeepCredit, MerchDiscount, OtherDiscount, PriceTier) VALUES "
                                 "(:name, :ship, :post, :email, :id, :phone, :fax, :cell, :notes, :vat, :bad, :keep, "
                                 ":merch, :other, :tier)"),
                  {{QStringLiteral("name"), QString::fromLatin1(c.name)},
                   {QStringLiteral("ship"), QString::fromLatin1(c.shipping)},
                   {QStringLiteral("post"), QString::fromLatin1(c.postal)},
                   {QStringLiteral("email"), QString::fromLatin1(c.email)},
                   {QStringLiteral("id"), QString::fromLatin1(c.id)},
                   {QStringLiteral("phone"), QString::fromLatin1(c.phone)},
                   {QStringLiteral("fax"), QString::fromLatin1(c.fax)},
                   {QStringLiteral("cell"), QString::fromLatin1(c.cell)},
                   {QStringLiteral("notes"), QString::fromLatin1(c.notes)},
                   {QStringLiteral("vat"), QString::fromLatin1(c.vat)},
                   {QStringLiteral("bad"), QString::fromLatin1(c.badDebt)},
                   {QStringLiteral("keep"), QString::fromLatin1(c.keepCredit)},
                   {QStringLiteral("merch"), c.merch},
                   {QStringLiteral("other"), c.other},
                   {QStringLiteral("tier"), c.tier}}))
            return false;
    }
    return exec(db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber, "
                               "CrossRef) SELECT AccountNumber, 'I', '2026-03-01', 10, 0, 30, 0 FROM Clients "
                               "WHERE Name='SMITH ANN'"));
}

int accountOf(const QSqlDatabase& db, const QString& name)
{
    const QStringList found = rows(db, QStringLiteral("SELECT AccountNumber FROM Clients WHERE Name=:name"),
                                   {{QStringLiteral("name"), name}});
    return found.size() == 1 ? found.first().toInt() : -2;
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The action log as "action|info".
QStringList actions(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT Action, Info FROM Actions ORDER BY id"));
}

// A client's stored record: name|shipping|postal|email|id|phone|fax|cell|notes|vat|bad debt|keep
// credit|tier|merch|other|created, the discounts as plain numbers and line breaks as "/".
QString record(const QSqlDatabase& db, int account)
{
    const QStringList found = rows(db,
                                   QStringLiteral("SELECT Name, ShippingAddr, PostalAddr, Email, IDno, Phone, Fax, "
                                                  "Cell, Notes, VatNo, BadDebt, KeepCredit, PriceTier, MerchDiscount, "
                                                  "OtherDiscount, Created FROM Clients WHERE AccountNumber=:acc"),
                                   {{QStringLiteral("acc"), account}});
    if (found.size() != 1)
        return QStringLiteral("rows: %1").arg(found.size());
    QStringList cells = found.first().split(QLatin1Char('|'));
    cells[13] = QString::number(cells.at(13).toDouble());
    cells[14] = QString::number(cells.at(14).toDouble());
    return cells.join(QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1Char('/'));
}

} // namespace

// The client side of the till over a sample database: the account the till works on, a found client
// shown throughout the window, picks from the name list, new and changed accounts, and the search
// by the field that has the focus.
class TestSalesClients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void searchByFocusedField_data();
    void searchByFocusedField();
    void searchesThatFindNothing_data() { TestDatabase::addBackendRows(); }
    void searchesThatFindNothing();
    void typedTextIsNoPattern_data() { TestDatabase::addBackendRows(); }
    void typedTextIsNoPattern();
    void quietSearchByExactName();
    void foundClientFillsTheWindow_data() { TestDatabase::addBackendRows(); }
    void foundClientFillsTheWindow();
    void pickFromNameList_data() { TestDatabase::addBackendRows(); }
    void pickFromNameList();
    void newAccount_data() { TestDatabase::addBackendRows(); }
    void newAccount();
    void newAccountRefusals();
    void updateAccount_data() { TestDatabase::addBackendRows(); }
    void updateAccount();
    void tierWithoutFirstTierName_data() { TestDatabase::addBackendRows(); }
    void tierWithoutFirstTierName();
    void clearClientGui();
    void accountOfTheTill();

private:
    // The clients, business services that log actions, and the window shown and active (the search
    // follows the keyboard focus).
    // `sysInfoChange`, when given, is run on the business's details before the window is made.
    bool build(const QSqlDatabase& db, const QString& sysInfoChange = {});

    Sales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
};

bool TestSalesClients::build(const QSqlDatabase& db, const QString& sysInfoChange)
{
    if (!addClients(db))
        return false;
    if (!sysInfoChange.isEmpty() && !exec(db, sysInfoChange))
        return false;
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    m_window = new Sales(nullptr, "sales");
    // The client panel as the till's reset leaves it for a logged-in user.
    m_window->GroupBox1->setEnabled(true);
    m_window->show();
    return QTest::qWaitForWindowActive(m_window);
}

void TestSalesClients::init()
{
    settings = Settings::open();
    settings->clear();
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)); });
}

void TestSalesClients::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

// ---------------------------------------------------------------------------------------------------
// The search

void TestSalesClients::searchByFocusedField_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("field"); // object name of the field with the focus ("" none)
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("checked"); // object name of a check box to tick
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("logged");
    const struct {
        const char *row, *field, *text, *checked;
        QStringList found;
        const char* logged;
    } cases[] = {
        {"name: start or word start, descending",
         "NameComboBox",
         "2",
         "",
         {"TABLE 21", "TABLE 2"},
         "SEARCH FOR TABLE|2"},
        {"email", "SetEmailEdit", "joe@", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY EMAIL|JOE@"},
        {"id", "SetIdEdit", "7001", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY ID|7001"},
        {"phone", "SetPhoneEdit", "082", "", {"BLOGGS JOE", "SMITH ANN"}, "SEARCH FOR TABLE BY PHONE|082"},
        {"fax", "SetFaxEdit", "0215", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY FAX|0215"},
        {"cell", "SetCellEdit", "073", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY CELL|073"},
        {"vat", "SetVatEdit", "412", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY VAT#|412"},
        {"notes, stripped", "SetNotesText", "  regular ", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY NOTES|REGULAR"},
        {"postal", "SetPostalText", "po box", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY POSTAL|PO BOX"},
        {"shipping", "SetShippingText", "1 main", "", {"BLOGGS JOE"}, "SEARCH FOR TABLE BY SHIPPING|1 MAIN"},
        {"inventory discount", "SetDiscountAEdit", "12.50", "", {"SMITH ANN"}, "SEARCH FOR CLIENT BY DISCOUNTA|12.50"},
        {"other discount", "SetDiscountCEdit", "2.5", "", {"BLOGGS JOE"}, "SEARCH FOR CLIENT BY DISCOUNTB|2.5"},
        {"bad debt box ticked", "", "", "CheckBox2", {"BLOGGS JOE"}, "SEARCH FOR CLIENT WITH BAD DEBT|"},
        {"a field above the ticked box wins",
         "SetPhoneEdit",
         "0829",
         "CheckBox2",
         {"SMITH ANN"},
         "SEARCH FOR TABLE BY PHONE|0829"},
        {"keep credit box focused",
         "checkBox5",
         "",
         "",
         {"BLOGGS JOE", "TABLE 21"},
         "SEARCH FOR CLIENT WITH KEEP CREDIT|"},
    };
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases) {
            QTest::newRow(qPrintable(TestDatabase::backendName(b) + QStringLiteral(": ") + QLatin1String(c.row)))
                << b << QString::fromLatin1(c.field) << QString::fromLatin1(c.text) << QString::fromLatin1(c.checked)
                << c.found << QString::fromLatin1(c.logged);
        }
    }
}

// Ctrl+F searches by the field that holds the focus: every client found is listed, the first is
// shown and made current, and the waiter is asked for next.
void TestSalesClients::searchByFocusedField()
{
    QFETCH(Backend, backend);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, checked);
    QFETCH(QStringList, found);
    QFETCH(QString, logged);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;

    if (!checked.isEmpty())
        w->findChild<QCheckBox*>(checked)->setChecked(true);
    QWidget* focus = field.isEmpty() ? static_cast<QWidget*>(w->PriceComboBox) : w->findChild<QWidget*>(field);
    QVERIFY(focus);
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->setText(text);
    else if (auto* box = qobject_cast<QTextEdit*>(focus))
        box->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(focus))
        combo->setEditText(text);
    if (w->tab_6->isAncestorOf(focus))
        w->TabWidget2->setCurrentWidget(w->tab_6);
    focus->setFocus();
    QVERIFY(focus->hasFocus());

    w->editFindAction->trigger();

    QCOMPARE(items(w->NameComboBox), found);
    const int first = accountOf(t.db(), found.first());
    QCOMPARE(w->AccEdit->text(), QString::number(first));
    QCOMPARE(w->clientAccounts.size(), found.size());
    QCOMPARE(w->clientAccounts.first(), QString::number(first));
    QVERIFY(w->clientFound);
    QCOMPARE(utils->getAccountNumber(), first);
    QCOMPARE(w->getAccountNumber(), first);
    QVERIFY(w->WaiterEdit->isEnabled());
    QVERIFY(w->WaiterEdit->hasFocus());
    QVERIFY(w->statusBar()->currentMessage().isEmpty());
    // The window starts in the touch layout (no menu bar): the sale page opens.
    QVERIFY(w->tab->isEnabled());
    const QStringList log = actions(t.db());
    QCOMPARE(log.value(0), logged);
    QCOMPARE(log.last(), QStringLiteral("FOUND CLIENT MATCH|"));
}

// Nothing found: the account is given up and the box says so, but the text being typed stays. A
// number that is not a number finds nothing on every database. With no field to search by, nothing
// happens at all.
void TestSalesClients::searchesThatFindNothing()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;

    // A client found first, so that there is something to give up.
    w->AccEdit->setText(QString::number(accountOf(t.db(), QStringLiteral("SMITH ANN"))));
    w->stickyClientSearch(true, false);
    QVERIFY(w->clientFound);

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Could not find any match for search"));
        w->NameComboBox->setEditText(QStringLiteral("zz"));
        w->NameComboBox->setFocus();
        w->find();
    }
    QVERIFY(!w->clientFound);
    QCOMPARE(utils->getAccountNumber(), -1);
    QCOMPARE(w->NameComboBox->currentText(), QStringLiteral("zz"));
    QCOMPARE(w->AccEdit->text(), QString());
    QVERIFY(!w->WaiterEdit->isEnabled());
    QCOMPARE(actions(t.db()).mid(2), (QStringList{"SEARCH FOR TABLE|ZZ", "COULD NOT FIND CLIENT|"}));

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Could not find any match for search"));
        w->AccEdit->setText(QStringLiteral("4x"));
        w->PriceComboBox->setFocus();
        w->stickyClientSearch(true, false);
    }
    QVERIFY(!w->clientFound);
    QCOMPARE(w->NameComboBox->count(), 0);
    QCOMPARE(w->NameComboBox->currentText(), QString());
    QCOMPARE(w->AccEdit->text(), QString());

    // No field to search by: quiet, and no log line.
    const int logged = actions(t.db()).size();
    w->PriceComboBox->setFocus();
    w->clientSearch();
    QVERIFY(!w->clientFound);
    QCOMPARE(utils->getAccountNumber(), -1);
    QVERIFY(w->statusBar()->currentMessage().isEmpty());
    QCOMPARE(actions(t.db()).size(), logged);
}

// What is typed is looked for as it stands: "%" and "_" match only themselves, and a backslash is an
// ordinary character on every database.
void TestSalesClients::typedTextIsNoPattern()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Clients SET Notes=:n WHERE Name='SMITH ANN'"),
                          {{QStringLiteral("n"), QStringLiteral("C:\\TILL_2 50% OFF")}}));
    Sales* w = m_window;
    for (const QString& text : {QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("2_")}) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"), QStringLiteral("Could not find any match for search"));
        w->NameComboBox->setEditText(text);
        w->NameComboBox->setFocus();
        w->find();
        QVERIFY2(!w->clientFound, qPrintable(text));
    }
    for (const QString& text : {QStringLiteral("c:\\till_2"), QStringLiteral("C:\\TILL_2 50%")}) {
        w->TabWidget2->setCurrentWidget(w->tab_6);
        w->SetNotesText->setPlainText(text);
        w->SetNotesText->setFocus();
        w->find();
        QVERIFY2(w->clientFound, qPrintable(text));
        QCOMPARE(items(w->NameComboBox), QStringList{QStringLiteral("SMITH ANN")});
    }
}

// The table picker's call: only the exact name. With the menu bar shown the waiter comes first, so
// the sale page stays closed.
void TestSalesClients::quietSearchByExactName()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;
    w->menuBar()->show();
    w->tab->setEnabled(true);

    w->NameComboBox->setEditText(QStringLiteral("table 2"));
    w->stickyClientSearch(false, true);
    QCOMPARE(items(w->NameComboBox), QStringList{"TABLE 2"});
    QCOMPARE(utils->getAccountNumber(), accountOf(t.db(), QStringLiteral("TABLE 2")));
    QVERIFY(!w->tab->isEnabled());
    QCOMPARE(actions(t.db()).first(), QStringLiteral("SEARCH FOR TOUCH TABLE|TABLE 2"));
}

// ---------------------------------------------------------------------------------------------------
// A found client in the window

void TestSalesClients::foundClientFillsTheWindow()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;
    const int bloggs = accountOf(t.db(), QStringLiteral("BLOGGS JOE"));
    const int smith = accountOf(t.db(), QStringLiteral("SMITH ANN"));
    const int receiptPage = w->TabWidget2->indexOf(w->tab_4);
    const int clientPage = w->TabWidget2->indexOf(w->tab_6);

    w->AccEdit->setText(QString::number(bloggs));
    w->stickyClientSearch(true, false);
    QCOMPARE(w->SetNameEdit->text(), QStringLiteral("BLOGGS JOE"));
    QCOMPARE(w->SetShippingText->toPlainText(), QStringLiteral("1 MAIN RD\nTOWN"));
    QCOMPARE(w->SetPostalText->toPlainText(), QStringLiteral("PO BOX 9"));
    QCOMPARE(w->SetEmailEdit->text(), QStringLiteral("JOE@EXAMPLE.COM"));
    QCOMPARE(w->SetIdEdit->text(), QStringLiteral("7001015800081"));
    QCOMPARE(w->SetPhoneEdit->text(), QStringLiteral("0821234567"));
    QCOMPARE(w->SetFaxEdit->text(), QStringLiteral("0215550001"));
    QCOMPARE(w->SetCellEdit->text(), QStringLiteral("0731112222"));
    QCOMPARE(w->SetNotesText->toPlainText(), QStringLiteral("REGULAR\nLIKES TEA"));
    QCOMPARE(w->SetVatEdit->text(), QStringLiteral("4123456789"));
    QVERIFY(w->CheckBox2->isChecked());
    QCOMPARE(w->SetDiscountAEdit->text(), QStringLiteral("5.000"));
    QCOMPARE(w->SetDiscountCEdit->text(), QStringLiteral("2.500"));
    QCOMPARE(w->comboBox20->currentIndex(), 1);
    QCOMPARE(w->PriceComboBox->currentIndex(), 1);
    QCOMPARE(w->PriceComboBox->palette().color(QPalette::Button), utils->pinkPalette.color(QPalette::Button));
    QVERIFY(w->checkBox5->isChecked());
    QVERIFY(w->checkBox4->isChecked());
    QVERIFY(w->checkBox4->isEnabled());
    // Bad debt marks the client page; nothing owing leaves the receipt page plain.
    QCOMPARE(w->TabWidget2->tabText(clientPage), QStringLiteral("&Client"));
    QVERIFY(!w->TabWidget2->tabIcon(clientPage).isNull());
    QCOMPARE(w->TabWidget2->tabText(receiptPage), QStringLiteral("&Receipt"));
    QVERIFY(w->TabWidget2->tabIcon(receiptPage).isNull());
    QCOMPARE(w->TabWidget2->currentWidget(), w->tab);
    // The client's discounts are the entry line's default: inventory lines, then remarks.
    QCOMPARE(w->merchDiscount, QStringLiteral("5.000"));
    QCOMPARE(w->otherDiscount, QStringLiteral("2.500"));
    QCOMPARE(w->LessEdit->text(), QStringLiteral("5.000"));
    w->categoryChanged(1);
    QCOMPARE(w->LessEdit->text(), QStringLiteral("2.500"));
    w->categoryChanged(0);

    // A client that owes: the receipt page is marked and lists the invoice; no bad debt, no credit kept.
    w->TabWidget2->setCurrentWidget(w->tab_6);
    w->AccEdit->setText(QString::number(smith));
    w->stickyClientSearch(true, false);
    QCOMPARE(w->SetNameEdit->text(), QStringLiteral("SMITH ANN"));
    QCOMPARE(w->SetShippingText->toPlainText(), QString());
    QVERIFY(!w->CheckBox2->isChecked());
    QVERIFY(w->TabWidget2->tabIcon(clientPage).isNull());
    QCOMPARE(w->TabWidget2->tabText(receiptPage), QStringLiteral("F10 Receipt"));
    QVERIFY(!w->TabWidget2->tabIcon(receiptPage).isNull());
    QCOMPARE(w->TabWidget2->currentWidget(), w->tab_6);
    QCOMPARE(w->PayListView->topLevelItemCount(), 1);
    QCOMPARE(w->PayListView->topLevelItem(0)->text(0), QStringLiteral("30"));
    QVERIFY(!w->checkBox5->isChecked());
    QVERIFY(!w->checkBox4->isChecked());
    QVERIFY(!w->checkBox4->isEnabled());
    QCOMPARE(w->comboBox20->currentIndex(), 2);
    QCOMPARE(w->PriceComboBox->palette().color(QPalette::Button), utils->redPalette.color(QPalette::Button));
    QCOMPARE(w->merchDiscount, QStringLiteral("12.500"));

    // A BadDebt of "N" is a mark too: any character above a blank counts.
    w->AccEdit->setText(QString::number(accountOf(t.db(), QStringLiteral("TABLE 12"))));
    w->stickyClientSearch(true, false);
    QVERIFY(w->CheckBox2->isChecked());
    QVERIFY(!w->TabWidget2->tabIcon(clientPage).isNull());
}

// A name typed in the list is found by its exact name or by a word that begins with it; an entry
// picked from the list is shown by its account number.
void TestSalesClients::pickFromNameList()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;

    w->NameComboBox->setEditText(QStringLiteral("12"));
    w->clientDetails();
    QCOMPARE(items(w->NameComboBox), QStringList{"TABLE 12"});
    QVERIFY(w->clientFound);
    const int table12 = accountOf(t.db(), QStringLiteral("TABLE 12"));
    QCOMPARE(utils->getAccountNumber(), table12);
    QCOMPARE(w->SetNameEdit->text(), QStringLiteral("TABLE 12"));
    QVERIFY(w->WaiterEdit->isEnabled());
    QCOMPARE(actions(t.db()), (QStringList{"SEARCH FOR TABLE|12", "SEARCH FOR TABLE|FOUND"}));

    // Every table, last one shown in full; picking it again fills the client page at once.
    w->NameComboBox->setEditText(QStringLiteral("TABLE"));
    w->NameComboBox->setFocus();
    w->find();
    QCOMPARE(items(w->NameComboBox), (QStringList{"TABLE 21", "TABLE 2", "TABLE 12", "TABLE 1"}));
    const int table1 = accountOf(t.db(), QStringLiteral("TABLE 1"));
    w->NameComboBox->setCurrentIndex(3);
    w->clientDetails(3);
    QCOMPARE(w->AccEdit->text(), QString::number(table1));
    QCOMPARE(utils->getAccountNumber(), table1);
    QCOMPARE(w->SetNameEdit->text(), QStringLiteral("TABLE 1"));

    // Another entry: its basic details and account at once.
    const int table2 = accountOf(t.db(), QStringLiteral("TABLE 2"));
    w->NameComboBox->setCurrentIndex(1);
    w->clientDetails(1);
    QCOMPARE(w->AccEdit->text(), QString::number(table2));
    QCOMPARE(utils->getAccountNumber(), table2);
    QVERIFY(w->clientFound);
}

// ---------------------------------------------------------------------------------------------------
// New and changed accounts

// A new account stores every field upper-cased with its line breaks, quotes and all, and is found
// again with them.
void TestSalesClients::newAccount()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;

    w->SetNameEdit->setText(QStringLiteral("o'brien pat"));
    w->SetShippingText->setPlainText(QStringLiteral("2 hill st\nvillage"));
    w->SetPostalText->setPlainText(QStringLiteral("box 1\nvillage"));
    w->SetEmailEdit->setText(QStringLiteral("pat@example.net"));
    w->SetIdEdit->setText(QStringLiteral("id9"));
    w->SetPhoneEdit->setText(QStringLiteral("011"));
    w->SetFaxEdit->setText(QStringLiteral("012"));
    w->SetCellEdit->setText(QStringLiteral("083"));
    w->SetNotesText->setPlainText(QStringLiteral("back\\slash'); DROP TABLE Clients; --"));
    w->SetVatEdit->setText(QStringLiteral("vat1"));
    w->CheckBox2->setChecked(false);
    w->checkBox5->setChecked(true);
    w->comboBox20->setCurrentIndex(2);
    w->SetDiscountAEdit->setText(QStringLiteral("7.5"));
    w->SetDiscountCEdit->setText(QStringLiteral("1.25"));
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Prompt::Kind::Information, QStringLiteral("New Account"),
                    QStringLiteral("Confirm that you wish to add a new account for o'brien pat"))
            .press(QStringLiteral("&Yes"));
        w->PushButton1_2->click();
    }
    const int account = accountOf(t.db(), QStringLiteral("O'BRIEN PAT"));
    QVERIFY(account > 0);
    QCOMPARE(record(t.db(), account),
             QStringLiteral("O'BRIEN PAT|2 HILL ST/VILLAGE|BOX 1/VILLAGE|PAT@EXAMPLE.NET|ID9|011|012|083|"
                            "BACK\\SLASH'); DROP TABLE CLIENTS; --|VAT1||Y|2|7.5|1.25|2026-03-14"));
    QCOMPARE(actions(t.db()), QStringList{"NEW CLIENT|O'BRIEN PAT"});
    // The page keeps what was typed; the account is made current only by a lookup.
    QCOMPARE(w->SetNameEdit->text(), QStringLiteral("o'brien pat"));
    QCOMPARE(utils->getAccountNumber(), -1);

    w->clearClientGui();
    w->NameComboBox->setEditText(QStringLiteral("o'brien pat"));
    w->clientDetails();
    QCOMPARE(utils->getAccountNumber(), account);
    QCOMPARE(w->SetShippingText->toPlainText(), QStringLiteral("2 HILL ST\nVILLAGE"));
    QCOMPARE(w->SetPostalText->toPlainText(), QStringLiteral("BOX 1\nVILLAGE"));
    QCOMPARE(w->SetNotesText->toPlainText(), QStringLiteral("BACK\\SLASH'); DROP TABLE CLIENTS; --"));
    QVERIFY(w->checkBox5->isChecked());

    // A user who may not give discounts opens accounts without them.
    w->SetNameEdit->setText(QStringLiteral("No Discount"));
    w->SetDiscountAEdit->setEnabled(false);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("New Account")).press(QStringLiteral("&Yes"));
        w->newAccount();
    }
    QCOMPARE(w->SetDiscountAEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(w->SetDiscountCEdit->text(), QStringLiteral("0.00"));
    const QString stored = record(t.db(), accountOf(t.db(), QStringLiteral("NO DISCOUNT")));
    QCOMPARE(stored.section(QLatin1Char('|'), 13, 14), QStringLiteral("0|0"));
}

// No name, or the question answered no: nothing is stored.
void TestSalesClients::newAccountRefusals()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;
    const int clients = TestSql::count(t.db(), QStringLiteral("Clients"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - New Account"),
                       QStringLiteral("You need to fill in at least the following fields..\n"
                                      "Name, for example Table 1 or Room 1"));
        w->newAccount();
    }
    w->SetNameEdit->setText(QStringLiteral("Room 4"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("New Account")).press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("New Account"), QStringLiteral("Operation cancelled"));
        w->newAccount();
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Clients")), clients);
    QCOMPARE(actions(t.db()), QStringList());
}

// The current account is changed field by field (its Created date stays); the cash account and no
// account are refused before anything is logged, an empty name after.
void TestSalesClients::updateAccount()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;
    const int smith = accountOf(t.db(), QStringLiteral("SMITH ANN"));
    const QString bloggsBefore = record(t.db(), accountOf(t.db(), QStringLiteral("BLOGGS JOE")));
    const QString cashBefore = record(t.db(), 1);

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Update Client"),
                       QStringLiteral("You must select a Client before you can execute an update"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Update Client"),
                       QStringLiteral("You may not modify the CASH account !"));
        utils->accountNumber = -1;
        w->updateAccount();
        utils->accountNumber = 1;
        w->SetNameEdit->setText(QStringLiteral("Renamed"));
        w->updateAccount();
    }
    QCOMPARE(actions(t.db()), QStringList());
    QCOMPARE(record(t.db(), 1), cashBefore);

    w->AccEdit->setText(QString::number(smith));
    w->stickyClientSearch(true, false);
    QCOMPARE(utils->getAccountNumber(), smith);
    const int logged = actions(t.db()).size();
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Update Account"),
                       QStringLiteral("You need to fill in at least the clients Name"));
        w->SetNameEdit->clear();
        w->updateAccount();
    }
    QCOMPARE(actions(t.db()).mid(logged), QStringList{QStringLiteral("UPDATE CLIENT|ACC: %1 -").arg(smith)});

    w->SetNameEdit->setText(QStringLiteral("Smith Ann-Marie"));
    w->SetShippingText->setPlainText(QStringLiteral("3 low rd\nCity"));
    w->SetEmailEdit->setText(QStringLiteral("ann'm@example.org"));
    w->CheckBox2->setChecked(true);
    w->checkBox5->setChecked(true);
    w->SetDiscountAEdit->setText(QStringLiteral("3"));
    w->SetDiscountCEdit->setText(QStringLiteral("4.125"));
    w->comboBox20->setCurrentIndex(1);
    w->PushButton2_2->click();
    QCOMPARE(
        record(t.db(), smith),
        QStringLiteral("SMITH ANN-MARIE|3 LOW RD/CITY||ANN'M@EXAMPLE.ORG||0829999999|||||Y|Y|1|3|4.125|2000-01-01"));
    QCOMPARE(actions(t.db()).last(), QStringLiteral("UPDATE CLIENT|ACC: %1 - SMITH ANN-MARIE").arg(smith));
    QCOMPARE(record(t.db(), accountOf(t.db(), QStringLiteral("BLOGGS JOE"))), bloggsBefore);
}

// ---------------------------------------------------------------------------------------------------
// The rest

// Without a first tier's name the tier combos hold the base and the second tier: a client of the second
// tier shows it and keeps it when saved, one of the first tier gets the base, and choosing the second
// entry stores tier 2.
void TestSalesClients::tierWithoutFirstTierName()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db(), QStringLiteral("UPDATE SysInfo SET Tier1Name=''")));
    Sales* w = m_window;
    QCOMPARE(w->comboBox20->count(), 2);
    const int smith = accountOf(t.db(), QStringLiteral("SMITH ANN"));
    const int bloggs = accountOf(t.db(), QStringLiteral("BLOGGS JOE"));
    const auto tierOf = [&](int account) {
        return rows(t.db(), QStringLiteral("SELECT PriceTier FROM Clients WHERE AccountNumber=:a"),
                    {{QStringLiteral("a"), account}})
            .value(0);
    };

    w->AccEdit->setText(QString::number(smith));
    w->stickyClientSearch(true, false);
    QCOMPARE(w->comboBox20->currentText(), QStringLiteral("STAFF"));
    QCOMPARE(w->PriceComboBox->currentText(), QStringLiteral("STAFF"));
    QCOMPARE(w->PriceComboBox->palette().color(QPalette::Button), utils->redPalette.color(QPalette::Button));
    w->PushButton2_2->click();
    QCOMPARE(tierOf(smith), QStringLiteral("2"));

    w->AccEdit->setText(QString::number(bloggs));
    w->stickyClientSearch(true, false);
    QCOMPARE(w->comboBox20->currentText(), QStringLiteral("RETAIL"));
    w->comboBox20->setCurrentIndex(1);
    w->PushButton2_2->click();
    QCOMPARE(tierOf(bloggs), QStringLiteral("2"));
}

// The client page is emptied; the client panel, the price tier and the found account stay.
void TestSalesClients::clearClientGui()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;
    w->AccEdit->setText(QString::number(accountOf(t.db(), QStringLiteral("BLOGGS JOE"))));
    w->stickyClientSearch(true, false);
    QVERIFY(w->CheckBox2->isChecked() && w->checkBox5->isChecked());

    w->clearClientGui();
    for (QLineEdit* field :
         {w->SetNameEdit, w->SetEmailEdit, w->SetIdEdit, w->SetPhoneEdit, w->SetFaxEdit, w->SetCellEdit, w->SetVatEdit})
        QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
    for (QTextEdit* field : {w->SetShippingText, w->SetPostalText, w->SetNotesText})
        QVERIFY2(field->toPlainText().isEmpty(), qPrintable(field->objectName()));
    QVERIFY(!w->CheckBox2->isChecked());
    QVERIFY(!w->checkBox5->isChecked());
    QCOMPARE(w->SetDiscountAEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(w->SetDiscountCEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(w->comboBox20->currentIndex(), 1);
    QCOMPARE(w->NameComboBox->currentText(), QStringLiteral("BLOGGS JOE"));
    QVERIFY(w->clientFound);
}

// The till's account: the number in AccEdit while a client is found, else the services' account.
void TestSalesClients::accountOfTheTill()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    Sales* w = m_window;
    utils->accountNumber = 7;
    w->AccEdit->setText(QStringLiteral("42"));
    w->clientFound = false;
    QCOMPARE(w->getAccountNumber(), 7);
    w->clientFound = true;
    QCOMPARE(w->getAccountNumber(), 42);
    w->AccEdit->setText(QStringLiteral("x"));
    QCOMPARE(w->getAccountNumber(), 0);
}

KELVARIN_TEST_MAIN(TestSalesClients)
#include "tst_salesclients.moc"
