/*
 * Tests how the sales window edits its sale list against a freshly opened test database. The cases
 * cover taking a line back into the entry fields, deleting a line with its action-log row, moving
 * remark and note runs into the notes editor, showing a clicked line, resetting the whole sale,
 * and feeding the customer display. init clears the settings and fixes the clock. Each test then
 * opens a schema and calls build(), which seeds the catalogue and creates the global Utility and
 * the window. append() puts rows straight into the list widget, one window method is called, and
 * the list, the Actions rows, the entry fields and the labels are compared. cleanup deletes the
 * window before the Utility and puts the old clock back.
 */
#include "ScriptedPrompts.h"
#include "SerialLine.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The window with the reset of the sale being entered reachable.
class EditingSales : public Sales
{
public:
    using Sales::clearInvoice;
    using Sales::Sales;
};

// Two catalogue items; the sale lines below deliberately carry other values than these, so that a
// test sees which of them end up in the entry fields.
void addCatalogue(const QSqlDatabase& db)
{
    // The cola: catalogue price 10 and cost 6, taxed only on the first tax, returnable with 30 in
    // DTR.
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                             "Price, Tier1Price, Tier2Price, Cost, Quantity, ReOrder, ToQuantity, "
                                             "Tax1, Tax2, Returnable, DTR) VALUES "
                                             "('1001', 'COLA 330ML', 'DRINKS', 'EACH', 10, 9, 8, 6, 50, 10, 100, "
                                             "'Y', 'N', 'Y', 30)")));
    // The bread: price 12, so an "I:BREAD:12.00" line carries exactly its catalogue price.
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                             "Price, Tier1Price, Tier2Price, Cost, Quantity, ReOrder, ToQuantity, "
                                             "Tax1, Tax2, Returnable, DTR) VALUES "
                                             "('6006', 'BREAD', 'BAKERY', 'EACH', 12, 11, 10, 8, 5, 0, 0, "
                                             "'N', 'N', 'N', 0)")));
}

// A sale line of the given category with its 17 columns.
QStringList saleLine(const QString& category, const QString& description, const QString& amount = "0.00")
{
    // QStringList(int) fills the list with ColumnCount empty strings, so every indexed write below
    // is in range. Columns not set stay empty.
    QStringList columns(SaleLine::ColumnCount);
    columns[SaleLine::Description] = description;
    columns[SaleLine::Amount] = amount;
    columns[SaleLine::Category] = category;
    // A fixed time, so the lines never depend on the test clock.
    columns[SaleLine::TimeAdded] = QStringLiteral("2026-03-14 09:00:00");
    return columns;
}

// Quantity 1 with no discount, so the amount is both the unit price and the line total. Cost is
// zero, both taxes are off, the line is not returnable and has not been printed.
QStringList itemLine(const QString& code, const QString& description, const QString& amount)
{
    QStringList columns = saleLine(QStringLiteral("Inventory"), description, amount);
    columns[SaleLine::Quantity] = QStringLiteral("1");
    columns[SaleLine::Discount] = QStringLiteral("0");
    columns[SaleLine::Code] = code;
    columns[SaleLine::Unit] = QStringLiteral("EACH");
    columns[SaleLine::Tax1] = QStringLiteral("N");
    columns[SaleLine::Tax2] = QStringLiteral("N");
    columns[SaleLine::Cost] = QStringLiteral("0.00");
    columns[SaleLine::Returnable] = QStringLiteral("N");
    columns[SaleLine::Printed] = QStringLiteral("0");
    return columns;
}

// Compact notation for the list tests: "I:BREAD:12.00" an item line, "R:text" a remark, "N:text" a note.
QStringList parseLine(const QString& text)
{
    // Only the item form splits into fields: "I:BREAD:12.00" gives code, description and amount.
    // Descriptions of item lines therefore cannot hold a colon, while remark and note text can.
    const QStringList parts = text.split(QLatin1Char(':'));
    // Any description other than BREAD is filed under the cola's code 1001.
    if (parts.at(0) == QLatin1String("I"))
        return itemLine(parts.at(1) == QLatin1String("BREAD") ? QStringLiteral("6006") : QStringLiteral("1001"),
                        parts.at(1), parts.at(2));
    // Every tag other than "I" and "R" is taken as a note. text.mid(2) drops only the tag and its
    // colon, so "R:a:b" gives the remark "a:b" and embedded newlines survive.
    return saleLine(parts.at(0) == QLatin1String("R") ? QStringLiteral("Remarks") : QStringLiteral("Notes"),
                    text.mid(2));
}

} // namespace

// Editing the sale list: a line taken back into the entry fields or deleted (with its action-log
// row), remark and note runs moved back into the notes editor, the clicked line shown, and the sale
// reset.
class TestSalesEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Only this test runs once per database backend row; the others use SQLite alone.
    void removeItemLine_data() { TestDatabase::addBackendRows(); }
    void removeItemLine();
    void removeSelectsNeighbour_data();
    void removeSelectsNeighbour();
    void deleteLine_data();
    void deleteLine();
    void removeIntoEditor_data();
    void removeIntoEditor();
    void lineClicked();
    void clearInvoice_data();
    void clearInvoice();
    void poleDisplay();

private:
    // Returns false when seeding or the Utility setup fails, so each test can stop at
    // QVERIFY(build(t)).
    bool build(const TestDatabase& t);
    // Appends a sale line with the given columns; returns it.
    QTreeWidgetItem* append(const QStringList& columns);
    QStringList descriptions() const;
    QStringList actions(const TestDatabase& t) const;

    // Owned by the test; deleted and cleared in cleanup.
    EditingSales* w = nullptr;
    // The clock that was in force before init, handed back in cleanup.
    std::function<QDateTime()> m_clock;
};

bool TestSalesEditing::build(const TestDatabase& t)
{
    addCatalogue(t.db());
    // A QVERIFY inside addCatalogue only returns from that helper, so its failure has to be
    // checked here.
    if (QTest::currentTestFailed())
        return false;
    // The global Utility is created before the window, so it is already in place when the window
    // is constructed.
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    // Logging on, so removes and adds write rows to the Actions table that actions() reads.
    utils->logActions = true;
    // User and host reach the log's Who column upper-cased and joined by " : ", as removeItemLine
    // expects.
    utils->user = QStringLiteral("Sam");
    utils->host = QStringLiteral("till1");
    w = new EditingSales(nullptr, "sales");
    // A clean entry line to start from: quantity 1 and no discount.
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->LessEdit->setText(QStringLiteral("0"));
    return true;
}

void TestSalesEditing::init()
{
    // Emptied so that settings written by an earlier test, such as the initials or the display
    // port, do not leak into this one.
    settings = Settings::open();
    settings->clear();
    // Every test sees the same fixed time. setClock returns the previous clock, which is kept for
    // cleanup.
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
}

void TestSalesEditing::cleanup()
{
    // The window goes first, then the Utility. Both pointers are reset so that a test which
    // stopped inside build leaves nothing dangling; deleting null is harmless.
    delete w;
    w = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    Teardown::closeSettings();
    // Fails the test if any code path left a wait cursor set.
    QVERIFY(Teardown::noWaitCursorLeft());
}

QTreeWidgetItem* TestSalesEditing::append(const QStringList& columns)
{
    QTreeWidget* list = w->VendListView;
    // On an empty list topLevelItem(-1) returns null, which picks the constructor that makes the
    // first row.
    QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
    // Inserting after the current last row keeps the lines in the order they were appended.
    auto* line = last ? new ZqListItem(list, last) : new ZqListItem(list);
    // Only as many columns as the list holds are written; short lists leave the rest empty.
    for (int c = 0; c < columns.size(); ++c)
        line->setText(c, columns.at(c));
    // The figures as the till keeps them, beside their texts.
    for (const SaleLine::Column c : {SaleLine::Quantity, SaleLine::Discount, SaleLine::Amount, SaleLine::Cost})
        SaleLine::setFigure(line, c, line->text(c).toDouble(), line->text(c));
    return line;
}

QStringList TestSalesEditing::descriptions() const
{
    QStringList texts;
    for (int i = 0; i < w->VendListView->topLevelItemCount(); ++i)
        texts << w->VendListView->topLevelItem(i)->text(SaleLine::Description);
    return texts;
}

QStringList TestSalesEditing::actions(const TestDatabase& t) const
{
    // Each row is compared as its four columns joined with '|', as the expected row in
    // removeItemLine shows.
    return TestSql::rows(t.db(), QStringLiteral("SELECT Action, Who, Info, Status FROM Actions ORDER BY id"));
}

// An item line goes back into the entry fields with every column it carries, the remove is logged,
// and adding it again gives the same line; a remark after it goes back into the editor unlogged.
void TestSalesEditing::removeItemLine()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t));
    // Set the same way before every vendRemoveItem call that takes an item line out.
    w->qtyCheck = true;

    append(itemLine(QStringLiteral("6006"), QStringLiteral("BREAD"), QStringLiteral("12.00")));
    // Two colas at 10 % off, with values that differ from the catalogue's in every kept column.
    const QStringList cola = {QStringLiteral("2"),
                              QStringLiteral("COLA 330ML"),
                              QStringLiteral("10"),
                              QStringLiteral("18.00"),
                              QStringLiteral("Inventory"),
                              QStringLiteral("1001"),
                              QStringLiteral("BOX"),
                              QStringLiteral("2026-03-14 08:00:00"),
                              QStringLiteral("N"),
                              QStringLiteral("Y"),
                              QString(),
                              QStringLiteral("JO"),
                              QStringLiteral("SNACKS"),
                              QStringLiteral("12.00"),
                              QStringLiteral("N"),
                              QStringLiteral("7"),
                              QStringLiteral("3")};
    // The cola is the current line, so it is the one removed.
    w->VendListView->setCurrentItem(append(cola));
    QTreeWidgetItem* remark = append(saleLine(QStringLiteral("Remarks"), QStringLiteral("Gift wrap")));
    // A person typed before the remove, to show that the line's own person replaces it.
    w->SalesGuiPersonEdit->setText(QStringLiteral("AL"));

    w->vendRemoveItem();

    // Exactly one row is logged. The info is quantity, description and the figure after "@", and
    // the status is 0.
    QCOMPARE(actions(t), QStringList{QStringLiteral("REMOVE ITEM|SAM : TILL1|2 COLA 330ML@ 12.00|0")});
    // The type goes back to items and the notes editor is hidden, because an item line was taken
    // out.
    QCOMPARE(w->TypeComboBox->currentIndex(), 0);
    QVERIFY(w->NotesEdit->isHidden());
    // Description, code, quantity and discount come from the line, not from the catalogue.
    QCOMPARE(w->ItemComboBox->currentText(), QStringLiteral("COLA 330ML"));
    QCOMPARE(w->itemCode, QStringLiteral("1001"));
    QCOMPARE(w->codeLabel->text(), QStringLiteral("1001"));
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("2"));
    QCOMPARE(w->QtyLabel->text(), QStringLiteral("2"));
    QCOMPARE(w->LessEdit->text(), QStringLiteral("10"));
    // The lookup gives the unit price; the fields work the line amount out again from it.
    QCOMPARE(w->PriceEdit->text(), QStringLiteral("10.00"));
    // The fields rebuild the amount from the catalogue price: 2 × 10.00 = 20.00, less 10 % =
    // 18.00, matching the line's own amount.
    QCOMPARE(w->TotalEdit->text(), QStringLiteral("18.00"));
    QCOMPARE(w->itemUnit, QStringLiteral("BOX"));
    QVERIFY(!w->tax1_tb->isChecked());
    QVERIFY(w->tax2_tb->isChecked());
    QCOMPARE(w->SalesGuiPersonEdit->text(), QStringLiteral("JO"));
    QCOMPARE(w->itemDepartment, QStringLiteral("SNACKS"));
    QCOMPARE(w->itemCost, 6.0); // per unit: the line's 12.00 over its two colas
    QVERIFY(!w->itemReturnable);
    QCOMPARE(w->itemDTR, QStringLiteral("7"));
    // The printed count is taken from the line's last column.
    QCOMPARE(w->itemPrinted, 3);
    QVERIFY(w->itemReady);

    // The remark stays where it was, and the line above the removed one becomes current.
    QCOMPARE(descriptions(), (QStringList{QStringLiteral("BREAD"), QStringLiteral("Gift wrap")}));
    QCOMPARE(w->VendListView->currentItem()->text(SaleLine::Description), QStringLiteral("BREAD"));
    // The label shows the description and the amount separated by two non-breaking spaces.
    QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("<html>BREAD&nbsp;&nbsp;12.00</html>"));
    // Only the bread counts toward the total; a remark adds nothing.
    QCOMPARE(w->TotalLCD->text(), QStringLiteral("12.00"));

    // Added again, the line is the one taken out (the time is the new one's).
    w->vendAddItem();
    QCOMPARE(descriptions(),
             (QStringList{QStringLiteral("BREAD"), QStringLiteral("COLA 330ML"), QStringLiteral("Gift wrap")}));
    // Added again, the cola goes back into its old place between the bread and the remark.
    const QTreeWidgetItem* again = w->VendListView->topLevelItem(1);
    // Indexes cola directly by column, so the order of cola's entries must match the SaleLine
    // column order from Quantity to DaysToRenew.
    for (int c = SaleLine::Quantity; c <= SaleLine::DaysToRenew; ++c)
        if (c != SaleLine::TimeAdded)
            QVERIFY2(again->text(c) == cola.at(c),
                     qPrintable(QStringLiteral("column %1: %2 instead of %3").arg(c).arg(again->text(c), cola.at(c))));

    // A remark goes back into the editor and writes no log row.
    w->VendListView->setCurrentItem(remark);
    w->vendRemoveItem();
    QCOMPARE(w->NotesEdit->toPlainText(), QStringLiteral("Gift wrap"));
    QCOMPARE(actions(t).size(), 2); // the remove and the add of the cola
    QCOMPARE(descriptions(), (QStringList{QStringLiteral("BREAD"), QStringLiteral("COLA 330ML")}));
}

void TestSalesEditing::removeSelectsNeighbour_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("selected"); // empty: none
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("total");

    // The amounts add up to 12.00 + 10.00 + 24.50 = 46.50, so removing the first, the middle or
    // the last leaves 34.50, 36.50 or 22.00.
    const QStringList three = {"I:BREAD:12.00", "I:COLA 330ML:10.00", "I:BREAD:24.50"};
    QTest::newRow("first selects the new first") << three << 0 << QStringList{"COLA 330ML", "BREAD"} << "COLA 330ML"
                                                 << "<html>COLA 330ML&nbsp;&nbsp;10.00</html>"
                                                 << "34.50";
    QTest::newRow("middle selects the one above") << three << 1 << QStringList{"BREAD", "BREAD"} << "BREAD"
                                                  << "<html>BREAD&nbsp;&nbsp;12.00</html>"
                                                  << "36.50";
    QTest::newRow("last selects the one above") << three << 2 << QStringList{"BREAD", "COLA 330ML"} << "COLA 330ML"
                                                << "<html>COLA 330ML&nbsp;&nbsp;10.00</html>"
                                                << "22.00";
    // With nothing left, nothing is selected, the label goes back to its idle text and the total
    // is 0.00.
    QTest::newRow("only line leaves an empty list") << QStringList{"I:BREAD:12.00"} << 0 << QStringList{} << ""
                                                    << "Kelvarin Ver 1.5"
                                                    << "0.00";
    // Removing the item below a remark selects the remark. Its label shows 0.00, and so does the
    // total.
    QTest::newRow("remarks count nothing in the total")
        << QStringList{"R:Birthday", "I:BREAD:12.00"} << 1 << QStringList{"Birthday"} << "Birthday"
        << "<html>Birthday&nbsp;&nbsp;0.00</html>"
        << "0.00";
}

void TestSalesEditing::removeSelectsNeighbour()
{
    QFETCH(QStringList, lines);
    QFETCH(int, current);
    QFETCH(QStringList, left);
    QFETCH(QString, selected);
    QFETCH(QString, label);
    QFETCH(QString, total);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    w->qtyCheck = true;
    for (const QString& line : lines)
        append(parseLine(line));
    // The row given by the data becomes current, and that is the one removed.
    w->VendListView->setCurrentItem(w->VendListView->topLevelItem(current));

    w->vendRemoveItem();

    QCOMPARE(descriptions(), left);
    QTreeWidgetItem* now = w->VendListView->currentItem();
    // No current line is compared as an empty string, matching the "" in the data.
    QCOMPARE(now ? now->text(SaleLine::Description) : QString(), selected);
    // The new line must be selected as well as current.
    if (now)
        QVERIFY(now->isSelected());
    QCOMPARE(w->invoicedItemLabel->text(), label);
    QCOMPARE(w->TotalLCD->text(), total);
}

// "F6 Delete": the line goes, the entry fields are left empty and the client choice follows the list;
// on an empty list the warning comes and the fields are reset all the same.
void TestSalesEditing::deleteLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<int>("logged");
    QTest::addColumn<QStringList>("left");

    // An empty list warns and logs nothing.
    QTest::newRow("empty list") << QStringList{} << true << 0 << QStringList{};
    QTest::newRow("only line") << QStringList{"I:BREAD:12.00"} << false << 1 << QStringList{};
    QTest::newRow("one of two") << QStringList{"I:BREAD:12.00", "I:COLA 330ML:10.00"} << false << 1
                                << QStringList{"BREAD"};
    // Deleting a note writes no log row, unlike deleting an item line.
    QTest::newRow("a note") << QStringList{"I:BREAD:12.00", "N:Regular"} << false << 0 << QStringList{"BREAD"};
}

void TestSalesEditing::deleteLine()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, warned);
    QFETCH(int, logged);
    QFETCH(QStringList, left);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    w->qtyCheck = true;
    // The client's discount, which the reset is expected to put back into LessEdit.
    w->merchDiscount = QStringLiteral("2.5");
    w->GroupBox1->setEnabled(true); // as the till's reset leaves it for a user without the cash-only lock
    for (const QString& line : lines)
        w->VendListView->setCurrentItem(append(parseLine(line)));
    // Brings the client choice in line with the list: it is enabled only while the list is empty.
    w->checkVendState();
    QCOMPARE(w->NameComboBox->isEnabled(), lines.isEmpty());
    // A half-typed entry line.
    w->ItemComboBox->setEditText(QStringLiteral("SOMETHING"));
    w->QuantityEdit->setText(QStringLiteral("5"));
    w->PriceEdit->setText(QStringLiteral("3.00"));
    w->codeLabel->setText(QStringLiteral("9999"));
    w->stockLevelLabel->setText(QStringLiteral("4.00"));

    {
        // The prompts object lives only around the call; the warning is scripted for the
        // empty-list row alone.
        ScriptedPrompts prompts;
        if (warned)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), QStringLiteral("The invoice is empty"));
        w->F6DeleteItem();
    }

    QCOMPARE(descriptions(), left);
    QCOMPARE(actions(t).size(), logged);
    // The client choice and pushButton30 take opposite states, both following whether any line is
    // left.
    QCOMPARE(w->NameComboBox->isEnabled(), left.isEmpty());
    QCOMPARE(w->pushButton30->isEnabled(), !left.isEmpty());
    QVERIFY(w->ItemComboBox->currentText().isEmpty());
    QCOMPARE(w->ItemComboBox->count(), 0);
    QVERIFY(w->codeList.isEmpty());
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
    QCOMPARE(w->QtyLabel->text(), QStringLiteral("1"));
    QVERIFY(w->PriceEdit->text().isEmpty());
    QCOMPARE(utils->strNum(w->TotalEdit->text()), 0.0); // worked out again as the discount is set
    QVERIFY(w->codeLabel->text().isEmpty());
    QVERIFY(w->stockLevelLabel->text().isEmpty());
    // The discount returns to the client's 2.5, not the typed 0.
    QCOMPARE(w->LessEdit->text(), QStringLiteral("2.5"));
    QVERIFY(!w->itemReady);
    QCOMPARE(w->itemPrinted, 0);
}

// A remark or note line takes the run of its kind around it back into the editor, in list order;
// the next line of another kind becomes the current one.
void TestSalesEditing::removeIntoEditor_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("selected");

    // Row 2 is the middle of a run of three remarks (rows 1 to 3). All three go into the editor
    // joined by newlines, with markup kept as plain text, and the note below becomes current. Type
    // 1 stands for remarks and 2 for notes.
    QTest::newRow("middle of three remarks, note below")
        << QStringList{"I:BREAD:12.00", "R:No ice", "R:Table <b>7</b>", "R:Birthday", "N:Regular", "I:COLA 330ML:10.00"}
        << 2 << "No ice\nTable <b>7</b>\nBirthday" << 1 << QStringList{"BREAD", "Regular", "COLA 330ML"} << "Regular";
    // A run that starts at the top is taken whole; the item below becomes current.
    QTest::newRow("top of the run") << QStringList{"R:One", "R:Two", "I:BREAD:12.00"} << 0 << "One\nTwo" << 1
                                    << QStringList{"BREAD"} << "BREAD";
    // Notes at the end have nothing below them, so the first line is selected.
    QTest::newRow("notes at the end select the first line")
        << QStringList{"I:BREAD:12.00", "N:Regular", "N:Pays late"} << 2 << "Regular\nPays late" << 2
        << QStringList{"BREAD"} << "BREAD";
    // The run covers only adjacent lines of the same kind, so a lone remark between notes goes by
    // itself.
    QTest::newRow("remark between notes goes alone")
        << QStringList{"N:A", "R:B", "N:C"} << 1 << "B" << 1 << QStringList{"A", "C"} << "C";
    // A newline inside one remark survives. Nothing is left afterwards, so nothing is selected.
    QTest::newRow("multi-line remark, nothing left")
        << QStringList{"R:No ice\nplease"} << 0 << "No ice\nplease" << 1 << QStringList{} << "";
}

void TestSalesEditing::removeIntoEditor()
{
    QFETCH(QStringList, lines);
    QFETCH(int, current);
    QFETCH(QString, editor);
    QFETCH(int, type);
    QFETCH(QStringList, left);
    QFETCH(QString, selected);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    for (const QString& line : lines)
        append(parseLine(line));
    w->VendListView->setCurrentItem(w->VendListView->topLevelItem(current));
    // Text already in the editor is replaced, not appended to.
    w->NotesEdit->setPlainText(QStringLiteral("left over"));
    // Set so that the remove can be seen resetting returnable to false and DTR to "0".
    w->itemReturnable = true;
    w->itemDTR = QStringLiteral("30");

    w->vendRemoveItem();

    QCOMPARE(w->NotesEdit->toPlainText(), editor);
    QCOMPARE(w->TypeComboBox->currentIndex(), type);
    QVERIFY(!w->NotesEdit->isHidden());
    QCOMPARE(descriptions(), left);
    QTreeWidgetItem* now = w->VendListView->currentItem();
    QCOMPARE(now ? now->text(SaleLine::Description) : QString(), selected);
    QVERIFY(!w->itemReturnable);
    QCOMPARE(w->itemDTR, QStringLiteral("0"));
    // Moving remarks or notes into the editor writes no log rows.
    QVERIFY(actions(t).isEmpty());

    // Adding the editor's text again gives one line of the same kind with all the text.
    w->vendAddItem();
    QTreeWidgetItem* added = w->VendListView->currentItem();
    QCOMPARE(added->text(SaleLine::Description), editor);
    QCOMPARE(added->text(SaleLine::Category), type == 2 ? QStringLiteral("Notes") : QStringLiteral("Remarks"));
}

void TestSalesEditing::lineClicked()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    QTreeWidgetItem* line = append(itemLine(QStringLiteral("1001"), QStringLiteral("COLA 330ML"), "20.00"));
    w->invoicedItemLabel->setText(QStringLiteral("before"));

    // A null item leaves the label as it was.
    w->vendListViewItemSelected(nullptr);
    QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("before"));

    w->vendListViewItemSelected(line);
    QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("<html>COLA 330ML&nbsp;&nbsp;20.00</html>"));

    // Removing from an empty list changes nothing but says so.
    delete line;
    w->invoicedItemLabel->setText(QStringLiteral("before"));
    {
        ScriptedPrompts prompts;
        // One warning is scripted for each of the two calls below.
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), QStringLiteral("The invoice is empty"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Sales"), QStringLiteral("The invoice is empty"));
        w->vendRemoveItem();
        w->removeIntoEditor();
    }
    QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("before"));
    QVERIFY(actions(t).isEmpty());
}

void TestSalesEditing::clearInvoice_data()
{
    QTest::addColumn<QString>("initials");
    QTest::addColumn<bool>("tax1Enabled");
    QTest::addColumn<bool>("tax2Enabled");
    QTest::addColumn<QString>("person");

    // Initials taken from the login replace the person. Empty initials keep the person typed in.
    // After the reset, a tax box is checked exactly when it is enabled.
    QTest::newRow("initials from the login, second tax off") << "SB" << true << false << "SB";
    QTest::newRow("no initials keep the person, first tax off") << "" << false << true << "JO";
}

void TestSalesEditing::clearInvoice()
{
    QFETCH(QString, initials);
    QFETCH(bool, tax1Enabled);
    QFETCH(bool, tax2Enabled);
    QFETCH(QString, person);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    // The login initials that the reset reads.
    Settings::write(QStringLiteral("/Volatile/Initials"), initials);
    w->merchDiscount = QStringLiteral("5");
    append(itemLine(QStringLiteral("1001"), QStringLiteral("COLA 330ML"), "20.00"));
    append(saleLine(QStringLiteral("Notes"), QStringLiteral("Regular")));
    // Switches to notes and shows the editor, so the reset can be seen returning the type to 0 and
    // hiding the editor again.
    w->TypeComboBox->setCurrentIndex(2);
    w->categoryChanged(2);
    w->ItemComboBox->addItem(QStringLiteral("BREAD"));
    w->QuantityEdit->setText(QStringLiteral("3"));
    w->PriceEdit->setText(QStringLiteral("12.00"));
    w->TotalEdit->setText(QStringLiteral("36.00"));
    w->codeLabel->setText(QStringLiteral("6006"));
    w->stockLevelLabel->setText(QStringLiteral("5.00"));
    w->SalesGuiPersonEdit->setText(QStringLiteral("JO"));
    // Both boxes start checked while their enabled state varies, to show which state the reset
    // follows.
    w->tax1_tb->setEnabled(tax1Enabled);
    w->tax1_tb->setChecked(true);
    w->tax2_tb->setEnabled(tax2Enabled);
    w->tax2_tb->setChecked(true);

    w->clearInvoice();

    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    QCOMPARE(w->TypeComboBox->currentIndex(), 0);
    QVERIFY(w->NotesEdit->isHidden());
    QCOMPARE(w->ItemComboBox->count(), 0);
    QVERIFY(w->ItemComboBox->currentText().isEmpty());
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
    QCOMPARE(w->QtyLabel->text(), QStringLiteral("1"));
    QCOMPARE(w->LessEdit->text(), QStringLiteral("5")); // the item lines' discount of the client
    QVERIFY(w->PriceEdit->text().isEmpty());
    QCOMPARE(utils->strNum(w->TotalEdit->text()), 0.0); // worked out again as the discount is set
    QVERIFY(w->codeLabel->text().isEmpty());
    QVERIFY(w->stockLevelLabel->text().isEmpty());
    QCOMPARE(w->SalesGuiPersonEdit->text(), person);
    QCOMPARE(w->tax1_tb->isChecked(), tax1Enabled);
    QCOMPARE(w->tax2_tb->isChecked(), tax2Enabled);
    QCOMPARE(w->TotalLCD->text(), QStringLiteral("0.00")); // no pending bill
}

// The customer's display: the clicked line, and after a remove the line now selected and then the
// new total under an empty first line.
void TestSalesEditing::poleDisplay()
{
    // The customer's end of the line needs a pseudo-terminal pair; without one the test is
    // skipped.
    if (!SerialLine::available())
        QSKIP("socat is needed for the pseudo-terminals");
    // The test's own end of COM1, reading what the window sends.
    SerialLine customer(QStringLiteral("COM1"));
    QString error;
    QVERIFY2(customer.open(&error), qPrintable(error));
    // Written before build, so the pole port is open once the window exists, as the next check
    // asserts.
    Settings::write(QStringLiteral("/Global/DisplayPole"), QStringLiteral("COM1"));
    Settings::write(QStringLiteral("/Global/DisplaySpeed"), QStringLiteral("9600"));

    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t));
    QVERIFY(utils->polePort);
    (void)customer.received(53); // the greeting of the new window
    // The explicit length of 13 is needed because the literal holds zero bytes, which would
    // otherwise end the string. This sequence starts every frame.
    const QByteArray setUp("\x1b\x3d\x00\x1b\x3d\x02\x0c\x1f\x43\x00\x1f\x58\x04", 13);
    // One display line of 20 characters. A frame is 13 + 20 + 20 = 53 bytes.
    const QByteArray blank(20, ' ');

    QTreeWidgetItem* bread = append(itemLine(QStringLiteral("6006"), QStringLiteral("BREAD"), "12.00"));
    w->vendListViewItemSelected(bread);
    // Each text is right-aligned in its 20 characters: 15 spaces and "BREAD", then 15 spaces and
    // "12.00".
    QCOMPARE(customer.received(53), setUp + QByteArray("               BREAD") + QByteArray("               12.00"));

    // Removing the cola: the bread is shown, then the total.
    w->VendListView->setCurrentItem(append(itemLine(QStringLiteral("1001"), QStringLiteral("COLA 330ML"), "10.00")));
    w->qtyCheck = true;
    w->vendRemoveItem();
    // 106 bytes are two frames: first the newly selected bread, then a blank first line over the
    // remaining total.
    QCOMPARE(customer.received(106), setUp + QByteArray("               BREAD") + QByteArray("               12.00") +
                                         setUp + blank + QByteArray("               12.00"));

    // Removing the only line: an empty first line and the zero total.
    w->VendListView->setCurrentItem(bread);
    w->vendRemoveItem();
    // Removing the only line sends a single frame: a blank first line over 0.00, right-aligned as
    // 16 spaces and "0.00".
    QCOMPARE(customer.received(53), setUp + blank + QByteArray("                0.00"));
}

// The moc file is included because the Q_OBJECT class is declared in this source file.
KELVARIN_TEST_MAIN(TestSalesEditing)
#include "tst_salesediting.moc"
