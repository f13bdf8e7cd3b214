/*
 * Tests construction and loading of the business-services object, Utility, one behaviour per slot.
 * init gives every slot a fresh settings store, a private temporary folder that COM1 and COM2 are
 * mapped onto, and a fixed host-name lookup. cleanup undoes each of these, kills any
 * pseudo-terminal helper and pops any override cursors left behind, so the slots can run in any
 * order. The database slots open a schema, call initClass with or without reporting a missing row,
 * and compare the loaded fields as sorted "name=value" lines. The port slots write the
 * pole-display and cash-drawer keys, load, and compare each port's one-line description from
 * describe with the same format built by expectedPort.
 */
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSerialPort>
#include <QSqlQuery>
#include <QStandardPaths>

#include <memory>

// The business-services object from construction to a loaded station: the touch-button palettes and
// the print-logo default, the business details of the SysInfo row on each database, the ways the load
// fails, and the pole-display and cash-drawer ports it rebuilds. COM1 and COM2 always point into a
// private folder (or at a pseudo-terminal pair), never at the machine's own serial devices.
class TestUtilityLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void palettes_data();
    void palettes();
    void freshObject();
    void printLogoDefault_data();
    void printLogoDefault();

    // Each slot paired with addBackendRows runs once per backend row and fetches that row's value
    // as `backend` before opening its schema.
    void loadsTheBusinessDetails_data() { TestDatabase::addBackendRows(); }
    void loadsTheBusinessDetails();
    void taxInclusiveFollowsTaxMode_data() { TestDatabase::addBackendRows(); }
    void taxInclusiveFollowsTaxMode();
    void missingRow_data() { TestDatabase::addBackendRows(); }
    void missingRow();
    void failingQuery_data() { TestDatabase::addBackendRows(); }
    void failingQuery();
    void waitCursorStacksOnTheCallers();
    void hostAndSettings_data() { TestDatabase::addBackendRows(); }
    void hostAndSettings();
    void newDocPrintReplacesTheEngine();

    void portSetUp_data();
    void portSetUp();
    void speedAndFlowControl_data();
    void speedAndFlowControl();
    void reloadRebuildsThePorts();
    void destructorDeletesEachPortOnce_data();
    void destructorDeletesEachPortOnce();
    void portsOpenOnPseudoTerminals();

private:
    // Where a port name points during the tests: a file in the private folder that does not exist.
    QString device(const QString& port) const { return m_dir->filePath(port.toLower() + QStringLiteral("-absent")); }

    // Made anew in init and reset in cleanup, so the device paths and pseudo-terminal links of one
    // slot never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only portsOpenOnPseudoTerminals sets this. cleanup kills and deletes it, so a check that
    // fails partway through that slot still leaves no helper process running.
    QProcess* m_socat = nullptr;
};

namespace {

// Every slot's host-name lookup returns this unless the slot installs its own, and a load copies
// the result into host.
const QString kHost = QStringLiteral("till-7");
// The whole text of the critical box that a reporting load shows when SysInfo has no row. The
// prompt expectations match it exactly, word for word.
const QString kNoDetails = QStringLiteral("No Resturant details were located in the database");
// The statement the load runs, as it appears at the end of the database-error box. failingQuery
// checks that the box ends with a newline and this text, so any change to the load's column list
// has to be made here too.
const QString kStatement = QStringLiteral(
    "SELECT ALINE1,ALINE2,ALINE3,ALINE4,ALINE5,ALINE6,ALINE7,InvFooter1,InvFooter2,RecFooter,StatementFooter1,"
    "StatementFooter2,StatementFooter3,Tax1,Tax1Name,Tax2,Tax2Name,HandOverFooter,TaxMode,BaseMarkup,Tier1Markup,"
    "Tier2Markup,Rounding,ArrearsInterest,MaxStatementDays FROM SysInfo");

// Writes through the program's own settings store, so the Utility under test reads exactly what
// the slot set. Because cleanup clears the store, nothing set here outlives the slot.
void setting(const char* key, const QVariant& value)
{
    Settings::write(QLatin1String(key), value);
}

using Fields = QMap<QString, QString>;

// The fields the load fills from SysInfo, by name.
Fields fields(const Utility& u)
{
    // Twelve significant digits in %g form: 0.15 prints as "0.15" and not as its binary expansion,
    // and 1.0 prints as "1". This is why the expected maps can write plain decimals.
    const auto n = [](double v) { return QString::number(v, 'g', 12); };
    // QMap keeps its keys sorted, so lines() lists both sides of a comparison in the same order.
    return {
        {QStringLiteral("aline1"), u.aline1},
        {QStringLiteral("aline2"), u.aline2},
        {QStringLiteral("aline3"), u.aline3},
        {QStringLiteral("aline4"), u.aline4},
        {QStringLiteral("aline5"), u.aline5},
        {QStringLiteral("aline6"), u.aline6},
        {QStringLiteral("aline7"), u.aline7},
        {QStringLiteral("invFooter1"), u.invFooter1},
        {QStringLiteral("invFooter2"), u.invFooter2},
        {QStringLiteral("recFooter"), u.recFooter},
        {QStringLiteral("statementFooter1"), u.statementFooter1},
        {QStringLiteral("statementFooter2"), u.statementFooter2},
        {QStringLiteral("statementFooter3"), u.statementFooter3},
        {QStringLiteral("tax1"), n(u.tax1)},
        {QStringLiteral("tax1Name"), u.tax1Name},
        {QStringLiteral("tax2"), n(u.tax2)},
        {QStringLiteral("tax2Name"), u.tax2Name},
        {QStringLiteral("handOverFooter"), u.handOverFooter},
        {QStringLiteral("taxInclusive"), QString::number(u.taxInclusive)},
        {QStringLiteral("markup0"), n(u.markup[0])},
        {QStringLiteral("markup1"), n(u.markup[1])},
        {QStringLiteral("markup2"), n(u.markup[2])},
        {QStringLiteral("rounding"), QString::number(u.rounding)},
        {QStringLiteral("arrearsInterest"), n(u.arrearsInterest)},
        {QStringLiteral("maxStatementDays"), QString::number(u.maxStatementDays)},
    };
}

// A load without a row: empty texts, zeros, prices that include tax.
Fields emptyFields()
{
    // Holds the same 25 keys that fields() produces, so a comparison fails on a value and never on
    // a key missing from one side.
    Fields f;
    // The sixteen text fields expected as empty strings.
    for (const char* name : {"aline1", "aline2", "aline3", "aline4", "aline5", "aline6", "aline7", "invFooter1",
                             "invFooter2", "recFooter", "statementFooter1", "statementFooter2", "statementFooter3",
                             "tax1Name", "tax2Name", "handOverFooter"})
        f.insert(QLatin1String(name), QString());
    // Zero written the way fields() writes it: QString::number(0) and %g of 0.0 both give "0".
    for (const char* name : {"tax1", "tax2", "markup0", "markup1", "markup2", "rounding", "arrearsInterest",
                             "maxStatementDays"})
        f.insert(QLatin1String(name), QStringLiteral("0"));
    // With no row, TaxMode cannot be "E", so the flag is 1. A blank TaxMode in
    // taxInclusiveFollowsTaxMode gives the same result.
    f.insert(QStringLiteral("taxInclusive"), QStringLiteral("1"));
    return f;
}

// "name=value" lines, so that a failed comparison names the field.
QStringList lines(const Fields& f)
{
    // QStringLists compare entry by entry, so a failed QCOMPARE prints the differing line, and
    // that line starts with the field name.
    QStringList out;
    for (auto it = f.cbegin(); it != f.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

// A port as one line: device, speed, framing, flow control and whether it opened.
QString describe(const QSerialPort* port)
{
    // A port the load did not build is a null pointer, and it describes as "none", the text
    // portSetUp expects for an absent port.
    if (!port)
        return QStringLiteral("none");
    // Any framing other than 8 data bits, no parity and one stop bit prints as "not 8N1".
    // expectedPort always writes 8N1, so such a port fails the comparison.
    const bool n81 = port->dataBits() == QSerialPort::Data8 && port->parity() == QSerialPort::NoParity
        && port->stopBits() == QSerialPort::OneStop;
    // Any setting other than none or hardware is reported as software flow control.
    const char* flow = port->flowControl() == QSerialPort::NoFlowControl ? "no flow control"
        : port->flowControl() == QSerialPort::HardwareControl           ? "hardware flow control"
                                                                          : "software flow control";
    // The fields come in the order expectedPort writes them. portName is the mapped device path,
    // for example <folder>/com1-absent for COM1.
    return QStringLiteral("%1 %2 baud %3 %4 %5")
        .arg(port->portName())
        .arg(port->baudRate())
        .arg(QLatin1String(n81 ? "8N1" : "not 8N1"), QLatin1String(flow),
             QLatin1String(port->isOpen() ? "open" : "closed"));
}

// open defaults to false because ports on the absent files in the private folder cannot open. Only
// the pseudo-terminal test passes true.
QString expectedPort(const QString& device, int baud, bool hardware, bool open = false)
{
    return QStringLiteral("%1 %2 baud 8N1 %3 %4")
        .arg(device)
        .arg(baud)
        .arg(QLatin1String(hardware ? "hardware flow control" : "no flow control"),
             QLatin1String(open ? "open" : "closed"));
}

} // namespace

void TestUtilityLoad::init()
{
    // A store of its own for each slot. setting() writes to it, and settings->contains in
    // printLogoDefault reads back from it.
    settings = Settings::open();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // COM1 maps to <folder>/com1-absent and COM2 to <folder>/com2-absent. Neither file exists, so
    // opening fails and each port stays closed but allocated.
    Platform::setSerialDevice(QStringLiteral("COM1"), device(QStringLiteral("COM1")));
    Platform::setSerialDevice(QStringLiteral("COM2"), device(QStringLiteral("COM2")));
    // A fixed host name, so host checks do not depend on the machine running the tests.
    Platform::setHostNameLookup([] { return kHost; });
}

void TestUtilityLoad::cleanup()
{
    // The helper is killed first. The 5000 ms wait limits how long a hung helper can hold up the
    // run before it is deleted.
    if (m_socat) {
        m_socat->kill();
        m_socat->waitForFinished(5000);
        delete m_socat;
        m_socat = nullptr;
    }
    // Empty device names undo the mapping that init or the pseudo-terminal test installed.
    Platform::setSerialDevice(QStringLiteral("COM1"), QString());
    Platform::setSerialDevice(QStringLiteral("COM2"), QString());
    // An empty function clears the lookup, including one a slot replaced with a capturing lambda.
    Platform::setHostNameLookup({});
    // The override-cursor stack is application-wide, and several slots check that nothing is on
    // it. Popping every leftover keeps a failed slot from breaking the next one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Cleared before deletion so that no key written in this slot is seen by the next slot's
    // store.
    settings->clear();
    delete settings;
    settings = nullptr;
    // Removes the private folder together with any device links or pseudo-terminal links made in
    // it.
    m_dir.reset();
}

// ---------------------------------------------------------------------------------------------------
// Construction

void TestUtilityLoad::palettes_data()
{
    QTest::addColumn<QVariant>("mode"); // "/Global/ButtonColourMode"; invalid: not set
    QTest::addColumn<int>("colouring"); // the colouring expected: 1, 2, or 0 for none

    // An unset mode behaves like mode 2.
    QTest::newRow("not set colours like 2") << QVariant() << 2;
    QTest::newRow("0 colours nothing") << QVariant(0) << 0;
    QTest::newRow("1 colours the button texts") << QVariant(1) << 1;
    QTest::newRow("2 colours the buttons") << QVariant(2) << 2;
    // Any value other than 1 or 2 colours nothing, just as 0 does.
    QTest::newRow("3 colours nothing") << QVariant(3) << 0;
}

void TestUtilityLoad::palettes()
{
    QFETCH(QVariant, mode);
    QFETCH(int, colouring);
    if (mode.isValid())
        setting("/Global/ButtonColourMode", mode);
    // The palettes are built in the constructor, so the mode must be written before this line.
    Utility u;

    // Per palette: the button text of mode 1, the button and the button text of mode 2. An invalid
    // colour keeps the application's.
    const QColor keep;
    // Each row holds a reference to one of the object's palettes, so the loop reads what the
    // constructor built. text1 is what mode 1 sets, button2 and text2 are what mode 2 sets, and
    // keep leaves the application's colour in place.
    const struct {
        const char* name;
        const QPalette& palette;
        QColor text1, button2, text2;
    } table[] = {
        {"red", u.redPalette, QColor(255, 0, 0), QColor(255, 0, 0), QColor(255, 255, 192)},
        {"green", u.greenPalette, QColor(0, 192, 0), QColor(0, 192, 0), keep},
        {"blue", u.bluePalette, QColor(0, 0, 255), QColor(0, 0, 255), QColor(255, 255, 255)},
        {"light blue", u.lightBluePalette, QColor(0, 85, 255), QColor(174, 231, 255), keep},
        {"pink", u.pinkPalette, QColor(255, 0, 0), QColor(255, 205, 205), keep},
        {"yellow", u.yellowPalette, keep, QColor(255, 255, 0), keep},
        {"purple", u.purplePalette, QColor(138, 46, 138), QColor(228, 199, 255), keep},
        {"light green", u.lightGreenPalette, QColor(0, 192, 0), QColor(211, 255, 219), keep},
    };
    // Each expected palette starts as a copy of the application's, so a change to any other role
    // or colour group makes the comparison fail.
    const QPalette app = QApplication::palette();
    for (const auto& row : table) {
        QPalette expected = app;
        // Mode 2 sets the button colour and, for red and blue only, a button text as well. Mode 1
        // sets only the text, and does nothing for yellow. Every other mode sets neither.
        const QColor button = colouring == 2 ? row.button2 : keep;
        const QColor text = colouring == 1 ? row.text1 : colouring == 2 ? row.text2 : keep;
        if (button.isValid())
            expected.setColor(QPalette::All, QPalette::Button, button);
        if (text.isValid())
            expected.setColor(QPalette::All, QPalette::ButtonText, text);
        // Every colour group, and nothing but the two roles, may differ from the application's.
        QVERIFY2(row.palette == expected,
                 qPrintable(QStringLiteral("%1: button %2/%3/%4, text %5/%6/%7")
                                .arg(QLatin1String(row.name),
                                     row.palette.color(QPalette::Active, QPalette::Button).name(),
                                     row.palette.color(QPalette::Inactive, QPalette::Button).name(),
                                     row.palette.color(QPalette::Disabled, QPalette::Button).name(),
                                     row.palette.color(QPalette::Active, QPalette::ButtonText).name(),
                                     row.palette.color(QPalette::Inactive, QPalette::ButtonText).name(),
                                     row.palette.color(QPalette::Disabled, QPalette::ButtonText).name())));
    }
}

// Before any load: nobody logged in, tax-inclusive prices, an engine and no ports, whatever the
// port settings say.
void TestUtilityLoad::freshObject()
{
    // These settings would create ports and turn on action logging during a load. The constructor
    // alone must leave the ports and the logging flag unset.
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", QStringLiteral("COM2"));
    setting("/Global/LogActions", true);
    Utility u;
    QCOMPARE(u.user, QStringLiteral("noone"));
    QCOMPARE(u.taxInclusive, 1);
    QVERIFY(!u.polePort);
    QVERIFY(!u.drawerPort);
    QVERIFY(!u.logActions);
    QVERIFY(u.docPrint);
    QCOMPARE(u.docPrint->appName, QStringLiteral("Kelvarin"));
    // Neither the engine nor the object has a parent, so no Qt parent deletes them.
    // destructorDeletesEachPortOnce checks that deleting the object deletes the engine.
    QVERIFY(!u.docPrint->parent());
    QVERIFY(!u.parent());
    QVERIFY(u.objectName().isEmpty());
    // The number locale of the language setting, so that the first figures are written as the later.
    QCOMPARE(u.locale, TypedNumber::localeFor(Settings::text(QStringLiteral("/Global/i18n"))));
    QVERIFY(u.waiter.isEmpty());
    QVERIFY(u.host.isEmpty());
    // Only text fields are compared here. The number fields are removed from both sides, since a
    // fresh object's numbers are not checked apart from taxInclusive above.
    Fields texts = fields(u);
    Fields empty = emptyFields();
    for (const char* number : {"tax1", "tax2", "markup0", "markup1", "markup2", "rounding", "arrearsInterest",
                               "maxStatementDays", "taxInclusive"}) {
        texts.remove(QLatin1String(number));
        empty.remove(QLatin1String(number));
    }
    QCOMPARE(lines(texts), lines(empty));
}

void TestUtilityLoad::printLogoDefault_data()
{
    QTest::addColumn<QVariant>("logo");       // "/Global/PrintLogo"; invalid: not set
    QTest::addColumn<QVariant>("installDir"); // "/Global/InstallDir"; invalid: not set
    QTest::addColumn<QString>("expected");

    // With no logo and no install folder, a default path is used. With an install folder set, the
    // logo file name is placed under that folder instead.
    QTest::newRow("not set") << QVariant() << QVariant() << "/opt/ondrema/powerlogo.png";
    QTest::newRow("not set, installed elsewhere")
        << QVariant() << QVariant(QStringLiteral("/srv/kelvarin")) << "/srv/kelvarin/powerlogo.png";
    // An empty logo setting counts as unset and is replaced by the default.
    QTest::newRow("empty") << QVariant(QString()) << QVariant(QStringLiteral("/srv/kelvarin"))
                           << "/srv/kelvarin/powerlogo.png";
    QTest::newRow("own logo kept") << QVariant(QStringLiteral("/home/shop/logo.png"))
                                   << QVariant(QStringLiteral("/srv/kelvarin")) << "/home/shop/logo.png";
}

void TestUtilityLoad::printLogoDefault()
{
    QFETCH(QVariant, logo);
    QFETCH(QVariant, installDir);
    QFETCH(QString, expected);
    if (logo.isValid())
        setting("/Global/PrintLogo", logo);
    if (installDir.isValid())
        setting("/Global/InstallDir", installDir);
    {
        // The default is written during construction. The inner scope destroys the object before
        // the store is read.
        Utility u;
    }
    // Written to the store, not just read with a default.
    QVERIFY(settings->contains(QStringLiteral("/Global/PrintLogo")));
    QCOMPARE(settings->value(QStringLiteral("/Global/PrintLogo")).toString(), expected);
}

// ---------------------------------------------------------------------------------------------------
// The load

void TestUtilityLoad::loadsTheBusinessDetails()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Utility u;
    // The first load does not report a missing row. The checks after it are the values of the row
    // the schema provides.
    QVERIFY(u.initClass(false));
    // The load's wait cursor must be gone by the time initClass returns.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(u.aline1, QStringLiteral("Tasty Kelvarin"));
    QCOMPARE(u.aline7, QStringLiteral("VAT Registration: 00000000000"));
    QCOMPARE(u.tax1, 0.14);
    QCOMPARE(u.tax1Name, QStringLiteral("VAT"));
    QCOMPARE(u.tax2, 0.0);
    QCOMPARE(u.markup[0], 1.0);
    QCOMPARE(u.markup[1], 1.0);
    QCOMPARE(u.markup[2], 1.0);
    QCOMPARE(u.maxStatementDays, 150);
    QCOMPARE(u.taxInclusive, 1); // TaxMode "I"

    // A value of its own in every column shows that each lands in its field. The session is the
    // login's and the till's business and is left alone.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral(
        "UPDATE SysInfo SET ALINE1='Line 1', ALINE2='Line 2', ALINE3='Line 3', ALINE4='Line 4', ALINE5='Line 5', "
        "ALINE6='Line 6', ALINE7='Line 7', InvFooter1='Invoice 1', InvFooter2='Invoice 2', RecFooter='Receipt', "
        "StatementFooter1='Statement 1', StatementFooter2='Statement 2', StatementFooter3='Statement 3', "
        "HandOverFooter='Handed over', Tax1=0.15, Tax1Name='GST', Tax2=0.025, Tax2Name='Levy', TaxMode='E', "
        "BaseMarkUp=1.1, Tier1MarkUp=1.25, Tier2MarkUp=1.5, Rounding=5, ArrearsInterest=0.015, "
        "MaxStatementDays=90")));
    // Session fields set before the reload. The checks after it show that a load leaves them as
    // they were.
    u.user = QStringLiteral("anna");
    u.waiter = QStringLiteral("Ben");
    u.accountNumber = 12;
    u.mode = 2;
    // Reporting only matters for a missing row. The row exists here, so this load succeeds just as
    // a non-reporting one would.
    QVERIFY(u.initClass(true));
    QVERIFY(!QApplication::overrideCursor());
    const Fields expected = {
        {QStringLiteral("aline1"), QStringLiteral("Line 1")},
        {QStringLiteral("aline2"), QStringLiteral("Line 2")},
        {QStringLiteral("aline3"), QStringLiteral("Line 3")},
        {QStringLiteral("aline4"), QStringLiteral("Line 4")},
        {QStringLiteral("aline5"), QStringLiteral("Line 5")},
        {QStringLiteral("aline6"), QStringLiteral("Line 6")},
        {QStringLiteral("aline7"), QStringLiteral("Line 7")},
        {QStringLiteral("invFooter1"), QStringLiteral("Invoice 1")},
        {QStringLiteral("invFooter2"), QStringLiteral("Invoice 2")},
        {QStringLiteral("recFooter"), QStringLiteral("Receipt")},
        {QStringLiteral("statementFooter1"), QStringLiteral("Statement 1")},
        {QStringLiteral("statementFooter2"), QStringLiteral("Statement 2")},
        {QStringLiteral("statementFooter3"), QStringLiteral("Statement 3")},
        {QStringLiteral("tax1"), QStringLiteral("0.15")},
        {QStringLiteral("tax1Name"), QStringLiteral("GST")},
        {QStringLiteral("tax2"), QStringLiteral("0.025")},
        {QStringLiteral("tax2Name"), QStringLiteral("Levy")},
        {QStringLiteral("handOverFooter"), QStringLiteral("Handed over")},
        {QStringLiteral("taxInclusive"), QStringLiteral("0")},
        {QStringLiteral("markup0"), QStringLiteral("1.1")},
        {QStringLiteral("markup1"), QStringLiteral("1.25")},
        {QStringLiteral("markup2"), QStringLiteral("1.5")},
        {QStringLiteral("rounding"), QStringLiteral("5")},
        {QStringLiteral("arrearsInterest"), QStringLiteral("0.015")},
        {QStringLiteral("maxStatementDays"), QStringLiteral("90")},
    };
    // TaxMode 'E' gives 0. The BaseMarkUp, Tier1MarkUp and Tier2MarkUp columns land in markup[0],
    // markup[1] and markup[2], in that order.
    QCOMPARE(lines(fields(u)), lines(expected));
    QCOMPARE(u.user, QStringLiteral("anna"));
    QCOMPARE(u.waiter, QStringLiteral("Ben"));
    QCOMPARE(u.accountNumber, 12);
    QCOMPARE(u.mode, 2);
}

// Only an exact "E" means tax is added. Each case starts from the opposite flag.
void TestUtilityLoad::taxInclusiveFollowsTaxMode()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Utility u;
    const struct {
        const char* mode;
        int inclusive;
    } cases[] = {{"E", 0}, {"e", 1}, {"E", 0}, {"I", 1}, {"E", 0}, {"", 1}};
    for (const auto& c : cases) {
        QSqlQuery q(t.db());
        QVERIFY(Sql::exec(q, QStringLiteral("UPDATE SysInfo SET TaxMode=:mode"),
                          {{QStringLiteral("mode"), QString::fromLatin1(c.mode)}}));
        // Starts from the wrong value, for example 1 before an "E" case. Only a load that assigns
        // the flag can pass.
        u.taxInclusive = 1 - c.inclusive;
        QVERIFY(u.initClass(false));
        QVERIFY2(u.taxInclusive == c.inclusive,
                 qPrintable(QStringLiteral("TaxMode '%1': %2").arg(QLatin1String(c.mode)).arg(u.taxInclusive)));
    }
}

void TestUtilityLoad::missingRow()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Utility u;
    QVERIFY(u.initClass(false));
    // The fields of a successful load, kept to show that a failed reload does not change them.
    const Fields before = fields(u);
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DELETE FROM SysInfo")));
    // Turned on after the first load. A reload that stops at the missing row must leave logActions
    // false, showing that it never reached the settings.
    setting("/Global/LogActions", true);

    // Asked to report it: the box, false, and nothing of the load applied.
    {
        // The scripted prompts stand in for the message boxes. They expect exactly one critical
        // box with the program's title and kNoDetails, and it must be shown once with only an OK
        // button.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kNoDetails);
        QVERIFY(!u.initClass(true));
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().buttons, QStringList{QStringLiteral("OK")});
    }
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(lines(fields(u)), lines(before));
    QVERIFY(!u.logActions);

    // Start-up's load: no box, empty details, and the rest of the load goes on.
    u.taxInclusive = 0;
    QVERIFY(u.initClass(false));
    QVERIFY(!QApplication::overrideCursor());
    // Without reporting, the load clears the detail fields rather than keeping the old ones, and
    // then carries on as far as reading LogActions.
    QCOMPARE(lines(fields(u)), lines(emptyFields()));
    QVERIFY(u.logActions);
}

// The database-error box with the statement, false, and the fields as they were; with either flag.
void TestUtilityLoad::failingQuery()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Utility u;
    QVERIFY(u.initClass(false));
    const Fields before = fields(u);
    // With the table dropped the query itself fails. This is a different path from an empty
    // result.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE SysInfo")));
    setting("/Global/LogActions", true);

    // Both flags must produce the same warning box: a failing query is reported even when a
    // missing row would not be.
    for (bool reportMissing : {false, true}) {
        ScriptedPrompts prompts;
        // The leading newline checks that the statement sits on a line of its own after the
        // database's message.
        prompts.expect(Prompt::Kind::Warning).textContains(QLatin1Char('\n') + kStatement);
        QVERIFY(!u.initClass(reportMissing));
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        const Prompt::Request& box = prompts.seen().first();
        QVERIFY(!box.title.isEmpty());                            // the driver's text
        QVERIFY2(box.text.endsWith(QLatin1Char('\n') + kStatement), qPrintable(box.text));
        QVERIFY2(!box.text.startsWith(QLatin1Char('\n')), qPrintable(box.text)); // the database's text
        QVERIFY(!QApplication::overrideCursor());
        // As with the missing row, a failed query leaves every field and the logging flag as they
        // were before the call.
        QCOMPARE(lines(fields(u)), lines(before));
        QVERIFY(!u.logActions);
    }
}

// The wait cursor goes up over a cursor of the caller's for the whole load, and only it comes down
// again, whichever way the load ends.
void TestUtilityLoad::waitCursorStacksOnTheCallers()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    Utility u;
    // Records the cursor shape at the moment the load asks for the host name, which is partway
    // through the load.
    Qt::CursorShape during = Qt::ArrowCursor;
    Platform::setHostNameLookup([&during] {
        during = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        return kHost;
    });
    // The caller's cursor. The load must push its wait cursor on top of it and pop only its own.
    QApplication::setOverrideCursor(Qt::CrossCursor);

    QVERIFY(u.initClass(true));
    QCOMPARE(during, Qt::WaitCursor);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);

    // An empty table makes the load end with the critical box, so the cursor is checked on that
    // return path too.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DELETE FROM SysInfo")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kNoDetails);
        QVERIFY(!u.initClass(true));
    }
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);

    // A dropped table makes the load end through the query-error box, the third return path
    // checked.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE SysInfo")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning).textContains(kStatement);
        QVERIFY(!u.initClass(true));
    }
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);

    // The caller pops its own cursor, and the stack must then be empty: the load left nothing
    // behind.
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

// The host name, the action-log switch and the preview window's size are read afresh by every load.
void TestUtilityLoad::hostAndSettings()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Utility u;
    // Stale values that the first load must overwrite, since nothing is set in the store yet.
    u.host = QStringLiteral("stale");
    u.logActions = true;
    u.docPrint->resize(900, 900);

    // Nothing set: the defaults.
    QVERIFY(u.initClass(false));
    QCOMPARE(u.host, kHost);
    QVERIFY(!u.logActions);
    // The preview window's size when neither preview key is set.
    QCOMPARE(u.docPrint->size(), QSize(525, 790));

    // A host the resolver does not know.
    Platform::setHostNameLookup([] { return QStringLiteral("unknown"); });
    setting("/Global/LogActions", true);
    // The preview size is applied to the engine on each load.
    setting("/Misc/PreviewWidth", 640);
    setting("/Misc/PreviewHeight", 480);
    QVERIFY(u.initClass(false));
    QCOMPARE(u.host, QStringLiteral("unknown"));
    QVERIFY(u.logActions);
    QCOMPARE(u.docPrint->size(), QSize(640, 480));

    // Turned back off to show that a reporting load also reads the switch afresh.
    setting("/Global/LogActions", false);
    QVERIFY(u.initClass(true));
    QVERIFY(!u.logActions);
}

void TestUtilityLoad::newDocPrintReplacesTheEngine()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    setting("/Misc/PreviewWidth", 640);
    setting("/Misc/PreviewHeight", 480);
    Utility u;
    QVERIFY(u.initClass(false));
    // The QPointer turns null when the old engine is deleted, which shows newDocPrint replaced it
    // and did not leak it.
    QPointer<DocPrint> old = u.docPrint;
    u.newDocPrint();
    QVERIFY(old.isNull());
    QVERIFY(u.docPrint);
    QCOMPARE(u.docPrint->appName, QStringLiteral("Kelvarin"));
    QVERIFY(!u.docPrint->parent());
    // The new engine is sized by the next load.
    QVERIFY(u.initClass(true));
    // The preview size set before construction reaches the new engine only through this load.
    QCOMPARE(u.docPrint->size(), QSize(640, 480));
}

// ---------------------------------------------------------------------------------------------------
// Ports

void TestUtilityLoad::portSetUp_data()
{
    QTest::addColumn<QVariant>("pole");    // "/Global/DisplayPole"; invalid: not set
    QTest::addColumn<QVariant>("drawer");  // "/Global/CashDraw"; invalid: not set
    QTest::addColumn<QString>("poleOn");   // the pole port's name, empty: no port
    QTest::addColumn<QString>("drawerOn"); // the drawer port's name, "shared", or empty: no port

    const QVariant com1(QStringLiteral("COM1"));
    const QVariant com2(QStringLiteral("COM2"));
    const QString com1Port = QStringLiteral("COM1");
    const QString com2Port = QStringLiteral("COM2");
    const QString shared = QStringLiteral("shared");
    // When both keys name the same port, a single QSerialPort serves both devices and is set up
    // from the pole display's keys.
    QTest::newRow("both on COM1 share a port") << com1 << com1 << com1Port << shared;
    QTest::newRow("both on COM2 share a port") << com2 << com2 << com2Port << shared;
    // A drawer on a slip printer gets no serial port of its own.
    QTest::newRow("drawer on the slip printer (SLIP80)") << com2 << QVariant(QStringLiteral("SLIP80")) << com2Port << QString();
    QTest::newRow("drawer on the slip printer (SLIP40)") << com1 << QVariant(QStringLiteral("SLIP40")) << com1Port << QString();
    QTest::newRow("no drawer") << com1 << QVariant(QStringLiteral("None")) << com1Port << QString();
    QTest::newRow("drawer on the other port") << com1 << com2 << com1Port << com2Port;
    QTest::newRow("drawer only") << QVariant(QStringLiteral("None")) << com1 << QString() << com1Port;
    QTest::newRow("nothing set") << QVariant() << QVariant() << QString() << QString();
    // Lower-case or mixed-case names match neither COM1 nor COM2, so neither port is built.
    QTest::newRow("names are matched exactly")
        << QVariant(QStringLiteral("com1")) << QVariant(QStringLiteral("Com2")) << QString() << QString();
}

// Each port is set up from its own settings; a shared port from the pole display's. The devices do
// not exist, so every port stays closed but in place.
void TestUtilityLoad::portSetUp()
{
    QFETCH(QVariant, pole);
    QFETCH(QVariant, drawer);
    QFETCH(QString, poleOn);
    QFETCH(QString, drawerOn);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    if (pole.isValid())
        setting("/Global/DisplayPole", pole);
    if (drawer.isValid())
        setting("/Global/CashDraw", drawer);
    // Different speeds and flow settings for the two devices show which keys each port was set
    // from: 4800 without flow control for the pole, 9600 with hardware flow control for a separate
    // drawer.
    setting("/Global/DisplaySpeed", QStringLiteral("4800"));
    setting("/Global/DisplayDSR", QStringLiteral("No"));
    setting("/Global/CashDrawSpeed", QStringLiteral("9600"));
    setting("/Global/CashDrawDSR", QStringLiteral("Yes"));

    Utility u;
    QVERIFY(u.initClass(false));
    QCOMPARE(describe(u.polePort), poleOn.isEmpty() ? QStringLiteral("none") : expectedPort(device(poleOn), 4800, false));
    // A shared port is the same pointer as the pole's, so the drawer's own 9600 and DSR settings
    // are never applied.
    if (drawerOn == QLatin1String("shared")) {
        QVERIFY(u.polePort);
        QVERIFY(u.drawerPort == u.polePort);
    } else {
        QCOMPARE(describe(u.drawerPort),
                 drawerOn.isEmpty() ? QStringLiteral("none") : expectedPort(device(drawerOn), 9600, true));
    }
}

void TestUtilityLoad::speedAndFlowControl_data()
{
    QTest::addColumn<QVariant>("speed"); // invalid: not set
    QTest::addColumn<QVariant>("dsr");   // invalid: not set
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("hardware");

    const QVariant no(QStringLiteral("No"));
    // With neither key set, a port runs at 1200 baud without flow control.
    QTest::newRow("nothing set") << QVariant() << QVariant() << 1200 << false;
    for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600})
        QTest::addRow("%d", rate) << QVariant(QString::number(rate)) << no << rate << false;
    // A speed outside the listed rates, an empty speed and 115200 all give 115200.
    QTest::newRow("300 is no rate") << QVariant(QStringLiteral("300")) << no << 115200 << false;
    QTest::newRow("empty speed") << QVariant(QString()) << no << 115200 << false;
    QTest::newRow("115200") << QVariant(QStringLiteral("115200")) << no << 115200 << false;
    // Only a DSR value of exactly "No" turns hardware flow control off. "no", "yes", "Yes" and an
    // empty value all turn it on, while an unset key behaves as "No".
    QTest::newRow("DSR Yes") << QVariant(QStringLiteral("9600")) << QVariant(QStringLiteral("Yes")) << 9600 << true;
    QTest::newRow("DSR yes") << QVariant(QStringLiteral("9600")) << QVariant(QStringLiteral("yes")) << 9600 << true;
    QTest::newRow("DSR no in lower case") << QVariant(QStringLiteral("9600")) << QVariant(QStringLiteral("no")) << 9600 << true;
    QTest::newRow("DSR empty") << QVariant(QStringLiteral("9600")) << QVariant(QString()) << 9600 << true;
}

// The same rules for the pole display's port and a drawer port of its own, each from its own keys.
void TestUtilityLoad::speedAndFlowControl()
{
    QFETCH(QVariant, speed);
    QFETCH(QVariant, dsr);
    QFETCH(int, baud);
    QFETCH(bool, hardware);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", QStringLiteral("COM2"));
    // Both devices get the same values on separate ports, so the two descriptions must come out
    // alike.
    if (speed.isValid()) {
        setting("/Global/DisplaySpeed", speed);
        setting("/Global/CashDrawSpeed", speed);
    }
    if (dsr.isValid()) {
        setting("/Global/DisplayDSR", dsr);
        setting("/Global/CashDrawDSR", dsr);
    }
    Utility u;
    QVERIFY(u.initClass(false));
    QCOMPARE(describe(u.polePort), expectedPort(device(QStringLiteral("COM1")), baud, hardware));
    QCOMPARE(describe(u.drawerPort), expectedPort(device(QStringLiteral("COM2")), baud, hardware));
}

// Every load deletes the ports it had and builds them anew from the settings of the moment.
void TestUtilityLoad::reloadRebuildsThePorts()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", QStringLiteral("COM1"));
    setting("/Global/DisplaySpeed", QStringLiteral("4800"));
    setting("/Global/CashDrawSpeed", QStringLiteral("2400"));
    Utility u;
    QVERIFY(u.initClass(false));
    QVERIFY(u.polePort);
    QVERIFY(u.drawerPort == u.polePort);
    // Watches the shared port so the next load can be seen deleting it.
    const QPointer<QSerialPort> shared = u.polePort;

    // The pole display is switched off; the drawer keeps COM1 and now has a port of its own.
    setting("/Global/DisplayPole", QStringLiteral("None"));
    QVERIFY(u.initClass(true));
    QVERIFY(shared.isNull());
    QVERIFY(!u.polePort);
    // The drawer now has a port of its own, set from CashDrawSpeed (2400) rather than the pole's
    // 4800.
    QCOMPARE(describe(u.drawerPort), expectedPort(device(QStringLiteral("COM1")), 2400, false));
    const QPointer<QSerialPort> drawer = u.drawerPort;

    // The drawer moves to the slip printer, the pole display to COM2.
    setting("/Global/DisplayPole", QStringLiteral("COM2"));
    setting("/Global/CashDraw", QStringLiteral("SLIP80"));
    QVERIFY(u.initClass(true));
    // Moving the drawer to the slip printer deletes its old port and builds no new one.
    QVERIFY(drawer.isNull());
    QVERIFY(!u.drawerPort);
    QCOMPARE(describe(u.polePort), expectedPort(device(QStringLiteral("COM2")), 4800, false));
    const QPointer<QSerialPort> pole = u.polePort;

    // Unchanged settings still give a new port.
    QVERIFY(u.initClass(true));
    // Even with nothing changed, the old pole port is deleted and a new one takes its place.
    QVERIFY(pole.isNull());
    QCOMPARE(describe(u.polePort), expectedPort(device(QStringLiteral("COM2")), 4800, false));

    setting("/Global/DisplayPole", QStringLiteral("None"));
    setting("/Global/CashDraw", QStringLiteral("None"));
    QVERIFY(u.initClass(true));
    QVERIFY(!u.polePort);
    QVERIFY(!u.drawerPort);
}

void TestUtilityLoad::destructorDeletesEachPortOnce_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("drawer");
    QTest::newRow("shared") << "COM1" << "COM1";
    QTest::newRow("one each") << "COM1" << "COM2";
    QTest::newRow("pole only") << "COM2" << "None";
    QTest::newRow("drawer only") << "None" << "COM2";
}

// A shared port is deleted once; the process would abort or crash on a second delete.
void TestUtilityLoad::destructorDeletesEachPortOnce()
{
    QFETCH(QString, pole);
    QFETCH(QString, drawer);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    setting("/Global/DisplayPole", pole);
    setting("/Global/CashDraw", drawer);
    // Allocated on the heap so the test can delete it at a chosen point and then check the
    // QPointers.
    auto* u = new Utility;
    QVERIFY(u->initClass(false));
    const QPointer<QSerialPort> polePort = u->polePort;
    const QPointer<QSerialPort> drawerPort = u->drawerPort;
    const QPointer<DocPrint> engine = u->docPrint;
    // "None" builds no port. Every other value builds one, and in the shared row both pointers
    // refer to the same port.
    QCOMPARE(!polePort.isNull(), pole != QLatin1String("None"));
    QCOMPARE(!drawerPort.isNull(), drawer != QLatin1String("None"));
    // Each distinct port and the engine must be gone after this. A shared port deleted twice would
    // crash here instead of failing a check.
    delete u;
    QVERIFY(polePort.isNull());
    QVERIFY(drawerPort.isNull());
    QVERIFY(engine.isNull());
}

// On a pseudo-terminal pair the ports really open. A terminal admits one opener at a time, so a
// reload only opens it again because the old port was closed first.
void TestUtilityLoad::portsOpenOnPseudoTerminals()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is needed for the pseudo-terminals");
    const QString a = m_dir->filePath(QStringLiteral("pty-a"));
    const QString b = m_dir->filePath(QStringLiteral("pty-b"));
    m_socat = new QProcess;
    // Two linked pseudo-terminals, with links a and b in the private folder. Raw mode without echo
    // makes the bytes written on one end arrive unchanged at the other.
    m_socat->start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a,
                                             QStringLiteral("pty,raw,echo=0,link=") + b});
    QVERIFY(m_socat->waitForStarted());
    // Retries until both links exist, because the helper creates them some time after starting.
    QTRY_VERIFY(QFileInfo::exists(a) && QFileInfo::exists(b));
    // The two port names now lead to real terminals instead of the absent files set up in init.
    Platform::setSerialDevice(QStringLiteral("COM1"), a);
    Platform::setSerialDevice(QStringLiteral("COM2"), b);

    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", QStringLiteral("COM1"));
    setting("/Global/DisplaySpeed", QStringLiteral("9600"));
    Utility u;
    QVERIFY(u.initClass(false));
    // The device exists, so the port opens. The drawer shares it because both keys name COM1.
    QCOMPARE(describe(u.polePort), expectedPort(a, 9600, false, true));
    QVERIFY(u.drawerPort == u.polePort);

    QVERIFY(u.initClass(true));
    // The new port opens on the same path after the reload.
    QCOMPARE(describe(u.polePort), expectedPort(a, 9600, false, true));

    // Pole display and drawer on the two ends of the pair: what one port sends the other receives.
    setting("/Global/CashDraw", QStringLiteral("COM2"));
    // The drawer moves to COM2 at the same speed, so the two ends of the pair are configured
    // alike.
    setting("/Global/CashDrawSpeed", QStringLiteral("9600"));
    QVERIFY(u.initClass(true));
    QCOMPARE(describe(u.polePort), expectedPort(a, 9600, false, true));
    QCOMPARE(describe(u.drawerPort), expectedPort(b, 9600, false, true));
    // write reports all 4 bytes as queued. waitForBytesWritten then pushes them out to the
    // terminal.
    QCOMPARE(u.polePort->write("ping"), qint64(4));
    QVERIFY(u.polePort->waitForBytesWritten(2000));
    QByteArray received;
    // The bytes can arrive in several reads, so each retry adds what is available until at least 4
    // bytes have arrived.
    QTRY_VERIFY((received += u.drawerPort->readAll()).size() >= 4);
    QCOMPARE(received, QByteArray("ping"));
}

KELVARIN_TEST_MAIN(TestUtilityLoad)
#include "tst_utilityload.moc"
