/*
 * Drives the catalogue item editor through its text fields and checks the cost, markup and selling
 * figures it writes back. Each test function builds fresh business services and an editor with two
 * taxes, of which only the 14 % one is ticked. Cleanup tears both down and restores the default
 * locale. The prices test is driven by a table. Each row types a cost and a markup and checks the
 * computed price. It may then type a different price, answer the conflict question, and compare
 * the three fields and the price field's colour.
 */
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include "catalogue/VendTable.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

// The catalogue editor's price arithmetic, typed into its fields: selling prices from cost and
// markups with the taxes of a tax-inclusive business, and the price check with its three answers,
// in a point and a comma locale and above a thousand (where the fields carry group separators). The
// arithmetic reads no rows, so one database (SQLite) serves.
class TestVendTablePricing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void prices_data();
    void prices();
    void emptyCostKeepsThePrices();

private:
    bool build(const QString& locale, bool taxInclusive);
    QLineEdit* field(const char* name) const { return e->findChild<QLineEdit*>(QLatin1String(name)); }

    VendTable* e = nullptr;
    QLocale m_locale;
};

void TestVendTablePricing::init()
{
    // Saved so cleanup can restore the default after build has switched the services to the row's
    // locale.
    m_locale = QLocale();
    settings = Settings::open();
    // Each test function starts from empty settings.
    settings->clear();
}

void TestVendTablePricing::cleanup()
{
    // The editor goes first, then the global services. Both pointers are nulled so that a later
    // cleanup, after a build that failed early, finds nothing left to delete.
    delete e;
    e = nullptr;
    delete utils;
    utils = nullptr;
    QLocale::setDefault(m_locale);
    Teardown::closeSettings();
    // Fails the test if a wait cursor is still set once the editor is gone.
    QVERIFY(Teardown::noWaitCursorLeft());
}

bool TestVendTablePricing::build(const QString& locale, bool taxInclusive)
{
    utils = new Utility;
    // A false return ends the build before the editor exists; the caller's QVERIFY then stops the
    // test before any field is touched.
    if (!utils->initClass(false))
        return false;
    utils->setLocale(locale);
    utils->tax1Name = QStringLiteral("VAT");
    // With only this tax ticked, a tax-inclusive price is cost × markup × 1.14, so 10.00 × 1.5 ×
    // 1.14 = 17.10. Tax exclusive, it is 10.00 × 1.5 = 15.00.
    utils->tax1 = 0.14;
    utils->tax2Name = QStringLiteral("PST");
    utils->tax2 = 0.05;
    utils->taxInclusive = taxInclusive ? 1 : 0;
    e = new VendTable(nullptr, nullptr, false, {});
    // Only the first tax applies to the item.
    e->Tax2CheckBox->setChecked(false);
    return true;
}

void TestVendTablePricing::prices_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("computed"); // SellEdit after cost and markup are typed
    QTest::addColumn<QString>("typed");    // then typed into SellEdit, Return pressed; empty: not
    QTest::addColumn<QString>("box");      // the conflict box's "Selling at x : Calculated as y"; empty: none
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("after"); // cost|markup|sell at the end

    const struct {
        const char* name;
        const char* locale;
        bool inclusive;
        const char* cost;
        const char* markup;
        const char* computed;
        const char* typed;
        const char* box;
        const char* answer;
        QStringList after;
    } cases[] = {
        {"tax added", "en_US", true, "10.00", "1.5", "17.10", "", "", "", {"10.00", "1.5", "17.10"}},
        {"no conflict, no box", "en_US", true, "10.00", "1.5", "17.10", "17.10", "", "", {"10.00", "1.5", "17.10"}},
        {"markup from the price", "en_US", true, "10.00", "1.5", "17.10", "18.00", "18.00 : Calculated as 17.10",
         "&Markup", {"10.00", "1.58", "18.01"}},
        {"cost from the price", "en_US", true, "10.00", "1.5", "17.10", "18.00", "18.00 : Calculated as 17.10",
         "&Cost", {"10.53", "1.5", "18.01"}},
        {"ignored", "en_US", true, "10.00", "1.5", "17.10", "18.00", "18.00 : Calculated as 17.10", "&Ignore",
         {"10.00", "1.5", "18.00"}},
        {"comma locale", "de_DE", true, "10,00", "1,5", "17,10", "18,00", "18,00 : Calculated as 17,10", "&Markup",
         {"10,00", "1,58", "18,01"}},
        {"comma locale, cost", "de_DE", true, "10,00", "1,5", "17,10", "18,00", "18,00 : Calculated as 17,10", "&Cost",
         {"10,53", "1,5", "18,01"}},
        {"above a thousand, no conflict", "en_US", true, "1,000.00", "1.5", "1710.00", "1710.00", "", "",
         {"1,000.00", "1.5", "1710.00"}},
        {"above a thousand, markup", "en_US", true, "1,000.00", "1.5", "1710.00", "1,800.00",
         "1800.00 : Calculated as 1710.00", "&Markup", {"1,000.00", "1.58", "1801.20"}},
        {"above a thousand, comma locale", "de_DE", true, "1.000,00", "1,5", "1710,00", "1.800,00",
         "1800,00 : Calculated as 1710,00", "&Cost", {"1052,63", "1,5", "1800,00"}},
        {"tax exclusive", "en_US", false, "10.00", "1.5", "15.00", "15.00", "", "", {"10.00", "1.5", "15.00"}},
        {"no markup: cost refused", "en_US", true, "10.00", "0", "0.00", "5.00", "5.00 : Calculated as 0.00", "&Cost",
         {"10.00", "0", "5.00"}},
        {"no cost: markup refused", "en_US", true, "0", "1.5", "0.00", "5.00", "5.00 : Calculated as 0.00", "&Markup",
         {"0", "1.5", "5.00"}},
    };
    // Typing 18.00 and answering Markup gives 18.00 / 1.14 / 10.00 = 1.5789, shown as 1.58. The
    // price is then recomputed as 10.00 × 1.58 × 1.14 = 18.012, shown as 18.01. Answering Cost
    // gives 18.00 / 1.14 / 1.5 = 10.53, and 10.53 × 1.5 × 1.14 rounds to 18.01. Above a thousand,
    // the typed figures carry group separators and the expected computed prices do not.
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.locale) << c.inclusive << QString::fromLatin1(c.cost)
                              << QString::fromLatin1(c.markup) << QString::fromLatin1(c.computed)
                              << QString::fromLatin1(c.typed) << QString::fromLatin1(c.box)
                              << QString::fromLatin1(c.answer) << c.after;
}

void TestVendTablePricing::prices()
{
    QFETCH(QString, locale);
    QFETCH(bool, inclusive);
    QFETCH(QString, cost);
    QFETCH(QString, markup);
    QFETCH(QString, computed);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QString, answer);
    QFETCH(QStringList, after);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(locale, inclusive));

    e->checkBox3->setChecked(true);
    field("CostEdit")->setText(cost);
    field("MarkupEdit")->setText(markup);
    // Setting the text alone recomputes the price; no key press is needed.
    QCOMPARE(field("SellEdit")->text(), computed);
    // Ticking the first tax box again recomputes the same prices (and, tax exclusive, adds nothing).
    QTest::mouseClick(e->Tax1CheckBox, Qt::LeftButton);
    QTest::mouseClick(e->Tax1CheckBox, Qt::LeftButton);
    QVERIFY(e->Tax1CheckBox->isChecked());
    QCOMPARE(field("SellEdit")->text(), computed);

    if (!typed.isEmpty()) {
        // The question is scripted only when the row names a box; rows whose typed price agrees
        // with the computed one expect no question.
        ScriptedPrompts prompts;
        if (!box.isEmpty())
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(QStringLiteral("Selling at ") + box)
                .press(answer);
        // Cost from a price divides by the markup, and markup from a price divides by the cost.
        // With either at zero, the editor is expected to warn instead and keep the fields. Typing
        // 5.00 over a computed 0.00 therefore leaves the cost, the markup and the typed price as
        // they were.
        const bool refused = (answer == QLatin1String("&Cost") && utils->strNum(markup) == 0)
                             || (answer == QLatin1String("&Markup") && utils->strNum(cost) == 0);
        if (refused)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin"));
        field("SellEdit")->setText(typed);
        // Return on the price field starts the comparison with the computed price, so the prompts
        // must be scripted before it.
        QTest::keyClick(field("SellEdit"), Qt::Key_Return);
    }
    // The fields are compared as one list, so a failure shows all three.
    QCOMPARE((QStringList{field("CostEdit")->text(), field("MarkupEdit")->text(), field("SellEdit")->text()}), after);
    // An ignored conflict stays red; agreement is blue.
    if (answer == QLatin1String("&Ignore"))
        QCOMPARE(field("SellEdit")->palette().color(QPalette::Base), QColor(Qt::red));
    else if (box.isEmpty())
        QCOMPARE(field("SellEdit")->palette().color(QPalette::Base), QColor(Qt::blue));
}

// Emptying the cost leaves the prices as they were; a cost of 0 gives 0.00; the tier prices follow
// their own markups.
void TestVendTablePricing::emptyCostKeepsThePrices()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(QStringLiteral("en_US"), true));
    field("MarkupEdit")->setText(QStringLiteral("1.5"));
    field("Tier1MarkupEdit")->setText(QStringLiteral("2"));
    field("Tier2MarkupEdit")->setText(QStringLiteral("1"));
    field("CostEdit")->setText(QStringLiteral("10"));
    // Tier prices apply their own markups to the same cost and tax: 10 × 2 × 1.14 = 22.80 and 10 ×
    // 1 × 1.14 = 11.40.
    QCOMPARE(field("Tier1SellEdit")->text(), QStringLiteral("22.80"));
    QCOMPARE(field("Tier2SellEdit")->text(), QStringLiteral("11.40"));
    field("CostEdit")->clear();
    // 17.10 is the price from the cost of 10 before it was cleared.
    QCOMPARE(field("SellEdit")->text(), QStringLiteral("17.10"));
    field("CostEdit")->setText(QStringLiteral("0"));
    // A zero cost is a figure rather than an empty field, so the prices are recomputed, to 0.00.
    QCOMPARE(field("SellEdit")->text(), QStringLiteral("0.00"));
    QCOMPARE(field("Tier2SellEdit")->text(), QStringLiteral("0.00"));
}

KELVARIN_TEST_MAIN(TestVendTablePricing)
#include "tst_vendtablepricing.moc"
