#include "TestMain.h"

#include "core/Money.h"
#include "core/TypedNumber.h"
#include "core/TypedNumberValidator.h"

#include <QLineEdit>

#include <limits>

// The one reading of a typed number, by the program's number locale with the system's beside it, and
// the number locale chosen from the language setting. The system is the one the program sees at its
// start: the test is registered once for a German and once for an English system.
class TestTypedNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void read_data();
    void read();
    void writtenFiguresReadBack_data();
    void writtenFiguresReadBack();
    void localeForLanguage_data();
    void localeForLanguage();
    void validatorLetsAnythingBeTyped();
    void fieldLimits_data();
    void fieldLimits();
    void moneyPastWhatItHolds_data();
    void moneyPastWhatItHolds();
};

namespace {

// Whether a row for the system `system` belongs to this run: "de" a de_DE system, "en" an en_US one,
// a full name ("de_CH", "C") that system, empty any. The test runs once on each system, as LC_ALL names
// it.
bool thisSystem(const char* system)
{
    const QString name = QLocale::system().language() == QLocale::C ? QStringLiteral("C") : QLocale::system().name();
    const QString row = QLatin1String(system);
    return row.isEmpty() || name == row || (row == QLatin1String("de") && name == QLatin1String("de_DE")) ||
           (row == QLatin1String("en") && name == QLatin1String("en_US"));
}

using Kind = TypedNumber::Kind;

} // namespace

Q_DECLARE_METATYPE(TypedNumber::Kind)

void TestTypedNumber::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestTypedNumber::read_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("system");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("allowSign");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("said"); // in the message, each part of it separated by "|"

    const auto row = [](const QByteArray& name, const char* program, const char* system, Kind kind,
                        const char* typed, bool ok, double value, const char* said = "", bool allowSign = false) {
        if (!thisSystem(system))
            return;
        QTest::newRow(name.constData()) << QString::fromLatin1(program) << QString::fromLatin1(system) << kind << allowSign
                            << QString::fromUtf8(typed) << ok << value << QString::fromUtf8(said);
    };
    // English program on a German system: the comma can be nothing but a decimal mark unless three
    // digits follow it, and then the two ways of writing say different things.
    row("en/de comma decimal", "en_US", "de", Kind::Quantity, "2,5", true, 2.5);
    row("en/de comma cents", "en_US", "de", Kind::Money, "10,50", true, 10.5);
    row("en/de point decimal", "en_US", "de", Kind::Money, "10.50", true, 10.5);
    row("en/de comma and three digits", "en_US", "de", Kind::Quantity, "1,000", false, 0,
        "Qty|could be 1000 or 1. Type 1000 or 1.");
    // The same holds for either mark: the point is the program's decimal mark but the system's group
    // mark, and the figure it suggests is not asked about again.
    row("en/de point and three digits", "en_US", "de", Kind::Quantity, "1.000", false, 0,
        "Qty|could be 1000 or 1. Type 1000 or 1.");
    row("en/de percent, point and three digits", "en_US", "de", Kind::Percent, "1.000", false, 0,
        "Less|could be 1000 or 1. Type");
    row("en/de three decimals", "en_US", "de", Kind::Quantity, "2.125", false, 0, "Qty|2125 or 2.1250.");
    row("en/de three decimals and a zero", "en_US", "de", Kind::Quantity, "2.1250", true, 2.125);
    row("en/de negative, point and three digits", "en_US", "de", Kind::Money, "-1.000", false, 0,
        "Cash|-1000 or -1.", true);
    row("en/de German grouping", "en_US", "de", Kind::Quantity, "1.000,50", false, 0, "Qty|2.5");
    row("en/de exponent", "en_US", "de", Kind::Quantity, "2,50e1", false, 0, "Qty|2,50e1");
    row("en/de sign not taken", "en_US", "de", Kind::Quantity, "-1", false, 0, "Qty|sign");
    row("en/de sign taken", "en_US", "de", Kind::Money, "-2,5", true, -2.5, "", true);
    row("en/de no first group", "en_US", "de", Kind::Rate, "0,155", true, 0.155);
    row("en/de more decimals than money keeps", "en_US", "de", Kind::Money, "0,155", false, 0, "Cash|2");
    row("en/de fourth decimal", "en_US", "de", Kind::Quantity, "2.1235", false, 0, "Qty|3");
    row("en/de letters", "en_US", "de", Kind::Percent, "ten", false, 0, "Less|12.5");
    row("en/de mark alone", "en_US", "de", Kind::Money, ",", false, 0, "Cash");
    row("en/de empty", "en_US", "de", Kind::Money, "  ", true, 0);
    row("en/de trailing mark", "en_US", "de", Kind::Quantity, "2.", true, 2);
    row("en/de leading mark", "en_US", "de", Kind::Quantity, ".5", true, 0.5);
    // English on an English system: a comma and three digits is a group.
    row("en/en grouped", "en_US", "en", Kind::Quantity, "1,000", true, 1000);
    row("en/en grouped with cents", "en_US", "en", Kind::Money, "1,234,567.5", true, 1234567.5);
    row("en/en broken groups", "en_US", "en", Kind::Money, "1,00.5", false, 0, "Cash");
    row("en/en first group with 0", "en_US", "en", Kind::Money, "0,155,000", false, 0, "Cash");
    row("en/en comma decimal", "en_US", "en", Kind::Money, "10,50", true, 10.5);
    // German on a German system: the point is a group mark before three digits, a decimal otherwise.
    row("de/de comma", "de_DE", "de", Kind::Quantity, "2,5", true, 2.5);
    row("de/de point decimal", "de_DE", "de", Kind::Money, "2.5", true, 2.5);
    row("de/de point group", "de_DE", "de", Kind::Quantity, "1.000", true, 1000);
    row("de/de grouped with cents", "de_DE", "de", Kind::Money, "1.000,50", true, 1000.5);
    row("de/de rate with a point", "de_DE", "de", Kind::Rate, "0.155", true, 0.155);
    row("de/de exponent", "de_DE", "de", Kind::Percent, "2,50E1", false, 0, "Less|12,5");
    row("de/de two decimal marks", "de_DE", "de", Kind::Money, "1,000,50", false, 0, "Cash");
    // German program on an English system: the point and three digits is asked about.
    row("de/en point and three digits", "de_DE", "en", Kind::Quantity, "1.000", false, 0,
        "Qty|could be 1000 or 1. Type");
    row("de/en comma and three digits", "de_DE", "en", Kind::Quantity, "1,000", false, 0,
        "Qty|could be 1000 or 1. Type");
    // A locale whose group mark is neither point nor comma: a typed blank is its group mark, and a
    // point before three digits is asked about.
    row("fr blank group", "fr_FR", "", Kind::Money, "1 000,5", true, 1000.5);
    row("fr point decimal", "fr_FR", "", Kind::Money, "2.5", true, 2.5);
    row("fr point and three digits", "fr_FR", "", Kind::Quantity, "1.000", false, 0,
        "Qty|could be 1000 or 1. Type 1000 or 1.");
    // en_IN groups by two above the last three, as Qt writes it there: 1,50,000.00.
    row("en_IN as written", "en_IN", "", Kind::Money, "1,50,000.00", true, 150000);
    row("en_IN typed", "en_IN", "", Kind::Money, "1,23,456.50", true, 123456.5);
    row("en_IN crore", "en_IN", "", Kind::Money, "1,00,00,000", true, 10000000);
    row("en_IN broken groups", "en_IN", "", Kind::Money, "1,5,000.00", false, 0, "Cash");
    row("en_IN negative", "en_IN", "", Kind::Money, "-1,50,000.00", true, -150000, "", true);
    // English on a Swiss system (a point, and ’ for groups): to the person a comma is a decimal mark
    // before one or two digits and a thousands mark before three, so a single one before three is asked
    // about; the point is the decimal mark of both.
    for (const char* swiss : {"de_CH", "it_CH"}) {
        const auto own = [swiss](const char* name) { return QByteArray(swiss) + ' ' + name; };
        row(own("comma decimal"), "en_US", swiss, Kind::Quantity, "2,5", true, 2.5);
        row(own("comma cents"), "en_US", swiss, Kind::Money, "10,50", true, 10.5);
        row(own("comma and three digits"), "en_US", swiss, Kind::Quantity, "1,000", false, 0,
            "Qty|could be 1000 or 1. Type 1000 or 1.");
        row(own("comma and 125"), "en_US", swiss, Kind::Quantity, "2,125", false, 0,
            "Qty|could be 2125 or 2.125. Type 2125 or 2.125.");
        row(own("comma and three digits in money"), "en_US", swiss, Kind::Money, "1,000", false, 0,
            "Cash|could be 1000 or 1.");
        row(own("comma and three decimals in money"), "en_US", swiss, Kind::Money, "2,125", false, 0,
            "Cash keeps at most 2 decimals|could be 2125. Type 2125");
        row(own("point and three digits"), "en_US", swiss, Kind::Quantity, "1.000", true, 1);
        row(own("point and 125"), "en_US", swiss, Kind::Quantity, "2.125", true, 2.125);
        row(own("grouped with cents"), "en_US", swiss, Kind::Money, "1,000.50", true, 1000.5);
        row(own("own program, own group"), "de_CH", swiss, Kind::Money, "1’000", true, 1000);
    }
    // Where the system groups with the comma a thousand stays a thousand, and the point is a decimal.
    for (const char* grouping : {"en_US", "ja_JP", "en_IN", "C"}) {
        row(QByteArray(grouping) + " comma and three digits", "en_US", grouping, Kind::Quantity, "1,000", true, 1000);
        row(QByteArray(grouping) + " point and three digits", "en_US", grouping, Kind::Quantity, "1.000", true, 1);
    }
    // Nothing past the top the columns hold reaches the program: at the top is taken, past it refused
    // with the top named, a card number and a figure of any length included, with either sign.
    row("money at the top", "en_US", "", Kind::Money, "99999999.99", true, 99999999.99);
    row("money at the top, grouped", "en_US", "en", Kind::Money, "99,999,999.99", true, 99999999.99);
    row("money past the top", "en_US", "", Kind::Money, "100000000.00", false, 0,
        "Cash must not be larger than 99999999.99.");
    row("money a cent past the top", "de_DE", "", Kind::Money, "100000000", false, 0, "Cash|99999999,99");
    row("a card number", "en_US", "", Kind::Money, "4111111111111111", false, 0, "Cash|99999999.99");
    row("a negative card number", "en_US", "", Kind::Money, "-4111111111111111", false, 0, "Cash|99999999.99",
        true);
    row("forty digits", "en_US", "", Kind::Money, "1234567890123456789012345678901234567890", false, 0,
        "Cash|99999999.99");
    row("leading zeros", "en_US", "", Kind::Money, "0000000000000000000012.50", true, 12.5);
    row("quantity at the top", "en_US", "", Kind::Quantity, "9999999.999", true, 9999999.999);
    row("quantity past the top", "en_US", "", Kind::Quantity, "10000000", false, 0,
        "Qty must not be larger than 9999999.999.");
    row("rate past the top", "en_US", "", Kind::Rate, "1000000", false, 0, "Tax1|999999.9999");
    row("percent past the top", "en_US", "", Kind::Percent, "100000000", false, 0, "Less|99999999.990");
}

void TestTypedNumber::read()
{
    QFETCH(QString, program);
    QFETCH(Kind, kind);
    QFETCH(bool, allowSign);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(QString, said);
    QLocale::setDefault(QLocale(program));
    const QString field = kind == Kind::Quantity ? QStringLiteral("Qty")
                          : kind == Kind::Money  ? QStringLiteral("Cash")
                          : kind == Kind::Percent ? QStringLiteral("Less")
                                                  : QStringLiteral("Tax1");
    const TypedNumber::Reading r = TypedNumber::read(typed, kind, field, allowSign);
    QVERIFY2(r.ok == ok, qPrintable(r.message));
    QCOMPARE(r.value, value);
    QCOMPARE(r.message.isEmpty(), ok);
    if (!said.isEmpty())
        for (const QString& part : said.split(QLatin1Char('|')))
            QVERIFY2(r.message.contains(part), qPrintable(r.message));
}

void TestTypedNumber::writtenFiguresReadBack_data()
{
    QTest::addColumn<QString>("program");
    for (const char* program : {"en_US", "de_DE", "fr_FR", "de_CH", "it_IT", "en_IN", "sv_SE"})
        QTest::newRow(program) << QString::fromLatin1(program);
}

// Whatever the program writes into a field reads back as that figure, with no group mark and no
// exponent, a thousand and more and negative figures included; a credit the program writes into a
// money field that takes no sign reads back there too. The figures the program shows elsewhere, grouped as
// the locale groups, read as themselves when a person types them.
void TestTypedNumber::writtenFiguresReadBack()
{
    QFETCH(QString, program);
    QLocale::setDefault(QLocale(program));
    const QLocale own(program);
    const bool marksAgree = QLocale::system().decimalPoint() == own.decimalPoint();
    for (const Kind kind : {Kind::Quantity, Kind::Money, Kind::Percent, Kind::Rate}) {
        const int decimals = TypedNumber::decimalsOf(kind);
        for (const double v : {0.0, 0.5, 1.0, 2.125, 1000.0, 1234.5, 150000.0, 1234567.125, 99999999.99, -1000.25,
                               -1234.5, -12.5}) {
            const QString text = TypedNumber::write(v, kind);
            // Past the kind's top a figure is refused as typed, and reads back as nothing.
            if (qAbs(v) > TypedNumber::topOf(kind)) {
                QVERIFY2(!TypedNumber::read(text, kind, QStringLiteral("F"), true).ok, qPrintable(text));
                continue;
            }
            if (marksAgree)
                QCOMPARE(text, own.toString(v, 'f', decimals).remove(own.groupSeparator()));
            QVERIFY2(!text.contains(QLatin1Char('e'), Qt::CaseInsensitive), qPrintable(text));
            QVERIFY2(!text.contains(own.groupSeparator()), qPrintable(text));
            const TypedNumber::Reading r = TypedNumber::read(text, kind, QStringLiteral("F"), true);
            QVERIFY2(r.ok, qPrintable(text + QLatin1Char(' ') + r.message));
            QCOMPARE(TypedNumber::write(r.value, kind), text);
            QCOMPARE(r.value, Money::round(v, decimals));
            // A credit: the program writes negative money into a tender field, which takes no sign as
            // typed.
            if (v < 0 && kind == Kind::Money) {
                const TypedNumberValidator noSign(kind, QStringLiteral("F"), nullptr);
                const TypedNumber::Reading credit = noSign.read(text);
                QVERIFY2(credit.ok && credit.value == r.value, qPrintable(text + QLatin1Char(' ') + credit.message));
            }
            // As the locale shows it, grouped: where the system writes the other decimal mark a single
            // mark before three digits is asked about instead.
            const QString shown = own.toString(v, 'f', decimals);
            const TypedNumber::Reading typed = TypedNumber::read(shown, kind, QStringLiteral("F"), true);
            if (marksAgree || typed.message.isEmpty() || !typed.message.contains(QLatin1String("could be")))
                QVERIFY2(typed.ok && typed.value == r.value, qPrintable(shown + QLatin1Char(' ') + typed.message));
        }
    }
    // Nothing is written as a negative nothing.
    QCOMPARE(TypedNumber::write(-0.001, Kind::Money), TypedNumber::write(0, Kind::Money));
}

void TestTypedNumber::localeForLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    const auto row = [](const char* system, const char* name, const char* language, const char* locale) {
        if (thisSystem(system))
            QTest::newRow(name) << QString::fromUtf8(language) << QString::fromLatin1(locale);
    };
    row("de", "English on a German system", "English", "en_US");
    row("de", "German on a German system", "German", "de_DE");
    row("de", "no language", "", "de_DE");
    row("de", "no language Qt knows", "Klingon-ish", "de_DE");
    row("en", "English on an English system", "English", "en_US");
    row("en", "German on an English system", "German", "de_DE");
    row("en", "German by its own name", "Deutsch", "de_DE");
    row("", "a locale name", "it_IT", "it_IT");
}

void TestTypedNumber::localeForLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    const QLocale l = TypedNumber::localeFor(language);
    QCOMPARE(l.name(), locale);
}

// Nothing typed is dropped: a letter stays in the field to be refused with the reason, and only text
// that reads is acceptable.
void TestTypedNumber::validatorLetsAnythingBeTyped()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QLineEdit edit;
    TypedNumberValidator::attach(&edit, Kind::Quantity, QStringLiteral("Qty"));
    QTest::keyClicks(&edit, QStringLiteral("2,50e1"));
    QCOMPARE(edit.text(), QStringLiteral("2,50e1"));
    QVERIFY(!edit.hasAcceptableInput());
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("2,5"));
    QVERIFY(edit.hasAcceptableInput());
}

void TestTypedNumber::fieldLimits_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("top");   // the field's own; below 0 none
    QTest::addColumn<bool>("limited"); // the field has a lowest figure
    QTest::addColumn<double>("lowest");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("said");

    const auto row = [](const char* name, Kind kind, double top, bool limited, double lowest, const char* typed,
                        bool ok, double value, const char* said = "") {
        QTest::newRow(name) << kind << top << limited << lowest << QString::fromUtf8(typed) << ok << value
                            << QString::fromUtf8(said);
    };
    // A tender on a bill that is owed takes no sign, however the figure is written.
    const std::pair<const char*, const char*> minuses[] = {
        {"-5", "-5"}, {"-5.00", "-5.00"}, {"a minus sign", "\u22125.00"}, {"-0.01", "-0.01"}};
    for (const auto& [name, minus] : minuses) {
        row((QByteArray("lowest 0: ") + name).constData(), Kind::Money, -1, true, 0, minus, false, 0,
            "Cash takes no sign");
    }
    row("lowest 0: a figure", Kind::Money, -1, true, 0, "5", true, 5);
    // Paying out a credit of 20.00: down to it, -5 and -5.00 alike, and not a cent further.
    row("lowest -20: -5", Kind::Money, -1, true, -20, "-5", true, -5);
    row("lowest -20: -5.00", Kind::Money, -1, true, -20, "-5.00", true, -5);
    row("lowest -20: the credit", Kind::Money, -1, true, -20, "-20", true, -20);
    row("lowest -20: a cent past it", Kind::Money, -1, true, -20, "-20.01", false, 0,
        "Cash must not be smaller than -20.00.");
    // Without a lowest a figure the program writes reads back; a person's shorter one does not.
    row("no lowest: as written", Kind::Money, -1, false, 0, "-20.00", true, -20);
    row("no lowest: as typed", Kind::Money, -1, false, 0, "-20", false, 0, "Cash takes no sign");
    // A field with a top of its own names that one, also past what the column holds.
    row("top: at it", Kind::Quantity, 999999, false, 0, "999999", true, 999999);
    row("top: past it", Kind::Quantity, 999999, false, 0, "1000000", false, 0, "Qty must not be larger than 999999.");
    row("top: past the column too", Kind::Quantity, 999999, false, 0, "100000000", false, 0,
        "Qty must not be larger than 999999.");
}

// A field's own limits: the lowest figure a tender takes, which the window sets from the page, and a
// top of its own, each refused with a message that names it.
void TestTypedNumber::fieldLimits()
{
    QFETCH(Kind, kind);
    QFETCH(double, top);
    QFETCH(bool, limited);
    QFETCH(double, lowest);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(QString, said);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    TypedNumberValidator check(kind, kind == Kind::Quantity ? QStringLiteral("Qty") : QStringLiteral("Cash"), nullptr);
    if (top >= 0)
        check.setTop(top);
    if (limited)
        check.setLowest(lowest);
    const TypedNumber::Reading r = check.check(typed);
    QVERIFY2(r.ok == ok, qPrintable(typed + QLatin1Char(' ') + r.message));
    QCOMPARE(r.value, value);
    QVERIFY2(r.message.contains(said), qPrintable(r.message));
    int pos = 0;
    QCOMPARE(check.validate(typed, pos) == QValidator::Acceptable, ok);
}

void TestTypedNumber::moneyPastWhatItHolds_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<double>("rounded");
    const qint64 most = std::numeric_limits<qint64>::max();
    QTest::newRow("the columns' top") << 99999999.99 << true << qint64(9999999999) << 99999999.99;
    QTest::newRow("the largest exact") << 9999999999999.99 << true << qint64(999999999999999) << 9999999999999.99;
    QTest::newRow("a card number") << 4111111111111111.0 << false << qint64(411111111111111000) << 4111111111111111.0;
    // Their cents pass 64 bits: the largest of its sign, never a wrapped or vanished figure.
    QTest::newRow("1e17") << 1e17 << false << most << 1e17;
    QTest::newRow("-1e17") << -1e17 << false << -most - 1 << -1e17;
    QTest::newRow("1e40") << 1e40 << false << most << 1e40;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << qint64(0)
                              << std::numeric_limits<double>::infinity();
}

// Money says which figures it cannot hold exactly, and gives no figure of another size or sign for them.
void TestTypedNumber::moneyPastWhatItHolds()
{
    QFETCH(double, value);
    QFETCH(bool, holds);
    QFETCH(qint64, cents);
    QFETCH(double, rounded);
    QCOMPARE(Money::holds(value), holds);
    QCOMPARE(Money::cents(value), cents);
    QCOMPARE(Money::roundHalfAway(value), rounded);
    QCOMPARE(Money::productCents(value, 1.0), cents);
    // What the top refuses in a field, it refuses worked out too.
    QCOMPARE(TypedNumber::overTop(value, Kind::Money, QStringLiteral("F")).isEmpty(), qAbs(value) <= TypedNumber::kTopMoney);
}

KELVARIN_TEST_MAIN(TestTypedNumber)
#include "tst_typednumber.moc"
