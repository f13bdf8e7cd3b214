// The business-services object: its fields, construction, the load of the business details and the
// rebuilding of the serial ports.
#include "core/Utility.h"

#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/TypedNumber.h"

#include <QApplication>
#include <QSerialPort>
#include <QSqlQuery>

// Holds the till's shared services object and builds its state in two stages. Construction sets
// the number locale from the language setting, fills the coloured button palettes and prepares
// document printing. initClass() later reads the SysInfo row into the address lines, footers, tax
// rates, markups and rounding. It then recreates the pole display and cash drawer serial ports
// from the settings. The drawer may share the pole's port object, so deletePorts() must clear that
// shared pointer before freeing anything; utils starts as null.
Utility* utils = nullptr;

namespace {

// Matches the setting text exactly against the listed speeds. Any other text, including an empty
// one or "115200" itself, falls back to 115200. For example "9600" gives Baud9600, while " 9600"
// with a leading blank gives Baud115200.
QSerialPort::BaudRate baudRate(const QString& speed)
{
    static const QList<QPair<QString, QSerialPort::BaudRate>> kRates = {
        {QStringLiteral("1200"), QSerialPort::Baud1200},   {QStringLiteral("2400"), QSerialPort::Baud2400},
        {QStringLiteral("4800"), QSerialPort::Baud4800},   {QStringLiteral("9600"), QSerialPort::Baud9600},
        {QStringLiteral("19200"), QSerialPort::Baud19200}, {QStringLiteral("38400"), QSerialPort::Baud38400},
        {QStringLiteral("57600"), QSerialPort::Baud57600},
    };
    for (const auto& [text, rate] : kRates) {
        if (speed == text)
            return rate;
    }
    return QSerialPort::Baud115200;
}

} // namespace

Utility::Utility()
    : QObject(nullptr)
    , user(QStringLiteral("noone"))
{
    // Figures shown before the main window loads the language (the login display) are written as
    // every later one is.
    locale = TypedNumber::localeFor(Settings::text(QStringLiteral("/Global/i18n")));
    buildPalettes();
    newDocPrint();
    // When no print logo is set, the logo under the install directory is written to the settings.
    // newDocPrint() is then called a second time, so it runs with the logo setting filled in.
    if (Settings::text(QStringLiteral("/Global/PrintLogo"), QString()).isEmpty()) {
        Settings::write(QStringLiteral("/Global/PrintLogo"),
                        Settings::text(QStringLiteral("/Global/InstallDir")) + QStringLiteral("/powerlogo.png"));
        newDocPrint();
    }
}

QSqlDatabase Utility::db() const
{
    return DbConnection::connection(connectionName);
}

void Utility::buildPalettes()
{
    // Per palette: the button text colour of mode 1, the button colour and the button text colour of
    // mode 2; an invalid colour leaves the application's.
    const QColor none;
    const struct {
        QPalette* palette;
        QColor textMode1;
        QColor buttonMode2;
        QColor textMode2;
    } table[] = {
        {&redPalette, QColor(255, 0, 0), QColor(255, 0, 0), QColor(255, 255, 192)},
        {&greenPalette, QColor(0, 192, 0), QColor(0, 192, 0), none},
        {&bluePalette, QColor(0, 0, 255), QColor(0, 0, 255), QColor(255, 255, 255)},
        {&lightBluePalette, QColor(0, 85, 255), QColor(174, 231, 255), none},
        {&pinkPalette, QColor(255, 0, 0), QColor(255, 205, 205), none},
        {&yellowPalette, none, QColor(255, 255, 0), none},
        {&purplePalette, QColor(138, 46, 138), QColor(228, 199, 255), none},
        {&lightGreenPalette, QColor(0, 192, 0), QColor(211, 255, 219), none},
    };
    // The mode defaults to 2. Mode 1 changes only the button text colour; mode 2 changes the
    // button and its text; any other value leaves every palette as the application's. For example,
    // with mode 2 the pink palette gets a (255,205,205) button and keeps the application's text
    // colour, because its mode-2 text entry is invalid.
    const int colourMode = Settings::number(QStringLiteral("/Global/ButtonColourMode"), 2);
    // Each palette is reset from the application palette first, so a later call after a mode
    // change drops the colours of the earlier mode.
    for (const auto& row : table) {
        *row.palette = QApplication::palette();
        const QColor button = colourMode == 2 ? row.buttonMode2 : none;
        const QColor text = colourMode == 1 ? row.textMode1 : colourMode == 2 ? row.textMode2 : none;
        if (button.isValid())
            row.palette->setColor(QPalette::All, QPalette::Button, button);
        if (text.isValid())
            row.palette->setColor(QPalette::All, QPalette::ButtonText, text);
    }
}

bool Utility::initClass(bool reportMissing)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    host = Platform::hostName();
    // Clearing the cached cash account makes the next cashAccountOf() read the user's row again.
    m_cashAccount = CashAccount();

    QSqlQuery q(db());
    const QString sql = QStringLiteral("SELECT ALINE1,ALINE2,ALINE3,ALINE4,ALINE5,"
                                       "ALINE6,ALINE7,InvFooter1,InvFooter2,"
                                       "RecFooter,StatementFooter1,"
                                       "StatementFooter2,StatementFooter3,Tax1,Tax1Name,"
                                       "Tax2,Tax2Name,HandOverFooter,TaxMode,"
                                       "BaseMarkup,Tier1Markup,Tier2Markup,"
                                       "Rounding,ArrearsInterest,MaxStatementDays"
                                       " FROM SysInfo");
    if (!q.exec(sql)) {
        showDBError(q); // also takes the wait cursor down
        return false;
    }
    // Only the first row of SysInfo is used.
    const bool found = q.next();
    // A missing row is an error only when reportMissing is set; otherwise loading goes on with
    // empty texts and zeros.
    if (!found && reportMissing) {
        QApplication::restoreOverrideCursor();
        Prompt::critical(QApplication::activeWindow(), QStringLiteral("Kelvarin"),
                         tr("No Resturant details were located in the database"));
        return false;
    }
    // Without a row every value reads as an empty text or zero.
    auto text = [&](int i) { return found ? q.value(i).toString() : QString(); };
    auto number = [&](int i) { return found ? q.value(i).toDouble() : 0.0; };
    aline1 = text(0);
    aline2 = text(1);
    aline3 = text(2);
    aline4 = text(3);
    aline5 = text(4);
    aline6 = text(5);
    aline7 = text(6);
    invFooter1 = text(7);
    invFooter2 = text(8);
    recFooter = text(9);
    statementFooter1 = text(10);
    statementFooter2 = text(11);
    statementFooter3 = text(12);
    tax1 = number(13);
    tax1Name = text(14);
    tax2 = number(15);
    tax2Name = text(16);
    handOverFooter = text(17);
    // A TaxMode of "E", with surrounding blanks ignored, gives 0. Anything else, including the
    // empty value read when no row exists, gives 1.
    taxInclusive = text(18).trimmed() == QLatin1String("E") ? 0 : 1;
    markup[0] = number(19);
    markup[1] = number(20);
    markup[2] = number(21);
    // The cast truncates toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
    rounding = static_cast<int>(number(22));
    arrearsInterest = number(23);
    maxStatementDays = static_cast<int>(number(24));

    // The ports are rebuilt on each load, so changed port settings take effect whenever the
    // details are loaded again.
    rebuildPorts();
    sizeDocPrint();
    logActions = Settings::flag(QStringLiteral("/Global/LogActions"), false);
    QApplication::restoreOverrideCursor();
    return true;
}

void Utility::deletePorts()
{
    // When the drawer shares the pole's port, its pointer is cleared first. The later delete of
    // drawerPort then sees null and does not free the same object twice.
    if (polePort) {
        if (drawerPort == polePort)
            drawerPort = nullptr;
        delete polePort;
        polePort = nullptr;
    }
    delete drawerPort;
    drawerPort = nullptr;
}

// A port for "COM1" or "COM2" (compared with their translations), set up and opened. Whether it
// opened is not checked: the port stays in place either way.
QSerialPort* Utility::openPort(const QString& portName, const QString& speedKey, const QString& dsrKey)
{
    // Names are compared with translated texts, but the device is chosen by the untranslated COM1
    // or COM2, so a translated setting still reaches the right device. Any other name, including
    // an empty one, gives no port.
    if (portName != tr("COM1") && portName != tr("COM2"))
        return nullptr;
    const bool first = portName == tr("COM1");
    auto* port = new QSerialPort;
    port->setPortName(Platform::serialDevice(first ? QStringLiteral("COM1") : QStringLiteral("COM2")));
    port->setParity(QSerialPort::NoParity);
    // A missing speed setting reads as 1200 and a missing DSR setting as "No". Any DSR value other
    // than exactly "No" turns on hardware flow control.
    port->setBaudRate(baudRate(Settings::text(speedKey, QStringLiteral("1200"))));
    port->setFlowControl(Settings::text(dsrKey, QStringLiteral("No")) == QLatin1String("No")
                             ? QSerialPort::NoFlowControl
                             : QSerialPort::HardwareControl);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    port->open(QIODevice::ReadWrite);
    return port;
}

void Utility::rebuildPorts()
{
    // Old ports go first, so a setting that no longer names a port leaves its pointer null.
    deletePorts();
    const QString pole = Settings::text(QStringLiteral("/Global/DisplayPole"), QString());
    polePort = openPort(pole, QStringLiteral("/Global/DisplaySpeed"), QStringLiteral("/Global/DisplayDSR"));

    const QString drawer = Settings::text(QStringLiteral("/Global/CashDraw"), QString());
    if (drawer == tr("COM1") || drawer == tr("COM2")) {
        // When the drawer names the same port as the pole and that port exists, the drawer reuses
        // the pole's object rather than opening the device a second time; deletePorts() depends on
        // this sharing. A drawer setting other than COM1 or COM2 leaves drawerPort null.
        if (drawer == pole && polePort)
            drawerPort = polePort;
        else
            drawerPort = openPort(drawer, QStringLiteral("/Global/CashDrawSpeed"), QStringLiteral("/Global/CashDrawDSR"));
    }
}
