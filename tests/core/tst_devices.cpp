#include "TestDatabase.h"
#include "TestMain.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>

#include <memory>

// The customer pole display and the cash drawer on pseudo-terminal pairs: COM1 and COM2 point at one
// end of a pair each, the test reads what arrives at the other end. The drawer on the receipt printer
// goes through the document engine, whose spooler is a recording stand-in for `lpr` here.
class TestDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void poleDisplayBytes_data();
    void poleDisplayBytes();
    void debugEchoesTheLines();
    void drawerBehindTheDisplay();
    void drawerOnItsOwnPort();
    void drawerThroughTheReceiptPrinter_data();
    void drawerThroughTheReceiptPrinter();
    void nothingToSendTo_data();
    void nothingToSendTo();
    void failedWriteIsNotFatal();
    void hasCashDraw_data();
    void hasCashDraw();

private:
    // Loads the business services with the ports as the settings now say.
    void load();
    // What arrives at the far end of COM1 or COM2: at least `atLeast` bytes, and whatever follows
    // within a short while.
    QByteArray received(QSerialPort& far, int atLeast);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QProcess* m_pairs[2] = {nullptr, nullptr};
    QSerialPort m_far[2]; // the other ends of COM1 and COM2
    Utility* m_utils = nullptr;
    QByteArray m_path;
};

namespace {

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

// The set-up sequence of every update of the display with brightness `b`.
QByteArray setUp(int brightness)
{
    return bytesOf({27, 61, 0, 27, 61, 2, 12, 31, 67, 0, 31, 88, brightness});
}

const QByteArray kCarriageReturns(6, '\r');

void setting(const char* key, const QVariant& value)
{
    Settings::write(QLatin1String(key), value);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestDevices::init()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is needed for the pseudo-terminals");
    m_path = qgetenv("PATH");
    settings = Settings::open();
    settings->clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());

    for (int i = 0; i < 2; ++i) {
        const QString near = m_dir->filePath(QStringLiteral("com%1").arg(i + 1));
        const QString far = m_dir->filePath(QStringLiteral("far%1").arg(i + 1));
        m_pairs[i] = new QProcess;
        m_pairs[i]->start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + near,
                                                    QStringLiteral("pty,raw,echo=0,link=") + far});
        QVERIFY(m_pairs[i]->waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(near) && QFileInfo::exists(far));
        Platform::setSerialDevice(i == 0 ? QStringLiteral("COM1") : QStringLiteral("COM2"), near);
        m_far[i].setPortName(far);
        m_far[i].setBaudRate(QSerialPort::Baud9600);
        QVERIFY2(m_far[i].open(QIODevice::ReadWrite), qPrintable(m_far[i].errorString()));
    }

    m_db = std::make_unique<TestDatabase>(Backend::Sqlite);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    QString error;
    QVERIFY2(m_db->createSchema(&error), qPrintable(error));
    QVERIFY2(m_db->loadSampleRows(&error), qPrintable(error));
}

void TestDevices::cleanup()
{
    delete m_utils;
    m_utils = nullptr;
    utils = nullptr;
    for (int i = 0; i < 2; ++i) {
        m_far[i].close();
        if (m_pairs[i]) {
            m_pairs[i]->kill();
            m_pairs[i]->waitForFinished(5000);
            delete m_pairs[i];
            m_pairs[i] = nullptr;
        }
    }
    Platform::setSerialDevice(QStringLiteral("COM1"), QString());
    Platform::setSerialDevice(QStringLiteral("COM2"), QString());
    m_db.reset();
    qputenv("PATH", m_path);
    if (settings) {
        settings->clear();
        delete settings;
        settings = nullptr;
    }
    m_dir.reset();
}

void TestDevices::load()
{
    delete m_utils;
    m_utils = new Utility;
    utils = m_utils;
    QVERIFY(m_utils->initClass(false));
}

QByteArray TestDevices::received(QSerialPort& far, int atLeast)
{
    QByteArray data;
    // A short read shows in the comparison that follows.
    (void)QTest::qWaitFor([&] { return (data += far.readAll()).size() >= atLeast; }, 5000);
    QTest::qWait(150);
    data += far.readAll();
    return data;
}

// ---------------------------------------------------------------------------------------------------
// The pole display

void TestDevices::poleDisplayBytes_data()
{
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QString>("shown1");
    QTest::addColumn<QString>("shown2");

    const QString blank20(20, QLatin1Char(' '));
    const QString first30 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    const QString first25 = QStringLiteral("Chocolate Brownie Deluxe!");
    QTest::newRow("Till Closed: dim, right-justified") << "Till Closed"
                                                       << "" << 1 << "         Till Closed" << blank20;
    QTest::newRow("any other text: bright") << "Tea"
                                            << "12.50" << 4 << "                 Tea"
                                            << "               12.50";
    QTest::newRow("empty lines") << ""
                                 << "" << 4 << blank20 << blank20;
    QTest::newRow("exactly 20 characters: nothing moves") << "ABCDEFGHIJKLMNOPQRST"
                                                          << "" << 4 << "ABCDEFGHIJKLMNOPQRST" << blank20;
    QTest::newRow("30 characters over an empty line") << first30 << "" << 4 << "ABCDEFGHIJKLMNOPQRST"
                                                      << "UVWXYZ1234          ";
    QTest::newRow("25 characters over a price") << first25 << "12.50" << 4 << "Chocolate Brownie De"
                                                << "luxe!          12.50";
    // The overflow keeps the two characters before the last blank: here the end of "Total".
    QTest::newRow("second line with two words") << first30 << "Total 99.99" << 4 << "ABCDEFGHIJKLMNOPQRST"
                                                << "UVWXYZ1234  al 99.99";
    QTest::newRow("second line without a blank keeps its text")
        << first30 << "12345678901234567890" << 4 << "ABCDEFGHIJKLMNOPQRST"
        << "12345678901234567890";
    QTest::newRow("last blank at position 2: overflow dropped")
        << first30 << "ab cdefghijklmnopqrs" << 4 << "ABCDEFGHIJKLMNOPQRST"
        << "ab cdefghijklmnopqrs";
    QTest::newRow("long second line is cut") << "Tea"
                                             << "Thank you for visiting us" << 4 << "                 Tea"
                                             << "Thank you for visiti";
    QTest::newRow("characters outside Latin-1")
        << QStringLiteral("Tea \u20ac3") << QStringLiteral("caf\u00e9") << 4 << QStringLiteral("              Tea ?3")
        << QStringLiteral("                caf\u00e9");
}

// The set-up bytes, then the two lines of exactly 20 bytes each, nothing between or after.
void TestDevices::poleDisplayBytes()
{
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(int, brightness);
    QFETCH(QString, shown1);
    QFETCH(QString, shown2);
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    load();
    m_utils->poleDisplay(line1, line2);
    QCOMPARE(received(m_far[0], 53), setUp(brightness) + shown1.toLatin1() + shown2.toLatin1());
    QCOMPARE(received(m_far[1], 0), QByteArray());
}

void TestDevices::debugEchoesTheLines()
{
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Ulmar/Debug", QStringLiteral("ON"));
    load();
    QTest::ignoreMessage(QtDebugMsg, "POLE1 >         Till Closed<");
    QTest::ignoreMessage(QtDebugMsg, "POLE2 >               12.50<");
    m_utils->poleDisplay(QStringLiteral("Till Closed"), QStringLiteral("12.50"));
    QCOMPARE(received(m_far[0], 53).size(), 53);
}

// ---------------------------------------------------------------------------------------------------
// The cash drawer

// Behind the display on one port: the printer side is selected, six carriage returns open the drawer,
// and the next display update selects the display again.
void TestDevices::drawerBehindTheDisplay()
{
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", QStringLiteral("COM1"));
    load();
    QVERIFY(m_utils->hasCashDraw());
    m_utils->openDrawer();
    QCOMPARE(received(m_far[0], 12), bytesOf({27, 61, 0, 27, 61, 1}) + kCarriageReturns);
    m_utils->poleDisplay(QStringLiteral("Tea"), QString());
    QCOMPARE(received(m_far[0], 53).left(13), setUp(4));
    QCOMPARE(received(m_far[1], 0), QByteArray());
}

void TestDevices::drawerOnItsOwnPort()
{
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", QStringLiteral("COM2"));
    load();
    m_utils->openDrawer();
    QCOMPARE(received(m_far[1], 6), kCarriageReturns);
    QCOMPARE(received(m_far[0], 0), QByteArray());
    m_utils->openDrawer();
    QCOMPARE(received(m_far[1], 6), kCarriageReturns);
}

void TestDevices::drawerThroughTheReceiptPrinter_data()
{
    QTest::addColumn<QString>("cashDraw");
    QTest::addColumn<QString>("receiptMode");
    QTest::addColumn<QByteArray>("kick"); // empty: nothing goes to the spooler
    QTest::newRow("SLIP80") << "SLIP80"
                            << "slip" << bytesOf({27, 112, 48, 55, 121});
    QTest::newRow("SLIP40") << "SLIP40"
                            << "slip40" << bytesOf({27, 112, 48, 55, 121});
    QTest::newRow("SLIP80 on a page printer: nothing") << "SLIP80"
                                                       << "page" << QByteArray();
}

// The drawer on the receipt printer: the engine hands the kick code to the spooler for the receipt
// printer's queue; no serial port is touched.
void TestDevices::drawerThroughTheReceiptPrinter()
{
    QFETCH(QString, cashDraw);
    QFETCH(QString, receiptMode);
    QFETCH(QByteArray, kick);
    QTemporaryDir spooler;
    QFile script(spooler.filePath(QStringLiteral("lpr")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "here=$(dirname \"$0\")\n"
                 "printf '%s\\n' \"$@\" > \"$here/args\"\n"
                 "for last; do :; done\n"
                 "cp \"$last\" \"$here/spooled\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", spooler.path().toLocal8Bit() + ':' + m_path);

    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", cashDraw);
    setting("/ReceiptPrinter/Mode", receiptMode);
    setting("/ReceiptPrinter/PrinterName", QStringLiteral("receipts"));
    load();
    QVERIFY(!m_utils->drawerPort);
    QVERIFY(m_utils->hasCashDraw());
    m_utils->openDrawer();

    if (kick.isEmpty()) {
        QVERIFY(!QFileInfo::exists(spooler.filePath(QStringLiteral("args"))));
    } else {
        const QStringList args = QString::fromLocal8Bit(readFile(spooler.filePath(QStringLiteral("args"))))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 5);
        QCOMPARE(args.mid(0, 4), QStringList({"-P", "receipts", "-o", "raw"}));
        QCOMPARE(readFile(spooler.filePath(QStringLiteral("spooled"))), kick);
        QVERIFY(!QFileInfo::exists(args.at(4)));
    }
    QCOMPARE(received(m_far[0], 0), QByteArray());
    QCOMPARE(received(m_far[1], 0), QByteArray());
}

void TestDevices::nothingToSendTo_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("drawer");
    QTest::addColumn<bool>("hasDrawer");
    QTest::newRow("no ports") << "None"
                              << "None" << false;
    QTest::newRow("nothing set") << QString() << QString() << false;
    // The ports are there but did not open: their bytes are lost without notice.
    QTest::newRow("devices that are not there") << "COM1"
                                                << "COM2" << true;
}

void TestDevices::nothingToSendTo()
{
    QFETCH(QString, pole);
    QFETCH(QString, drawer);
    QFETCH(bool, hasDrawer);
    if (!pole.isNull())
        setting("/Global/DisplayPole", pole);
    if (!drawer.isNull())
        setting("/Global/CashDraw", drawer);
    Platform::setSerialDevice(QStringLiteral("COM1"), m_dir->filePath(QStringLiteral("absent1")));
    Platform::setSerialDevice(QStringLiteral("COM2"), m_dir->filePath(QStringLiteral("absent2")));
    load();
    QCOMPARE(m_utils->hasCashDraw(), hasDrawer);
    m_utils->poleDisplay(QStringLiteral("Till Closed"), QString());
    m_utils->openDrawer();
    QCOMPARE(received(m_far[0], 0), QByteArray());
    QCOMPARE(received(m_far[1], 0), QByteArray());
}

// The display's far end goes away in mid-session: the writes fail, the calls return, and the drawer
// on the other port still opens.
void TestDevices::failedWriteIsNotFatal()
{
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    setting("/Global/CashDraw", QStringLiteral("COM2"));
    load();
    m_far[0].close();
    m_pairs[0]->kill();
    QVERIFY(m_pairs[0]->waitForFinished(5000));
    m_utils->poleDisplay(QStringLiteral("Tea"), QStringLiteral("12.50"));
    m_utils->poleDisplay(QStringLiteral("Till Closed"), QString());
    m_utils->openDrawer();
    QCOMPARE(received(m_far[1], 6), kCarriageReturns);
}

void TestDevices::hasCashDraw_data()
{
    QTest::addColumn<QString>("atLoad");    // "/Global/CashDraw" when the ports are built; null: not set
    QTest::addColumn<QString>("afterLoad"); // set after the load; null: unchanged
    QTest::addColumn<bool>("expected");
    QTest::newRow("COM1, shared with the display") << "COM1" << QString() << true;
    QTest::newRow("COM2") << "COM2" << QString() << true;
    QTest::newRow("SLIP80") << "SLIP80" << QString() << true;
    QTest::newRow("SLIP40") << "SLIP40" << QString() << true;
    QTest::newRow("slip80 in lower case") << "slip80" << QString() << false;
    QTest::newRow("None") << "None" << QString() << false;
    QTest::newRow("not set") << QString() << QString() << false;
    QTest::newRow("COM3") << "COM3" << QString() << false;
    // The printer route is read at each call, the serial port only at a load.
    QTest::newRow("SLIP80 chosen after the load") << "None"
                                                  << "SLIP80" << true;
    QTest::newRow("port kept until the next load") << "COM2"
                                                   << "None" << true;
}

void TestDevices::hasCashDraw()
{
    QFETCH(QString, atLoad);
    QFETCH(QString, afterLoad);
    QFETCH(bool, expected);
    setting("/Global/DisplayPole", QStringLiteral("COM1"));
    if (!atLoad.isNull())
        setting("/Global/CashDraw", atLoad);
    load();
    if (!afterLoad.isNull())
        setting("/Global/CashDraw", afterLoad);
    QCOMPARE(m_utils->hasCashDraw(), expected);
}

KELVARIN_TEST_MAIN(TestDevices)
#include "tst_devices.moc"
