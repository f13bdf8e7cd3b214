/*
 * Tests the money, quantity and upper-case limit validators and the documents folder path. Each
 * test slot runs between init, which opens the shared settings and creates a fresh shared Utility,
 * and cleanup, which frees both and restores the default locale, so holdLocale may only be called
 * inside a slot. Each data function feeds rows of locale, typed text and cursor to its test, which
 * calls validate or fixup directly on a validator built with no parent.
 * lineEditsKeepOnlyAcceptedText instead types keys into a QLineEdit. The same text can get
 * opposite answers under en_US and de_DE, because the separators come from whichever locale is
 * held at the time of the call.
 */
#include "TestMain.h"

#include "core/DocPath.h"
#include "core/Limit.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>

// The money and upper-case validators, in a point-decimal and a comma-decimal locale, and the
// documents folder.
class TestValidators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void separators_data();
    void separators();
    void moneyValidate_data();
    void moneyValidate();
    void moneyFollowsTheHeldLocale();
    void moneyFixup_data();
    void moneyFixup();
    void quantityValidate_data();
    void quantityValidate();
    void limitValidate_data();
    void limitValidate();
    void lineEditsKeepOnlyAcceptedText();
    void docPathIsHomeDocuments();

private:
    // Holds the named locale; "-nogroups" after the name writes numbers without group characters.
    static void holdLocale(const QString& name);

    QLocale m_defaultLocale;
};

void TestValidators::initTestCase()
{
    // Taken once before any slot runs, so cleanup can put the process default back after a slot
    // whose held locale changed it.
    m_defaultLocale = QLocale();
}

void TestValidators::init()
{
    // The validators and Utility work through these shared globals, so each slot gets fresh ones
    // and no row sees what an earlier slot left behind.
    settings = Settings::open();
    utils = new Utility;
}

void TestValidators::cleanup()
{
    // Utility is freed before the settings are cleared and deleted, and each global is reset to
    // nullptr so a later slot cannot reach a freed object.
    delete utils;
    utils = nullptr;
    QLocale::setDefault(m_defaultLocale);
    settings->clear();
    delete settings;
    settings = nullptr;
}

void TestValidators::holdLocale(const QString& name)
{
    // For example, "en_US-nogroups" holds en_US through setLocale and then switches on
    // OmitGroupSeparator; a plain "de_DE" is passed unchanged and keeps the default number
    // options.
    const QString noGroups = QStringLiteral("-nogroups");
    utils->setLocale(name.endsWith(noGroups) ? name.chopped(noGroups.size()) : name);
    // The number locale writes no group marks; these checks are also for a locale that writes them.
    utils->locale.setNumberOptions(name.endsWith(noGroups) ? QLocale::OmitGroupSeparator
                                                           : QLocale::DefaultNumberOptions);
}

void TestValidators::separators_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("group");
    QTest::newRow("en_US") << "en_US" << "123,456,789.12" << QChar('.') << QChar(',');
    QTest::newRow("de_DE") << "de_DE" << "123.456.789,12" << QChar(',') << QChar('.');
    // With no group mark, separators() is expected to report a null QChar rather than a comma.
    QTest::newRow("no groups") << "en_US-nogroups" << "123456789.12" << QChar('.') << QChar();
    // The blank a locale writes is a no-break space.
    QTest::newRow("blank groups") << "xh_ZA" << QString::fromUtf8("123\u00a0456\u00a0789.12") << QChar('.')
                                  << QChar(0x00a0);
    // Locales of other forms are read the same way rather than taken for "." and ",".
    QTest::newRow("decimal comma, blank groups") << "fr_FR" << QString::fromUtf8("123\u202f456\u202f789,12")
                                                 << QChar(',') << QChar(0x202f);
}

void TestValidators::separators()
{
    QFETCH(QString, locale);
    QFETCH(QString, written);
    QFETCH(QChar, decimal);
    QFETCH(QChar, group);
    holdLocale(locale);
    // Checks that the amounts Utility writes use the same marks that separators() reports, so text
    // the program prints is text the validator accepts.
    QCOMPARE(utils->numStr(123456789.12, 2), written);
    const MoneyValidator::Separators sep = MoneyValidator::separators();
    QCOMPARE(sep.decimal, decimal);
    QCOMPARE(sep.group, group);
}

// The text after the change and the cursor after the typed character (-1: at the end).
void TestValidators::moneyValidate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("en one decimal") << "en_US" << "12.5" << -1 << true;
    QTest::newRow("en two decimals") << "en_US" << "12.50" << -1 << true;
    QTest::newRow("en third decimal") << "en_US" << "12.505" << -1 << false;
    QTest::newRow("en second point") << "en_US" << "12.5." << -1 << false;
    QTest::newRow("en point twice, far apart") << "en_US" << "1.2.3" << -1 << false;
    QTest::newRow("en letter") << "en_US" << "12a" << -1 << false;
    // A lone minus is refused, so amounts can never start negative in the field.
    QTest::newRow("en minus") << "en_US" << "-" << -1 << false;
    QTest::newRow("en minus before digits") << "en_US" << "-12" << 1 << false;
    QTest::newRow("en grouped") << "en_US" << "1,234.5" << -1 << true;
    // In en_US "12,505" is read as a grouped whole number; the same text under de_DE (the "de
    // third decimal" row) is a comma decimal with one digit too many.
    QTest::newRow("en comma is a group") << "en_US" << "12,505" << -1 << true;
    QTest::newRow("en digit before the point") << "en_US" << "152.25" << 2 << true;
    // Clearing the field must be allowed, otherwise backspacing the last digit would be refused.
    QTest::newRow("en emptied") << "en_US" << "" << 0 << true;
    QTest::newRow("en pasted letters end in a digit") << "en_US" << "ab5" << -1 << false;
    QTest::newRow("en pasted sign ends in a digit") << "en_US" << "5-5" << -1 << false;
    QTest::newRow("de one decimal") << "de_DE" << "12,5" << -1 << true;
    QTest::newRow("de two decimals") << "de_DE" << "12,50" << -1 << true;
    QTest::newRow("de third decimal") << "de_DE" << "12,505" << -1 << false;
    QTest::newRow("de second comma") << "de_DE" << "12,5," << -1 << false;
    QTest::newRow("de grouped") << "de_DE" << "1.234,5" << -1 << true;
    QTest::newRow("de point is a group") << "de_DE" << "12.505" << -1 << true;
    QTest::newRow("de minus") << "de_DE" << "-" << -1 << false;
    // Without group marks the comma is neither a group nor a decimal mark in en_US, so it is
    // refused.
    QTest::newRow("no groups: comma") << "en_US-nogroups" << "1,234" << -1 << false;
    QTest::newRow("no groups: decimals") << "en_US-nogroups" << "1234.56" << -1 << true;
    QTest::newRow("fr decimal comma") << "fr_FR" << "12,5" << -1 << true;
    QTest::newRow("fr point") << "fr_FR" << "12.5" << -1 << false;
}

void TestValidators::moneyValidate()
{
    QFETCH(QString, locale);
    QFETCH(QString, input);
    QFETCH(int, pos);
    QFETCH(bool, accepted);
    holdLocale(locale);
    MoneyValidator validator(nullptr, "money");
    QString text = input;
    // A cursor of -1 stands for the end of the text; for example "12.5" gives a cursor of 4.
    int cursor = pos < 0 ? int(input.size()) : pos;
    QCOMPARE(validator.validate(text, cursor), accepted ? QValidator::Acceptable : QValidator::Invalid);
    // Validation must leave money text exactly as typed, whichever answer it gives.
    QCOMPARE(text, input);
}

// The separators are worked out on every call, so a locale change applies to existing fields.
void TestValidators::moneyFollowsTheHeldLocale()
{
    MoneyValidator validator(nullptr, nullptr);
    QString text = QStringLiteral("12,505");
    int pos = 6;
    holdLocale(QStringLiteral("en_US"));
    QCOMPARE(validator.validate(text, pos), QValidator::Acceptable);
    holdLocale(QStringLiteral("de_DE"));
    // Under de_DE the comma becomes the decimal mark, so the same "12,505" now has three decimals
    // and is refused.
    QCOMPARE(validator.validate(text, pos), QValidator::Invalid);
}

void TestValidators::moneyFixup_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("debug");
    const QString en = QStringLiteral("Decimal .  Thousand ,");
    const QString de = QStringLiteral("Decimal ,  Thousand .");
    QTest::newRow("en one decimal") << "en_US" << "12.5" << "12.50" << en;
    QTest::newRow("en whole number") << "en_US" << "7" << "7" << en;
    // These rows expect fixup to drop the sign: "-12.5" becomes "12.50".
    QTest::newRow("en negative") << "en_US" << "-12.5" << "12.50" << en;
    QTest::newRow("en grouped") << "en_US" << "1,234.5" << "1,234.50" << en;
    QTest::newRow("en grouped whole") << "en_US" << "1,234" << "1,234.00" << en;
    // An ungrouped whole number is left as typed, while the grouped "1,234" gets ".00" added.
    QTest::newRow("en large whole number") << "en_US" << "1234567" << "1234567" << en;
    // An empty field is fixed up to "0".
    QTest::newRow("en empty") << "en_US" << "" << "0" << en;
    QTest::newRow("de one decimal") << "de_DE" << "12,5" << "12,50" << de;
    QTest::newRow("de grouped whole") << "de_DE" << "1.234" << "1.234,00" << de;
    QTest::newRow("de grouped") << "de_DE" << "1.234,5" << "1.234,50" << de;
    QTest::newRow("de plain point") << "de_DE" << "12.5" << "12,50" << de;
    QTest::newRow("no groups") << "en_US-nogroups" << "1234.5" << "1234.50" << "Decimal .  Thousand ";
}

void TestValidators::moneyFixup()
{
    QFETCH(QString, locale);
    QFETCH(QString, input);
    QFETCH(QString, fixed);
    QFETCH(QString, debug);
    holdLocale(locale);
    MoneyValidator validator(nullptr, nullptr);
    // QTest fails the row if this exact debug line, listing the held separators, is not logged
    // during fixup.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(debug));
    QString text = input;
    validator.fixup(text);
    QCOMPARE(text, fixed);
}

// The till's quantity: the keyboard's point is the decimal mark in every locale, as the keypad's is;
// the text after the change and the answer, with the fixed-up text where the answer is Intermediate.
void TestValidators::quantityValidate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<double>("quantity");
    // The states are stored as plain ints so that one int column can hold all three answers.
    const int ok = QValidator::Acceptable, no = QValidator::Invalid, half = QValidator::Intermediate;
    QTest::newRow("de comma") << "de_DE" << "2,5" << "2,5" << ok << "2,5" << 2.5;
    // Under de_DE the typed point is rewritten to the locale's comma, so "2.5" becomes "2,5"
    // inside validate.
    QTest::newRow("de point") << "de_DE" << "2.5" << "2,5" << ok << "2,5" << 2.5;
    // Here "1.000" is one with three decimals, not a thousand, because the point is always the
    // decimal mark for quantities.
    QTest::newRow("de point and three digits") << "de_DE" << "1.000" << "1,000" << ok << "1,000" << 1.0;
    QTest::newRow("de fourth decimal") << "de_DE" << "1.0005" << "1,0005" << no << "" << 0.0;
    QTest::newRow("de point and comma") << "de_DE" << "1.000,5" << "1,000,5" << no << "" << 0.0;
    // A trailing mark is only Intermediate; fixup then drops it, so "2," becomes "2".
    QTest::newRow("de mark last") << "de_DE" << "2." << "2," << half << "2" << 2.0;
    QTest::newRow("de exponent") << "de_DE" << "2,5E1" << "2,5E1" << no << "" << 0.0;
    QTest::newRow("de minus") << "de_DE" << "-1" << "-1" << no << "" << 0.0;
    // Going by the rows, quantities are limited to three decimals and a value of at most 999999,
    // so seven digits are refused.
    QTest::newRow("de too many") << "de_DE" << "1000000" << "1000000" << no << "" << 0.0;
    QTest::newRow("de empty") << "de_DE" << "" << "" << half << "" << 0.0;
    QTest::newRow("fr point") << "fr_FR" << "0.125" << "0,125" << ok << "0,125" << 0.125;
    QTest::newRow("en point") << "en_US" << "2.5" << "2.5" << ok << "2.5" << 2.5;
    // Under en_US the comma stays a group mark, so "1,000" means 1000.
    QTest::newRow("en grouped") << "en_US" << "1,000" << "1,000" << ok << "1,000" << 1000.0;
    QTest::newRow("en second point") << "en_US" << "2.5." << "2.5." << no << "" << 0.0;
}

void TestValidators::quantityValidate()
{
    QFETCH(QString, locale);
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QString, fixed);
    QFETCH(double, quantity);
    holdLocale(locale);
    QuantityValidator validator(nullptr, 3, 999999);
    QString typed = input;
    int cursor = int(input.size());
    QCOMPARE(int(validator.validate(typed, cursor)), state);
    QCOMPARE(typed, text);
    // Only text the validator did not refuse is fixed up and then read back as a number.
    if (state != QValidator::Invalid) {
        validator.fixup(typed);
        QCOMPARE(typed, fixed);
        // strNum reads the fixed text in the held locale; for example, the de_DE text "2,5" must
        // come back as 2.5.
        QCOMPARE(utils->strNum(fixed), quantity); // what the till then reads
    }
}

void TestValidators::limitValidate_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("posAfter");
    QTest::newRow("upper-cased") << 3 << "abc" << 3 << true << "ABC" << 3;
    // Text over the limit is refused, yet validate has already upper-cased it in place.
    QTest::newRow("over the limit") << 3 << "abcd" << 4 << false << "ABCD" << 4;
    // A leading blank is stripped and refused, and the cursor moves back to 0.
    QTest::newRow("blank typed first") << 3 << " " << 1 << false << "" << 0;
    QTest::newRow("blank typed before text") << 3 << " ab" << 1 << false << "" << 0;
    QTest::newRow("blank inside") << 3 << "a b" << 2 << true << "A B" << 2;
    QTest::newRow("blank at the end") << 3 << "ab " << 3 << true << "AB " << 3;
    QTest::newRow("emptied") << 3 << "" << 0 << true << "" << 0;
    // "ß" upper-cases to "SS", two characters, which exceeds a limit of 1; the cursor stays at 1.
    QTest::newRow("upper case counts") << 1 << QString::fromUtf8("\u00df") << 1 << false << "SS" << 1;
}

void TestValidators::limitValidate()
{
    QFETCH(int, limit);
    QFETCH(QString, input);
    QFETCH(int, pos);
    QFETCH(bool, accepted);
    QFETCH(QString, after);
    QFETCH(int, posAfter);
    LimitValidator validator(nullptr, "limit", limit);
    QCOMPARE(validator.limit(), limit);
    QCOMPARE(validator.validate(input, pos), accepted ? QValidator::Acceptable : QValidator::Invalid);
    QCOMPARE(input, after);
    QCOMPARE(pos, posAfter);
}

// Through the line edit's validator protocol: refused keys leave the text as it was.
void TestValidators::lineEditsKeepOnlyAcceptedText()
{
    QLineEdit code;
    // The edit is the validator's parent, so the validator is freed together with the edit.
    code.setValidator(new LimitValidator(&code, "code", 3));
    // The leading blank is refused, "abc" goes in upper-cased, and "d" would be a fourth
    // character, so it is refused.
    QTest::keyClicks(&code, QStringLiteral(" abcd"));
    QCOMPARE(code.text(), QStringLiteral("ABC"));

    holdLocale(QStringLiteral("en_US"));
    QLineEdit amount;
    amount.setValidator(new MoneyValidator(&amount, "amount"));
    // Tracing the keys: "-", "x", the second ".", and the "5" that would be a third decimal are
    // each refused, which leaves "12.34".
    QTest::keyClicks(&amount, QStringLiteral("-1x2.3.45"));
    QCOMPARE(amount.text(), QStringLiteral("12.34"));
    // Five backspaces remove all five characters, and the empty text is accepted.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&amount, Qt::Key_Backspace);
    QCOMPARE(amount.text(), QString());
}

void TestValidators::docPathIsHomeDocuments()
{
    // The test main points HOME at a fresh temporary folder; the documents folder is not made.
    const QByteArray home = qgetenv("HOME");
    QVERIFY(!home.isEmpty());
    // The guard puts HOME back even when a later check fails and leaves the slot early.
    const auto restoreHome = qScopeGuard([&home] { qputenv("HOME", home); });
    QCOMPARE(getDocPath(), QString::fromLocal8Bit(home) + QStringLiteral("/Documents"));
    // getDocPath only builds the path; it does not create the folder.
    QVERIFY(!QDir(getDocPath()).exists());

    qputenv("HOME", "/home/till");
    QCOMPARE(getDocPath(), QStringLiteral("/home/till/Documents"));
    qunsetenv("HOME");
    // With HOME unset the home part is empty, so only "/Documents" remains.
    QCOMPARE(getDocPath(), QStringLiteral("/Documents"));
}

KELVARIN_TEST_MAIN(TestValidators)
#include "tst_validators.moc"
