/*
 * Tests the Platform hooks that stand in for the system: the clock behind now() and today(), the
 * sleeper, the exit handler, and the mapping from port names to serial device paths. Each setter
 * returns the hook it replaces, which is an empty function when none was set, and passing an empty
 * function brings back the system behaviour. The serial cases compare strings only: COM1 and COM2
 * map to /dev/ttyS0 and /dev/ttyS1 in any case and with blanks trimmed, paths pass through, other
 * names give an empty string, and an override takes precedence until it is set to an empty device.
 */
#include "TestMain.h"

#include "core/Platform.h"


// The replaceable clock, sleeper, exit and serial device names. Every hook is put back to the system
// one after each test, so a test that fails half-way leaves nothing behind.
class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // This test only maps names and never opens a device, so it sees the real mapping.
    void initTestCase() { qunsetenv("KELVARIN_TEST_NO_SERIAL"); }
    void cleanup();

    void clockIsReplaceable();
    void setClockReturnsTheReplacedClock();
    void sleeperGetsTheSeconds();
    void exitHandlerGetsTheCodeAndReturns();
    void serialDevice_data();
    void serialDevice();
    void removedOverrideBringsBackTheDevice();
};

void TestPlatform::cleanup()
{
    Platform::setClock({});
    Platform::setSleeper({});
    Platform::setExitHandler({});
    // COM1, COM2 and SLIP40 are the only ports the tests below override; an empty device removes
    // an override.
    for (const char* port : {"COM1", "COM2", "SLIP40"})
        Platform::setSerialDevice(QLatin1String(port), QString());
}

void TestPlatform::clockIsReplaceable()
{
    // 2009 is no leap year, so three seconds after 23:59:58 on 28 February is 00:00:01 on 1 March,
    // and today() follows that date.
    QDateTime fixed(QDate(2009, 2, 28), QTime(23, 59, 58));
    Platform::setClock([&fixed] { return fixed; });
    QCOMPARE(Platform::now(), fixed);
    QCOMPARE(Platform::today(), QDate(2009, 2, 28));

    // Asked again on every call, so a test can move time on.
    fixed = fixed.addSecs(3);
    QCOMPARE(Platform::now(), QDateTime(QDate(2009, 3, 1), QTime(0, 0, 1)));
    QCOMPARE(Platform::today(), QDate(2009, 3, 1));

    // With the empty clock, now() must fall between two system readings taken around it.
    Platform::setClock({});
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Platform::now();
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY2(before <= now && now <= after, qPrintable(now.toString(Qt::ISODate)));
    // The date is checked against both readings because the calls may straddle midnight.
    QVERIFY(Platform::today() >= before.date() && Platform::today() <= after.date());
}

void TestPlatform::setClockReturnsTheReplacedClock()
{
    const QDateTime first(QDate(2010, 1, 1), QTime(8, 0));
    const QDateTime second(QDate(2011, 6, 15), QTime(17, 30));
    // Empty because cleanup cleared the clock hook before this test ran.
    QVERIFY(!Platform::setClock([first] { return first; }));

    const std::function<QDateTime()> replaced = Platform::setClock([second] { return second; });
    QVERIFY(replaced);
    QCOMPARE(replaced(), first);
    // The returned hook is still the first lambda and can be called directly while the second one
    // is installed.
    QCOMPARE(Platform::now(), second);

    // What a test puts back is what runs again.
    Platform::setClock(replaced);
    QCOMPARE(Platform::now(), first);
}

void TestPlatform::sleeperGetsTheSeconds()
{
    QList<int> waits;
    QVERIFY(!Platform::setSleeper([&waits](int seconds) { waits << seconds; }));
    // An hour each: were either slept for real, the test would not end.
    Platform::sleepSeconds(3600);
    Platform::sleepSeconds(7200);
    QCOMPARE(waits, (QList<int>{3600, 7200}));

    // Clearing returns the capturing lambda, so calls made through it still append to waits.
    const std::function<void(int)> replaced = Platform::setSleeper({});
    QVERIFY(replaced);
    replaced(2);
    QCOMPARE(waits, (QList<int>{3600, 7200, 2}));
}

void TestPlatform::exitHandlerGetsTheCodeAndReturns()
{
    QList<int> codes;
    QVERIFY(!Platform::setExitHandler([&codes](int code) { codes << code; }));
    Platform::exit(3);
    // Still running: the handler took the exit.
    QCOMPARE(codes, QList<int>{3});
    Platform::exit(0);
    QCOMPARE(codes, (QList<int>{3, 0}));

    // As with the sleeper, the removed handler stays callable and still records codes.
    const std::function<void(int)> replaced = Platform::setExitHandler({});
    QVERIFY(replaced);
    replaced(7);
    QCOMPARE(codes, (QList<int>{3, 0, 7}));
}

// Names only: no device is ever opened here.
void TestPlatform::serialDevice_data()
{
    QTest::addColumn<QString>("overridePort"); // empty: no override
    QTest::addColumn<QString>("overrideDevice");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");

    // Only COM1 and COM2 have a fixed device; COM3 and SLIP40 give an empty string unless
    // overridden.
    QTest::newRow("COM1") << QString() << QString() << QStringLiteral("COM1") << QStringLiteral("/dev/ttyS0");
    QTest::newRow("COM2") << QString() << QString() << QStringLiteral("COM2") << QStringLiteral("/dev/ttyS1");
    QTest::newRow("lower case com1") << QString() << QString() << QStringLiteral("com1")
                                     << QStringLiteral("/dev/ttyS0");
    QTest::newRow("COM2 with blanks") << QString() << QString() << QStringLiteral(" COM2 ")
                                      << QStringLiteral("/dev/ttyS1");
    QTest::newRow("None") << QString() << QString() << QStringLiteral("None") << QString();
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
    QTest::newRow("SLIP40 is no port") << QString() << QString() << QStringLiteral("SLIP40") << QString();
    QTest::newRow("COM3 is no port") << QString() << QString() << QStringLiteral("COM3") << QString();
    QTest::newRow("path as it is") << QString() << QString() << QStringLiteral("/tmp/x") << QStringLiteral("/tmp/x");

    const QString pty = QStringLiteral("/dev/pts/7");
    // Override rows set COM1, which cleanup removes again before the next row.
    QTest::newRow("override") << QStringLiteral("COM1") << pty << QStringLiteral("COM1") << pty;
    // The override name and the looked-up name differ in case, yet they match.
    QTest::newRow("override, any case") << QStringLiteral("com1") << pty << QStringLiteral("Com1") << pty;
    QTest::newRow("override leaves COM2")
        << QStringLiteral("COM1") << pty << QStringLiteral("COM2") << QStringLiteral("/dev/ttyS1");
}

void TestPlatform::serialDevice()
{
    QFETCH(QString, overridePort);
    QFETCH(QString, overrideDevice);
    QFETCH(QString, port);
    QFETCH(QString, device);

    // Rows with an empty overridePort install nothing, so the lookup sees only the built-in
    // mapping.
    if (!overridePort.isEmpty())
        Platform::setSerialDevice(overridePort, overrideDevice);
    QCOMPARE(Platform::serialDevice(port), device);
}

void TestPlatform::removedOverrideBringsBackTheDevice()
{
    Platform::setSerialDevice(QStringLiteral("COM2"), QStringLiteral("/dev/pts/3"));
    Platform::setSerialDevice(QStringLiteral("SLIP40"), QStringLiteral("/dev/pts/4"));
    QCOMPARE(Platform::serialDevice(QStringLiteral("COM2")), QStringLiteral("/dev/pts/3"));
    QCOMPARE(Platform::serialDevice(QStringLiteral("SLIP40")), QStringLiteral("/dev/pts/4"));

    // Lower-case com2 removes the override that was set as COM2. Afterwards COM2 falls back to
    // /dev/ttyS1, while SLIP40, which has no built-in device, gives an empty string.
    Platform::setSerialDevice(QStringLiteral("com2"), QString());
    Platform::setSerialDevice(QStringLiteral("SLIP40"), QString());
    QCOMPARE(Platform::serialDevice(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
    QCOMPARE(Platform::serialDevice(QStringLiteral("SLIP40")), QString());
}

KELVARIN_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
