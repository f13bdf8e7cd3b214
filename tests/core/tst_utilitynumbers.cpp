/*
 * Data-driven Qt Test cases for the Utility object's number, text and money methods: each *_data
 * function fills named columns with rows, and the slot of the same name fetches one row and
 * compares the result of a single call. Before each test, init opens a fresh settings object into
 * the shared settings pointer. After each test, cleanup clears and deletes it and puts back the
 * process-wide default locale taken in initTestCase, because Utility::setLocale changes that
 * default. Only escapeSQLRoundTrip opens a database, once per backend row.
 */
#include "TestDatabase.h"
#include "TestMain.h"

#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QSqlError>
#include <QSqlQuery>

// The number, text and money services of the business-services object: locale numbers, the two
// escapes, tax, cash rounding, the till modes and the waiter.
class TestUtilityNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void calcTax_data();
    void calcTax();
    void lessTax_data();
    void lessTax();
    void cashRounding_data();
    void cashRounding();
    void escapeSQL_data();
    void escapeSQL();
    void escapeSQLRoundTrip_data() { TestDatabase::addBackendRows(); }
    void escapeSQLRoundTrip();
    void escapeXML_data();
    void escapeXML();
    void numStr_data();
    void numStr();
    void strNum_data();
    void strNum();
    void setLocaleBecomesTheDefault();
    void markupTextsAreNotLocalised();
    void eachModeSetterOverwritesTheMode();
    void waiterFallsBackToTheUser();

private:
    // The default locale as it was before any test ran; cleanup restores it so a row's setLocale
    // never reaches the next row.
    QLocale m_defaultLocale;
};

void TestUtilityNumbers::initTestCase()
{
    // initTestCase runs once before every init, so this captures the locale before any Utility has
    // changed it.
    m_defaultLocale = QLocale();
}

void TestUtilityNumbers::init()
{
    // escapeSQL and escapeSQLRoundTrip write the driver key into these settings. cleanup clears
    // them, which is what keeps the key unset for the empty-driver row.
    settings = Settings::open();
}

void TestUtilityNumbers::cleanup()
{
    // setLocale makes its locale the default (see setLocaleBecomesTheDefault), so without this the
    // de_DE rows would format the en_US rows that follow.
    QLocale::setDefault(m_defaultLocale);
    // Cleared before deletion so no stored key is read by the next test's Settings::open().
    settings->clear();
    delete settings;
    settings = nullptr;
}

// Half a cent away from zero, then cut to cents.
void TestUtilityNumbers::calcTax_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("tax");
    // 1.234 × 0.15 = 0.1851; adding half a cent gives 0.1901, which is cut to 0.19.
    QTest::newRow("1.234 at 15%") << 1.234 << 0.15 << 0.19;
    QTest::newRow("zero amount") << 0.0 << 0.15 << 0.0;
    QTest::newRow("zero rate") << 100.0 << 0.0 << 0.0;
    QTest::newRow("negative amount") << -10.0 << 0.15 << -1.5;
    // 0.1 × 0.05 = 0.005, exactly half a cent, which goes up to 0.01. The next row mirrors this to
    // -0.01, since the half cent is added away from zero.
    QTest::newRow("half a cent goes up") << 0.1 << 0.05 << 0.01;
    QTest::newRow("half a cent below zero goes down") << -0.1 << 0.05 << -0.01;
    // 0.049 × 0.1 = 0.0049; with half a cent it is 0.0099, cut to 0.00.
    QTest::newRow("under half a cent is cut") << 0.049 << 0.1 << 0.0;
    // 0.29 * 100 is 28.999... in binary; the half cent keeps it at 29 cents.
    QTest::newRow("cents not exact in binary") << 0.29 << 1.0 << 0.29;
    // In cents this is 2,147,483,647, the largest 32-bit signed integer; the rows below go past
    // it.
    QTest::newRow("largest amount in range") << 21474836.47 << 1.0 << 21474836.47;
    // Cents are held in 64 bits: a large amount never wraps into a credit.
    QTest::newRow("25,000,000.00 at 100%") << 25000000.0 << 1.0 << 25000000.0;
    QTest::newRow("-25,000,000.00 at 100%") << -25000000.0 << 1.0 << -25000000.0;
    // 30,000,000.01 × 0.14 = 4,200,000.0014, which is cut to 4,200,000.00.
    QTest::newRow("30,000,000.01 at 14%") << 30000000.01 << 0.14 << 4200000.0;
}

void TestUtilityNumbers::calcTax()
{
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(double, tax);
    Utility u;
    QCOMPARE(u.calcTax(amount, rate), tax);
}

void TestUtilityNumbers::lessTax_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate1");
    QTest::addColumn<double>("rate2");
    QTest::addColumn<double>("net");
    // The tax is taken out of a tax-inclusive amount: 100 / 1.15 = 86.956…, rounded to 86.96.
    QTest::newRow("100 at 15%") << 100.0 << 0.15 << 0.0 << 86.96;
    // The two rates are added before dividing: 100 / 1.20 = 83.333…, giving 83.33.
    QTest::newRow("both rates add up") << 100.0 << 0.15 << 0.05 << 83.33;
    QTest::newRow("second rate alone") << 100.0 << 0.0 << 0.15 << 86.96;
    QTest::newRow("115 at 15% is 100") << 115.0 << 0.15 << 0.0 << 100.0;
    QTest::newRow("refund amount") << -115.0 << 0.15 << 0.0 << -100.0;
    // With both rates at zero only the rounding to cents is left: 12.346 becomes 12.35.
    QTest::newRow("no tax") << 12.346 << 0.0 << 0.0 << 12.35;
    QTest::newRow("zero") << 0.0 << 0.15 << 0.0 << 0.0;
}

void TestUtilityNumbers::lessTax()
{
    QFETCH(double, amount);
    QFETCH(double, rate1);
    QFETCH(double, rate2);
    QFETCH(double, net);
    Utility u;
    QCOMPARE(u.lessTax(amount, rate1, rate2), net);
}

// The amount rounded to cents in place (the half cent's direction set by the mode and the sign), and
// the part below the nearest multiple of the cash unit toward zero.
void TestUtilityNumbers::cashRounding_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("rounded");
    QTest::addColumn<double>("remainder");
    // These are the values the mode setters store, as eachModeSetterOverwritesTheMode checks:
    // quote 1, refund 2, order 3, and 0 when a mode is switched off.
    const int sale = 0, quote = 1, refund = 2, order = 3;
    QTest::newRow("no unit: cents only") << 12.376 << 0 << sale << 12.38 << 0.0;
    // 7.95 is 795 cents, and 795 mod 10 leaves 5, so the remainder is 0.05. The amount itself is
    // not reduced by the remainder.
    QTest::newRow("unit 10 on 7.95") << 7.95 << 10 << sale << 7.95 << 0.05;
    QTest::newRow("unit 10 on 7.90") << 7.90 << 10 << sale << 7.90 << 0.0;
    QTest::newRow("unit 5 on 12.37") << 12.37 << 5 << sale << 12.37 << 0.02;
    // The remainder keeps the amount's sign: -1237 cents leaves -2 against unit 5.
    QTest::newRow("unit 5 on -12.37") << -12.37 << 5 << sale << -12.37 << -0.02;
    // 199 cents mod 25 leaves 24, so 0.24.
    QTest::newRow("unit 25 on 1.99") << 1.99 << 25 << sale << 1.99 << 0.24;
    QTest::newRow("less than one unit") << 0.03 << 5 << sale << 0.03 << 0.03;
    QTest::newRow("less than one unit, negative") << -0.03 << 5 << sale << -0.03 << -0.03;
    QTest::newRow("10.006 in sale mode") << 10.006 << 0 << sale << 10.01 << 0.0;
    // In refund mode the fraction of a cent is dropped: 1000.6 cents becomes 1000, where the other
    // three modes give 1001.
    QTest::newRow("10.006 in refund mode") << 10.006 << 0 << refund << 10.00 << 0.0;
    QTest::newRow("10.006 in quote mode") << 10.006 << 0 << quote << 10.01 << 0.0;
    QTest::newRow("10.006 in order mode") << 10.006 << 0 << order << 10.01 << 0.0;
    QTest::newRow("-10.006 in sale mode") << -10.006 << 0 << sale << -10.01 << 0.0;
    // Refund mode first cuts 795.6 cents to 795, then 795 mod 10 leaves 5.
    QTest::newRow("refund mode with a unit") << 7.956 << 10 << refund << 7.95 << 0.05;
    // Whole cents stay whole in every mode; a refund of 10.00 does not lose a cent.
    QTest::newRow("whole cents in refund mode") << 10.00 << 0 << refund << 10.00 << 0.0;
    QTest::newRow("whole amount in refund mode") << 200.0 << 0 << refund << 200.0 << 0.0;
    QTest::newRow("whole cents in refund mode with a unit") << 12.37 << 5 << refund << 12.37 << 0.02;
    // Beyond 21,474,836.47 the cents still fit: nothing wraps into a credit.
    QTest::newRow("25,000,000.00") << 25000000.00 << 0 << sale << 25000000.00 << 0.0;
    // 2,500,000,003 cents is beyond 32 bits; mod 5 it leaves 3, so the remainder is 0.03.
    QTest::newRow("25,000,000.03 with unit 5") << 25000000.03 << 5 << sale << 25000000.03 << 0.03;
    QTest::newRow("-25,000,000.03 with unit 5") << -25000000.03 << 5 << sale << -25000000.03 << -0.03;
}

void TestUtilityNumbers::cashRounding()
{
    QFETCH(double, amount);
    QFETCH(int, unit);
    QFETCH(int, mode);
    QFETCH(double, rounded);
    QFETCH(double, remainder);
    Utility u;
    u.rounding = unit;
    u.mode = mode;
    // getRounding returns the remainder and writes the cents-rounded amount back through the
    // pointer, so the amount is checked after the call.
    QCOMPARE(u.getRounding(&amount), remainder);
    QCOMPARE(amount, rounded);
}

// An empty driver leaves the setting unset (its default is the MySQL driver).
void TestUtilityNumbers::escapeSQL_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString twoLines = QStringLiteral("Line one\nLine two");
    const QString path = QStringLiteral("C:\\till\\logo");
    QTest::newRow("apostrophes doubled") << "QPSQL7" << false << "O'Brien's" << "O''Brien''s";
    QTest::newRow("apostrophes doubled, upper") << "QPSQL7" << true << "O'Brien's" << "O''BRIEN''S";
    QTest::newRow("outer blanks kept") << "QPSQL7" << false << "  Fish  " << "  Fish  ";
    QTest::newRow("two lines, QMYSQL3") << "QMYSQL3" << false << twoLines << twoLines;
    QTest::newRow("two lines, QPSQL7") << "QPSQL7" << false << twoLines << twoLines;
    QTest::newRow("two lines, QSQLITE") << "QSQLITE" << false << twoLines << "Line one\\nLine two";
    QTest::newRow("two lines, QSQLITE3") << "QSQLITE3" << false << twoLines << "Line one\\nLine two";
    QTest::newRow("backslash, QMYSQL3") << "QMYSQL3" << false << path << "C:\\\\till\\\\logo";
    QTest::newRow("backslash, QMYSQL") << "QMYSQL" << false << path << "C:\\\\till\\\\logo";
    // With no driver written, this row shows the default driver doubling backslashes as the MySQL
    // rows do.
    QTest::newRow("backslash, default driver") << "" << false << path << "C:\\\\till\\\\logo";
    QTest::newRow("backslash, QPSQL7") << "QPSQL7" << false << path << path;
    QTest::newRow("backslash, QSQLITE3") << "QSQLITE3" << false << path << path;
    // The upper-case flag is applied to the letters of the text. In the SQLite row below, the
    // backslash-n made from the newline stays lower case, so the newline is escaped after the text
    // is upper-cased.
    QTest::newRow("everything, QMYSQL3, upper")
        << "QMYSQL3" << true << "it's a\\b\nc" << "IT''S A\\\\B\nC";
    QTest::newRow("everything, QSQLITE3, upper")
        << "QSQLITE3" << true << "it's a\\b\nc" << "IT''S A\\B\\nC";
}

void TestUtilityNumbers::escapeSQL()
{
    QFETCH(QString, driver);
    QFETCH(bool, upper);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // An empty driver column means the key is left unset, not set to an empty string.
    if (!driver.isEmpty())
        Settings::write(QStringLiteral("/Global/DBDriver"), driver);
    Utility u;
    QCOMPARE(u.escapeSQL(text, upper), expected);
}

// Escaped text pasted between apostrophes reads back as the text itself on the backend the driver
// setting names. On SQLite a newline is written as backslash-n, which SQLite keeps as those two
// characters.
void TestUtilityNumbers::escapeSQLRoundTrip()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    // The escaping follows this setting, not the open connection, so the setting is pointed at the
    // connection's own driver.
    Settings::write(QStringLiteral("/Global/DBDriver"), t.params().driver);
    Utility u;
    const QString text = QStringLiteral("O'Brien's \\ path\\nested\nsecond line");
    QSqlQuery q(t.db());
    // The escaped text is pasted into the statement rather than bound, so only escapeSQL keeps the
    // apostrophes from ending the literal.
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO Actions (Action) VALUES ('%1')").arg(u.escapeSQL(text, false))),
             qPrintable(q.lastError().text()));
    QVERIFY2(q.exec(QStringLiteral("SELECT Action FROM Actions")) && q.next(), qPrintable(q.lastError().text()));
    // On SQLite the text does not read back unchanged: the real newline and the literal
    // backslash-n in "path\nested" both come back as a backslash and an n.
    if (backend == Backend::Sqlite)
        QCOMPARE(q.value(0).toString(), QStringLiteral("O'Brien's \\ path\\nested\\nsecond line"));
    else
        QCOMPARE(q.value(0).toString(), text);
}

void TestUtilityNumbers::escapeXML_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Unlike escapeSQL, the outer blanks are trimmed here.
    QTest::newRow("outer blanks, ampersand, angle brackets")
        << false << "  Fish & <Chips>  " << "Fish &amp; &lt;Chips&gt;";
    QTest::newRow("quotes") << false << "O'Brien's \"special\"" << "O&apos;Brien&apos;s &quot;special&quot;";
    QTest::newRow("tab between words") << false << "Fish\tChips" << "Fish Chips";
    // A run of tabs, spaces and carriage returns becomes one space.
    QTest::newRow("inner runs of blanks") << false << "Fish  \t \r Chips" << "Fish Chips";
    QTest::newRow("newline") << false << "Line one\nLine two" << "Line one\\nLine two";
    // The newline becomes backslash-n before blanks are simplified, so the space before it is no
    // longer trailing and is kept.
    QTest::newRow("trailing newline survives") << false << "Total \n" << "Total \\n";
    // Existing entities are not recognised; their ampersands are escaped like any other.
    QTest::newRow("entity escaped again") << false << "&amp; &lt;" << "&amp;amp; &amp;lt;";
    // Letters are upper-cased before escaping, so the entity names stay in lower case.
    QTest::newRow("upper before escaping") << true << "fish & <chips>" << "FISH &amp; &lt;CHIPS&gt;";
    // Text of blanks alone simplifies to an empty string.
    QTest::newRow("only blanks") << false << " \t " << "";
    // Characters XML does not allow become the replacement mark, one for one; the ones that are white
    // space are simplified like any other.
    const QString mark(QChar::ReplacementCharacter);
    QTest::newRow("group separator") << false << QStringLiteral("01") + QChar(0x1d) + QStringLiteral("10")
                                     << QStringLiteral("01") + mark + QStringLiteral("10");
    QTest::newRow("NUL and escape, upper-cased")
        << true << QStringLiteral("a") + QChar(0) + QChar(0x1b) + QStringLiteral("b")
        << QStringLiteral("A") + mark + mark + QStringLiteral("B");
    QTest::newRow("vertical tab and form feed are white space")
        << false << QStringLiteral("a") + QChar(0x0b) + QChar(0x0c) + QStringLiteral("b") << "a b";
    QTest::newRow("U+FFFE and U+FFFF") << false << QString(QChar(0xfffe)) + QChar(0xffff) << mark + mark;
    // A surrogate without its partner, high or low, becomes one mark.
    QTest::newRow("lone surrogates") << false << QString(QChar(0xdc00)) + QStringLiteral("x") + QChar(0xd800)
                                     << mark + QStringLiteral("x") + mark;
    // A valid surrogate pair is a single character outside the Basic Multilingual Plane and passes
    // through unchanged.
    QTest::newRow("surrogate pair kept") << false << QString::fromUcs4(U"caf\U0001F370")
                                         << QString::fromUcs4(U"caf\U0001F370");
    // The first high surrogate is followed by another high surrogate, not a low one, so only it is
    // replaced and the pair after it is kept.
    QTest::newRow("high surrogate before a pair") << false << QString(QChar(0xd800)) + QString::fromUcs4(U"\U0001F370")
                                                  << mark + QString::fromUcs4(U"\U0001F370");
}

void TestUtilityNumbers::escapeXML()
{
    QFETCH(bool, upper);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Utility u;
    QCOMPARE(u.escapeXML(text, upper), expected);
}

void TestUtilityNumbers::numStr_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // The number locale writes no group marks: a figure reads back in any field as it was written.
    QTest::newRow("en_US no group marks") << "en_US" << 123456789.12 << 2 << "123456789.12";
    QTest::newRow("de_DE no group marks") << "de_DE" << 123456789.12 << 2 << "123456789,12";
    QTest::newRow("en_US negative, padded") << "en_US" << -1234.5 << 2 << "-1234.50";
    QTest::newRow("de_DE three decimals") << "de_DE" << 3.14159 << 3 << "3,142";
    QTest::newRow("en_US whole number") << "en_US" << 7.0 << 2 << "7.00";
    QTest::newRow("de_DE no decimals") << "de_DE" << 1234.4 << 0 << "1234";
    // A language name alone is expected to give the same separators as the full locale name.
    QTest::newRow("English, a language name") << "English" << 1234.5 << 2 << "1234.50";
    QTest::newRow("German, a language name") << "German" << 1234.5 << 2 << "1234,50";
}

void TestUtilityNumbers::numStr()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    Utility u;
    u.setLocale(locale);
    QCOMPARE(u.numStr(value, decimals), expected);
}

void TestUtilityNumbers::strNum_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("en_US plain") << "en_US" << "12.5" << 12.5 << true;
    // strNum accepts group separators even though numStr never writes them.
    QTest::newRow("en_US grouped") << "en_US" << "1,234.50" << 1234.5 << true;
    QTest::newRow("en_US negative") << "en_US" << "-0.75" << -0.75 << true;
    QTest::newRow("de_DE plain") << "de_DE" << "12,5" << 12.5 << true;
    QTest::newRow("de_DE grouped") << "de_DE" << "1.234,50" << 1234.5 << true;
    QTest::newRow("en_US letters") << "en_US" << "abc" << 0.0 << false;
    // A number followed by letters fails as a whole and gives 0, not 12.
    QTest::newRow("en_US number then letters") << "en_US" << "12abc" << 0.0 << false;
    QTest::newRow("en_US empty") << "en_US" << "" << 0.0 << false;
    // A second decimal comma makes the whole text invalid.
    QTest::newRow("de_DE two decimal commas") << "de_DE" << "1,2,3" << 0.0 << false;
}

void TestUtilityNumbers::strNum()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(bool, ok);
    Utility u;
    u.setLocale(locale);
    // The flag starts as the opposite of the expected value, so the comparison can only pass if
    // strNum wrote it.
    bool converted = !ok;
    QCOMPARE(u.strNum(text, &converted), expected);
    QCOMPARE(converted, ok);
    // The flag is optional.
    QCOMPARE(u.strNum(text), expected);
}

void TestUtilityNumbers::setLocaleBecomesTheDefault()
{
    Utility u;
    u.setLocale(QStringLiteral("de_DE"));
    QCOMPARE(u.locale.name(), QStringLiteral("de_DE"));
    // setLocale changes the process-wide default locale too, which is why cleanup restores it.
    QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
}

// Markups are written as plain numbers whatever the locale: the set-up screens read them back.
void TestUtilityNumbers::markupTextsAreNotLocalised()
{
    Utility u;
    u.setLocale(QStringLiteral("de_DE"));
    u.markup[0] = 25.0;
    u.markup[1] = 12.5;
    // Under de_DE the markups are still written with a point, and 100/3 comes out as 33.3333.
    u.markup[2] = 100.0 / 3;
    QCOMPARE(u.getMarkupValue(0), QStringLiteral("25"));
    QCOMPARE(u.getMarkupValue(1), QStringLiteral("12.5"));
    QCOMPARE(u.getMarkupValue(2), QStringLiteral("33.3333"));
}

void TestUtilityNumbers::eachModeSetterOverwritesTheMode()
{
    Utility u;
    u.setQuoteMode(true);
    QCOMPARE(u.mode, 1);
    // Any setter called with false sets the mode to 0, whichever mode was on.
    u.setRefundMode(false); // switching another mode off still ends the quote
    QCOMPARE(u.mode, 0);
    u.setRefundMode(true);
    QCOMPARE(u.mode, 2);
    u.setOrderMode(true);
    QCOMPARE(u.mode, 3);
    u.setQuoteMode(false);
    QCOMPARE(u.mode, 0);
}

void TestUtilityNumbers::waiterFallsBackToTheUser()
{
    Utility u;
    // Before any user is set the waiter is "noone", the same name the action log records.
    QCOMPARE(u.getWaiter(), QStringLiteral("noone")); // nobody logged in yet
    u.user = QStringLiteral("carla");
    QCOMPARE(u.getWaiter(), QStringLiteral("carla"));
    u.setWaiter(QStringLiteral("Ben"));
    QCOMPARE(u.getWaiter(), QStringLiteral("Ben"));
    // An empty waiter means none is set, so getWaiter falls back to the user again.
    u.setWaiter(QString());
    QCOMPARE(u.getWaiter(), QStringLiteral("carla"));
}

KELVARIN_TEST_MAIN(TestUtilityNumbers)
#include "tst_utilitynumbers.moc"
