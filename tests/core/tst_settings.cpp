/*
 * Tests the settings store and its catalogue: the typed readers (`flag`, `number`, `amount`,
 * `text`) give a stored value when there is one, else an explicit default, else the catalogue's
 * reader default. `find` maps a full key to its catalogue entry, including per-user and numbered
 * prefix entries, and `dialogDefault` gives what the settings dialog shows. `init` and `cleanup`
 * give each test function, and each data row, an emptied store behind the shared `settings`
 * pointer and remove its file afterwards. `reopen` stands in for a new program run by writing the
 * file out and reading it back. Most checks are data-driven; `readAs` picks the reader from the
 * QVariant type of each row's value.
 */
#include "TestMain.h"

#include "core/Settings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>

// The settings store and its catalogue. Every test starts from an empty store in the private
// settings folder of the test run and throws it away afterwards.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshStoreGivesReaderDefaults_data();
    void freshStoreGivesReaderDefaults();
    void dialogAndReaderDefaults_data();
    void dialogAndReaderDefaults();
    void slipCodeDefaults_data();
    void slipCodeDefaults();
    void installFolderCarriesItsDefaults();
    void findResolvesPrefixKeys_data();
    void findResolvesPrefixKeys();
    void userNamesAndLetterCaseMakeSeparateKeys();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
    void explicitDefaultOverridesCatalogue_data();
    void explicitDefaultOverridesCatalogue();
    void catalogueIsWellFormed();
    void generatedFamiliesAreComplete();
    void secureKeepsTheFileOwnerOnly_data();
    void secureKeepsTheFileOwnerOnly();

private:
    static void reopen();
};

// Reads `key` with the reader that suits the type of `sample`; with a valid `explicitDefault` the
// reader gets that default instead of the catalogue's.
static QVariant readAs(const QString& key, const QVariant& sample, const QVariant& explicitDefault = {})
{
    // An invalid QVariant is the only "no default" signal. QVariant(QString()) is valid, so an
    // explicit empty text is still passed to the reader, as the "empty text" row needs.
    const bool given = explicitDefault.isValid();
    // The reader follows the sample's type: QVariant(0.6) goes to `amount` and QVariant(0) to
    // `number`. Every other type, including QString and an invalid variant, falls through to
    // `text`.
    switch (sample.typeId()) {
    case QMetaType::Bool:
        return given ? Settings::flag(key, explicitDefault.toBool()) : Settings::flag(key);
    case QMetaType::Int:
        return given ? Settings::number(key, explicitDefault.toInt()) : Settings::number(key);
    case QMetaType::Double:
        return given ? Settings::amount(key, explicitDefault.toDouble()) : Settings::amount(key);
    default:
        return given ? Settings::text(key, explicitDefault.toString()) : Settings::text(key);
    }
}

// Gives only the permission bits of the file, or -1 when stat fails. A check against 0600
// therefore ignores the file-type bits.
static int fileMode(const QString& path)
{
    struct stat st {
    };
    // QFile::encodeName turns the path into the local file-system encoding that the POSIX call
    // expects.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Masking with 0777 keeps the read/write/execute bits for owner, group and others and drops
    // setuid, setgid and sticky.
    return int(st.st_mode & 0777);
}

// QTest runs this before each test function, once per data row. Clearing drops whatever an earlier
// run left in the file, so reads start from catalogue defaults.
void TestSettings::init()
{
    // `settings` must point at an open store before any test touches it; `cleanup` and `reopen`
    // rely on it being non-null.
    settings = Settings::open();
    settings->clear();
}

void TestSettings::cleanup()
{
    // The file name is taken before the store is deleted, since the pointer is gone afterwards.
    const QString path = settings->fileName();
    // Clearing before deleting means the store is emptied before it is destroyed, and then the
    // file is removed outright.
    settings->clear();
    delete settings;
    settings = nullptr;
    QFile::remove(path);
}

// Writes the store out and reads it in again from its file, as the next run of the program would.
// QSettings keeps the values of a file it has read in the process and parses the file again only
// when it changed on disk, so the file is dated a little later first.
void TestSettings::reopen()
{
    // Syncing first puts every value written so far on disk before the object is dropped.
    settings->sync();
    const QString path = settings->fileName();
    delete settings;
    // When the file cannot be opened, its date is left unchanged and the reopened store may still
    // serve values it already had in memory.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite)) {
        // Five seconds later is enough for a modification-time check with one-second resolution to
        // see a change.
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                                 QFileDevice::FileModificationTime));
        file.close();
    }
    // The new store reads the file again; writes made later in the test go to it.
    settings = Settings::open();
}

void TestSettings::freshStoreGivesReaderDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("install folder") << "/Global/InstallDir" << QVariant(QStringLiteral("/opt/ondrema"));
    QTest::newRow("driver") << "/Global/DBDriver" << QVariant(QStringLiteral("QMYSQL3"));
    QTest::newRow("server") << "/Global/DBServer" << QVariant(QStringLiteral("localhost"));
    QTest::newRow("password") << "/Global/DBPassword" << QVariant(QStringLiteral("kqz"));
    // The driver's port has no reader default in the catalogue. `number` with nothing stored still
    // gives 0, which means the driver picks its port.
    QTest::newRow("port: the driver's") << "/Global/DBPport" << QVariant(0);
    QTest::newRow("language") << "/Global/i18n" << QVariant(QStringLiteral("English"));
    QTest::newRow("print logo") << "/Global/PrintLogo" << QVariant(QStringLiteral("/opt/ondrema/powerlogo.png"));
    QTest::newRow("text colour") << "/Global/TextColor" << QVariant(QStringLiteral("#000000"));
    QTest::newRow("button colours") << "/Global/ButtonColourMode" << QVariant(2);
    QTest::newRow("print receipt") << "/Global/PrintReceipt" << QVariant(true);
    QTest::newRow("take out change") << "/Global/TakeOutChange" << QVariant(false);
    QTest::newRow("qty check") << "/Global/QtyCheck" << QVariant(true);
    QTest::newRow("log actions") << "/Global/LogActions" << QVariant(false);
    QTest::newRow("backup command") << "/Global/BackupCmd" << QVariant(QStringLiteral("/opt/ondrema/bin/backup"));
    QTest::newRow("smtp port") << "/Global/SmtpPort" << QVariant(25);
    // Email0 has no row of its own; `find` resolves it through the numbered "/Global/Email" entry.
    QTest::newRow("e-mail history") << "/Global/Email0" << QVariant(QString());
    QTest::newRow("pole port: none opened") << "/Global/DisplayPole" << QVariant(QString());
    QTest::newRow("pole speed") << "/Global/DisplaySpeed" << QVariant(QStringLiteral("1200"));
    QTest::newRow("drawer flow control") << "/Global/CashDrawDSR" << QVariant(QStringLiteral("No"));
    // The bank-note keys form a generated family numbered 1 to 6; one logo and one value are
    // sampled here.
    QTest::newRow("bank note picture") << "/Global/BankNote6Logo" << QVariant(QString());
    QTest::newRow("bank note value") << "/Global/BankNote3Value" << QVariant(0.0);
    QTest::newRow("touch font") << "/Global/TouchFont" << QVariant(QStringLiteral("Veranda"));
    QTest::newRow("touch weight") << "/Global/TouchFontWeight" << QVariant(75);
    QTest::newRow("list font size") << "/Global/ListFontSize" << QVariant(10);
    QTest::newRow("table picker") << "/Global/TableSelectHeight" << QVariant(600);
    QTest::newRow("semper on") << "/Global/Semper/Enabled" << QVariant(false);
    QTest::newRow("semper host") << "/Global/Semper/Host" << QVariant(QStringLiteral("127.0.0.1"));
    QTest::newRow("semper port") << "/Global/Semper/Port" << QVariant(1600);
    QTest::newRow("semper terminal") << "/Global/Semper/Term" << QVariant(QStringLiteral("0101"));
    QTest::newRow("semper framing") << "/Global/Semper/NewVersion" << QVariant(false);
    QTest::newRow("snapscan host") << "/Global/SnapScan/Host" << QVariant(QStringLiteral("pos.snapscan.io"));
    QTest::newRow("printer name") << "/InvoicePrinter/PrinterName" << QVariant(QString());
    QTest::newRow("copies") << "/MailPrinter/NumCopies" << QVariant(0);
    QTest::newRow("margin") << "/LabelPrinter/Margin" << QVariant(0.6);
    QTest::newRow("mode") << "/KitchenPrinter/Mode" << QVariant(QString());
    QTest::newRow("preview") << "/ReceiptPrinter/Preview" << QVariant(QString());
    QTest::newRow("preview font") << "/Misc/PreviewFontSize" << QVariant(8);
    QTest::newRow("preview height") << "/Misc/PreviewHeight" << QVariant(790);
    QTest::newRow("report zoom") << "/Misc/RichTextZoom" << QVariant(2);
    QTest::newRow("report font") << "/Misc/RichTextFont" << QVariant(QStringLiteral("Sans Serif"));
    // The per-user rows resolve through "/Personal/<name>/" prefix entries, whatever user name
    // follows.
    QTest::newRow("style") << "/Personal/GUIStyle/Admin" << QVariant(QStringLiteral("Default"));
    QTest::newRow("touch till") << "/Personal/VendPage/Admin" << QVariant(true);
    QTest::newRow("cash account") << "/Personal/CashAcc/Admin" << QVariant(QStringLiteral("CASH"));
    // Any user name resolves the same way, including one with no stored values.
    QTest::newRow("window top") << "/Personal/top/noone" << QVariant(46);
    QTest::newRow("description column") << "/Personal/DescriptionWidth/Admin" << QVariant(195);
    // The split key is per-user and numbered: user "Admin", section 0.
    QTest::newRow("splitter: end") << "/Personal/split/Admin0" << QVariant(-1);
    QTest::newRow("initials") << "/Volatile/Initials" << QVariant(QString());
    QTest::newRow("debug off") << "/Ulmar/Debug" << QVariant(QString());
}

void TestSettings::freshStoreGivesReaderDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    // `find` is checked first so that a key missing from the catalogue fails with the key named,
    // not as a value mismatch.
    QVERIFY2(Settings::find(key), qPrintable(key));
    // The reader is chosen by the expected value's type, so a row with QVariant(0.0) also checks
    // that the key is read as an amount.
    QCOMPARE(readAs(key, expected), expected);
    // Reading leaves nothing behind.
    QVERIFY(!settings->contains(key));
}

void TestSettings::dialogAndReaderDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("dialog");
    QTest::addColumn<QVariant>("reader");

    // The dialog shows the value in effect: receipts print, the sizes and speeds the program uses.
    QTest::newRow("print receipt") << "/Global/PrintReceipt" << QVariant(true) << QVariant(true);
    QTest::newRow("preview width") << "/Misc/PreviewWidth" << QVariant(525) << QVariant(525);
    QTest::newRow("report lines") << "/Misc/RichTextLines" << QVariant(36) << QVariant(36);
    QTest::newRow("pole speed") << "/Global/DisplaySpeed" << QVariant(QStringLiteral("1200"))
                                << QVariant(QStringLiteral("1200"));
    QTest::newRow("drawer speed") << "/Global/CashDrawSpeed" << QVariant(QStringLiteral("1200"))
                                  << QVariant(QStringLiteral("1200"));
    // Here the dialog's words differ from the reader's value on purpose: "None" stands for the
    // empty port. `catalogueIsWellFormed` lists these keys as exceptions.
    QTest::newRow("pole port") << "/Global/DisplayPole" << QVariant(QStringLiteral("None")) << QVariant(QString());
    QTest::newRow("drawer port") << "/Global/CashDraw" << QVariant(QStringLiteral("None")) << QVariant(QString());
    // The dialog shows the language empty, while the reader gives "English"; both mean the
    // built-in texts.
    QTest::newRow("language") << "/Global/i18n" << QVariant(QString()) << QVariant(QStringLiteral("English"));
    QTest::newRow("semper framing") << "/Global/Semper/NewVersion" << QVariant(false) << QVariant(false);
    QTest::newRow("semper host") << "/Global/Semper/Host" << QVariant(QStringLiteral("127.0.0.1"))
                                 << QVariant(QStringLiteral("127.0.0.1"));
    QTest::newRow("semper terminal") << "/Global/Semper/Term" << QVariant(QStringLiteral("0101"))
                                     << QVariant(QStringLiteral("0101"));
    QTest::newRow("snapscan host") << "/Global/SnapScan/Host" << QVariant(QStringLiteral("pos.snapscan.io"))
                                   << QVariant(QStringLiteral("pos.snapscan.io"));
    QTest::newRow("backup command") << "/Global/BackupCmd" << QVariant(QStringLiteral("/opt/ondrema/bin/backup"))
                                    << QVariant(QStringLiteral("/opt/ondrema/bin/backup"));
    QTest::newRow("red background") << "/Global/RedBg" << QVariant(QStringLiteral("#f8bfbf"))
                                    << QVariant(QStringLiteral("#f8bfbf"));
    QTest::newRow("dark blue background")
        << "/Global/DarkBlueBg" << QVariant(QStringLiteral("#e0e8f8")) << QVariant(QStringLiteral("#e0e8f8"));
    // The dialog shows an empty mode on the "Page" radio and an empty preview unticked.
    QTest::newRow("receipt mode") << "/ReceiptPrinter/Mode" << QVariant(QString()) << QVariant(QString());
    QTest::newRow("kitchen preview") << "/KitchenPrinter/Preview" << QVariant(QString()) << QVariant(QString());
    // Orientation 0 must reach the dialog as an int, not as text.
    QTest::newRow("orientation") << "/LabelPrinter/Orientation" << QVariant(0) << QVariant(0);
    // Keys the dialog does not read give their reader default there too.
    QTest::newRow("not read: driver") << "/Global/DBDriver" << QVariant(QStringLiteral("QMYSQL3"))
                                      << QVariant(QStringLiteral("QMYSQL3"));
    QTest::newRow("not read: margin") << "/InvoicePrinter/Margin" << QVariant(0.6) << QVariant(0.6);
}

void TestSettings::dialogAndReaderDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, dialog);
    QFETCH(QVariant, reader);

    const QVariant given = Settings::dialogDefault(key);
    // The types are compared before the values because QVariant compares numbers across types. An
    // int 0 would equal a double 0.0, and only this line tells them apart.
    QCOMPARE(given.typeId(), dialog.typeId());
    QCOMPARE(given, dialog);
    // The reader is checked in the same row, so the dialog and the program are held to one
    // catalogue entry.
    QCOMPARE(readAs(key, reader), reader);
}

void TestSettings::slipCodeDefaults_data()
{
    // An empty string in a slip column means the code has no default for that paper width.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("slip80");
    QTest::addColumn<QString>("slip40");

    // The bit-image entry holds this template text, not a code list, and is the same for both
    // widths.
    const QString bitImage = QStringLiteral("ESC * m nL nH d1...dk");
    QTest::newRow("BOLD") << "BOLD"
                          << "27,69"
                          << "27,71,33";
    QTest::newRow("BOLDOFF") << "BOLDOFF"
                             << "27,70"
                             << "27,71,32";
    QTest::newRow("EMP") << "EMP"
                         << "27,52"
                         << "27,69,33";
    QTest::newRow("EMPOFF") << "EMPOFF"
                            << "27,53"
                            << "27,69,32";
    QTest::newRow("DOUBLE") << "DOUBLE"
                            << "27,119,1,14"
                            << "27,104,1,14";
    QTest::newRow("DOUBLEOFF") << "DOUBLEOFF"
                               << "27,119,48,20"
                               << "27,104,48,20";
    QTest::newRow("INIT") << "INIT"
                          << "27,120,48,27,67,33,27,106,216,27,106,216,26,106,85"
                          << "";
    QTest::newRow("EOP") << "EOP"
                         << "12"
                         << "";
    QTest::newRow("KICK") << "KICK"
                          << "27,112,48,55,121"
                          << "27,112,48,55,121";
    QTest::newRow("CUT") << "CUT"
                         << ""
                         << "29,86,66,6";
    QTest::newRow("LOGO") << "LOGO"
                          << ""
                          << "28,112,1,48";
    QTest::newRow("BitImage") << "BitImage" << bitImage << bitImage;
    QTest::newRow("ICUT") << "ICUT"
                          << ""
                          << "29,86,66,6";
}

void TestSettings::slipCodeDefaults()
{
    QFETCH(QString, code);
    QFETCH(QString, slip80);
    QFETCH(QString, slip40);

    // The same code name is looked up under the 80-column family and under the 40-column family.
    const QString key80 = QStringLiteral("/SlipCodes/") + code;
    const QString key40 = QStringLiteral("/Slip40Codes/") + code;
    // Both families must carry every code, so a missing entry fails here with the code's name.
    QVERIFY2(Settings::find(key80) && Settings::find(key40), qPrintable(code));
    QCOMPARE(Settings::text(key80), slip80);
    QCOMPARE(Settings::text(key40), slip40);
    // The dialog and the slip engine share every default.
    QCOMPARE(Settings::dialogDefault(key80).toString(), slip80);
    QCOMPARE(Settings::dialogDefault(key40).toString(), slip40);
}

void TestSettings::installFolderCarriesItsDefaults()
{
    // Only the install folder is written. The logo and backup defaults below are built from it
    // when they are read, not stored.
    Settings::write(QStringLiteral("/Global/InstallDir"), QStringLiteral("/srv/till"));

    // The reader default follows the written folder: "/srv/till" gives "/srv/till/powerlogo.png".
    QCOMPARE(Settings::text(QStringLiteral("/Global/PrintLogo")), QStringLiteral("/srv/till/powerlogo.png"));
    QCOMPARE(Settings::dialogDefault(QStringLiteral("/Global/PrintLogo")).toString(),
             QStringLiteral("/srv/till/powerlogo.png"));
    QCOMPARE(Settings::text(QStringLiteral("/Global/BackupCmd")), QStringLiteral("/srv/till/bin/backup"));
    QCOMPARE(Settings::dialogDefault(QStringLiteral("/Global/BackupCmd")).toString(), QStringLiteral("/srv/till/bin/backup"));
    // The business services look for a logo that was never set with their own empty default.
    QCOMPARE(Settings::text(QStringLiteral("/Global/PrintLogo"), QString()), QString());

    // A stored value is not moved with the folder.
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("/opt/ondrema/powerlogo.png"));
    QCOMPARE(Settings::text(QStringLiteral("/Global/PrintLogo")), QStringLiteral("/opt/ondrema/powerlogo.png"));
    // Nor is the install folder itself rebuilt from what it holds.
    QCOMPARE(Settings::text(QStringLiteral("/Global/InstallDir")), QStringLiteral("/srv/till"));
}

void TestSettings::findResolvesPrefixKeys_data()
{
    QTest::addColumn<QString>("key");
    // Rows whose key `find` should reject carry an empty entry. The test maps a null result to an
    // empty string so the two compare equal.
    QTest::addColumn<QString>("entry"); // empty: unknown

    QTest::newRow("exact") << "/Global/Semper/Port"
                           << "/Global/Semper/Port";
    QTest::newRow("generated printer key") << "/MailPrinter/Mode"
                                           << "/MailPrinter/Mode";
    QTest::newRow("bank note") << "/Global/BankNote4Value"
                               << "/Global/BankNote4Value";
    // Per-user keys resolve to the prefix entry, which ends in "/". The user name may hold blanks
    // or consist only of digits.
    QTest::newRow("user") << "/Personal/GUIStyle/Admin"
                          << "/Personal/GUIStyle/";
    QTest::newRow("user with blanks") << "/Personal/VendPage/Mary Jane"
                                      << "/Personal/VendPage/";
    QTest::newRow("user named by digits") << "/Personal/width/007"
                                          << "/Personal/width/";
    QTest::newRow("column width") << "/Personal/AmountWidth/Admin"
                                  << "/Personal/AmountWidth/";
    QTest::newRow("user then section") << "/Personal/split/Admin12"
                                       << "/Personal/split/";
    // A numbered key resolves when only digits follow the prefix: Email0 and Email9 both give
    // "/Global/Email".
    QTest::newRow("e-mail 0") << "/Global/Email0"
                              << "/Global/Email";
    QTest::newRow("e-mail 9") << "/Global/Email9"
                              << "/Global/Email";
    // The prefix itself, with no number, also finds the entry.
    QTest::newRow("prefix itself") << "/Global/Email"
                                   << "/Global/Email";

    // A letter after the numbered prefix is rejected, so the prefix match is not a plain "starts
    // with".
    QTest::newRow("e-mail without number") << "/Global/EmailX"
                                           << "";
    // The split key needs a section number after the user name; "Admin" alone matches nothing.
    QTest::newRow("split without section") << "/Personal/split/Admin"
                                           << "";
    // DBName is a plain entry. A trailing digit does not make it numbered, so "DBName2" is
    // unknown.
    QTest::newRow("plain key is no prefix") << "/Global/DBName2"
                                            << "";
    QTest::newRow("prefix without its slash") << "/Personal/GUIStyle"
                                              << "";
    // Lookups are case-sensitive in every part: group, key name and the slip code name.
    QTest::newRow("lower-case group") << "/global/Semper/Port"
                                      << "";
    QTest::newRow("lower-case key") << "/Global/Semper/port"
                                    << "";
    QTest::newRow("per-user group in other case") << "/Personal/guistyle/Admin"
                                                  << "";
    QTest::newRow("slip code in other case") << "/SlipCodes/Bold"
                                             << "";
    // Without the leading slash a key matches nothing, even when the rest is exact.
    QTest::newRow("without leading slash") << "Global/DBName"
                                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSettings::findResolvesPrefixKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, entry);

    const Settings::Entry* e = Settings::find(key);
    // A null result is mapped to an empty QString so that unknown keys compare against the empty
    // entry column.
    QCOMPARE(e ? e->key : QString(), entry);
}

void TestSettings::userNamesAndLetterCaseMakeSeparateKeys()
{
    // Four user names are written that differ only in letter case or blanks, and each must keep
    // its own value.
    const QString style = QStringLiteral("/Personal/GUIStyle/");
    Settings::write(style + QStringLiteral("mary"), QStringLiteral("Fusion"));
    Settings::write(style + QStringLiteral("Mary"), QStringLiteral("Windows"));
    Settings::write(style + QStringLiteral("Mary Jane"), QStringLiteral("Polymer"));
    Settings::write(style + QStringLiteral(" Mary"), QStringLiteral("Motif"));
    // The same port under spellings that are not the Semper port.
    Settings::write(QStringLiteral("/global/semper/port"), 2000);
    Settings::write(QStringLiteral("/Global/Semper/port"), 3000);
    Settings::write(QStringLiteral("/Global/SEMPER/Port"), 4000);

    // Pass 0 reads from the store that was written, and pass 1 reads after a reopen from the file.
    // The reopen at the end of pass 1 only leaves a fresh store for cleanup.
    for (int pass = 0; pass < 2; ++pass) {
        const QString when = pass == 0 ? QStringLiteral("before reopening") : QStringLiteral("after reopening");
        QVERIFY2(Settings::text(style + QStringLiteral("mary")) == QStringLiteral("Fusion"), qPrintable(when));
        QVERIFY2(Settings::text(style + QStringLiteral("Mary")) == QStringLiteral("Windows"), qPrintable(when));
        QVERIFY2(Settings::text(style + QStringLiteral("Mary Jane")) == QStringLiteral("Polymer"), qPrintable(when));
        QVERIFY2(Settings::text(style + QStringLiteral(" Mary")) == QStringLiteral("Motif"), qPrintable(when));
        // "MARY" was never written, so it falls back to the catalogue default, as does "MaryJane"
        // without the blank.
        QVERIFY2(Settings::text(style + QStringLiteral("MARY")) == QStringLiteral("Default"), qPrintable(when));
        QVERIFY2(Settings::text(style + QStringLiteral("MaryJane")) == QStringLiteral("Default"), qPrintable(when));
        // The exact Semper key was never written, so none of the other spellings reach it and it
        // still reads its default 1600.
        QVERIFY2(Settings::number(QStringLiteral("/Global/Semper/Port")) == 1600, qPrintable(when));
        QVERIFY2(Settings::number(QStringLiteral("/global/semper/port")) == 2000, qPrintable(when));
        reopen();
    }
}

void TestSettings::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    // Each switch is written against its default, so a value that reads back as the default fails.
    QTest::newRow("switch off, default on") << "/Global/PrintReceipt" << QVariant(false);
    QTest::newRow("switch on, default off") << "/Global/FullScreen" << QVariant(true);
    QTest::newRow("per-user switch off") << "/Personal/VendPage/Mary Jane" << QVariant(false);
    QTest::newRow("number") << "/Global/SmtpPort" << QVariant(2525);
    QTest::newRow("number zero") << "/Global/ButtonColourMode" << QVariant(0);
    QTest::newRow("negative number") << "/Personal/left/Admin" << QVariant(-8);
    QTest::newRow("numbered number") << "/Personal/split/Admin3" << QVariant(412);
    // The driver's port has no catalogue default, so a stored value must still come back.
    QTest::newRow("driver's port") << "/Global/DBPport" << QVariant(3307);
    QTest::newRow("amount") << "/Global/BankNote2Value" << QVariant(50.5);
    QTest::newRow("amount zero") << "/ReceiptPrinter/Margin" << QVariant(0.0);
    QTest::newRow("small amount") << "/InvoicePrinter/Margin" << QVariant(0.05);
    QTest::newRow("text") << "/Global/SmtpServer" << QVariant(QStringLiteral("mail.example.org"));
    QTest::newRow("text with blanks") << "/Global/BackupCmd" << QVariant(QStringLiteral("cp -f %1 /media/usb"));
    // Text that looks like a boolean must come back as the text "true", since `readAs` picks the
    // text reader from the QString sample.
    QTest::newRow("text looking like a switch") << "/Global/Semper/Term" << QVariant(QStringLiteral("true"));
    QTest::newRow("text with accents") << "/Volatile/Initials" << QVariant(QStringLiteral("Zoë"));
    QTest::newRow("numbered text") << "/Global/Email4" << QVariant(QStringLiteral("a@example.org"));
    // An emptied text must read back empty, not as the "English" default. A stored empty value
    // therefore counts as present.
    QTest::newRow("emptied text") << "/Global/i18n" << QVariant(QString());
    QTest::newRow("code list") << "/Slip40Codes/CUT" << QVariant(QStringLiteral("29,86,65,0"));
    QTest::newRow("colour") << "/Global/BlueBg" << QVariant(QStringLiteral("#0a0b0c"));
    QTest::newRow("word") << "/LabelPrinter/Mode" << QVariant(QStringLiteral("slip40"));
}

void TestSettings::writtenValueReadsBack()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    Settings::write(key, value);
    // This read comes from the store still in memory.
    QCOMPARE(readAs(key, value), value);
    // Read again from what the store wrote to its file.
    reopen();
    // After `reopen` the value comes from the file, which checks how the store writes and parses
    // each type.
    QCOMPARE(readAs(key, value), value);
}

void TestSettings::explicitDefaultOverridesCatalogue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<QVariant>("expected");

    // An invalid QVariant in the stored column means nothing is written before the read.
    const QVariant none;
    QTest::newRow("switch") << "/Global/PrintReceipt" << QVariant(false) << none << QVariant(false);
    QTest::newRow("number") << "/Misc/PreviewWidth" << QVariant(530) << none << QVariant(530);
    QTest::newRow("amount") << "/KitchenPrinter/Margin" << QVariant(1.25) << none << QVariant(1.25);
    QTest::newRow("text") << "/Global/i18n" << QVariant(QStringLiteral("Deutsch")) << none
                          << QVariant(QStringLiteral("Deutsch"));
    // An explicit empty default beats a catalogue default that is not empty.
    QTest::newRow("empty text") << "/Global/InstallDir" << QVariant(QString()) << none << QVariant(QString());
    QTest::newRow("driver's port") << "/Global/DBPport" << QVariant(5432) << none << QVariant(5432);
    // A key unknown to the catalogue still gets the explicit default from its reader.
    QTest::newRow("unknown key") << "/Global/NoSuchKey" << QVariant(7) << none << QVariant(7);
    // A stored value wins over any default.
    QTest::newRow("stored switch") << "/Global/PrintReceipt" << QVariant(true) << QVariant(false) << QVariant(false);
    QTest::newRow("stored number") << "/Misc/PreviewWidth" << QVariant(530) << QVariant(600) << QVariant(600);
    // A stored text that is not a number gives the reader's default.
    QTest::newRow("unreadable number") << "/Global/SmtpPort" << QVariant(587) << QVariant(QStringLiteral("x"))
                                       << QVariant(587);
    QTest::newRow("unreadable amount") << "/Global/BankNote1Value" << QVariant(10.0) << QVariant(QStringLiteral("ten"))
                                       << QVariant(10.0);
}

void TestSettings::explicitDefaultOverridesCatalogue()
{
    QFETCH(QString, key);
    QFETCH(QVariant, given);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    // The store is written only for rows that have a stored value, so every other row reads an
    // empty store.
    if (stored.isValid())
        Settings::write(key, stored);
    // The reader is chosen by `expected`'s type, and `given` is handed to it as the explicit
    // default.
    QCOMPARE(readAs(key, expected, given), expected);
}

void TestSettings::catalogueIsWellFormed()
{
    // Colour names must be lower-case hex with six digits: "#0a0b0c" passes, while "#0A0B0C" and
    // "#abc" fail.
    const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{6}$"));
    // A code list is empty, or comma-separated numbers of one to three digits. The empty case lets
    // empty slip defaults through.
    const QRegularExpression codeList(QStringLiteral("^([0-9]{1,3}(,[0-9]{1,3})*)?$"));
    // Each segment is a slash followed by letters or digits, with an optional trailing slash.
    // "/Personal/GUIStyle/" matches and "Global/DBName" does not.
    const QRegularExpression keyShape(QStringLiteral("^(/[A-Za-z0-9]+)+/?$"));

    // Returns an empty string when the value fits the entry's form, otherwise a short reason that
    // the caller puts into the failure message.
    const auto fitsForm = [&](const Settings::Entry& e, const QVariant& v) -> QString {
        switch (e.form) {
        case Settings::Form::Switch:
            return v.typeId() == QMetaType::Bool ? QString() : QStringLiteral("not a bool");
        case Settings::Form::Number:
            return v.typeId() == QMetaType::Int ? QString() : QStringLiteral("not an int");
        case Settings::Form::Amount:
            return v.typeId() == QMetaType::Double ? QString() : QStringLiteral("not a double");
        case Settings::Form::Text:
        case Settings::Form::Word:
            return v.typeId() == QMetaType::QString ? QString() : QStringLiteral("not a text");
        case Settings::Form::Colour:
            return v.typeId() == QMetaType::QString && colour.match(v.toString()).hasMatch()
                       ? QString()
                       : QStringLiteral("not a colour name");
        case Settings::Form::CodeList: {
            if (v.typeId() != QMetaType::QString || !codeList.match(v.toString()).hasMatch())
                return QStringLiteral("not a code list");
            // The pattern allows up to 999, so each number is checked against 255 separately;
            // "29,300" passes the pattern but fails here.
            const QStringList bytes = v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString& b : bytes) {
                if (b.toInt() > 255)
                    return QStringLiteral("code above 255");
            }
            return QString();
        }
        }
        // Reached only for a form value that none of the cases above names.
        return QStringLiteral("unknown form");
    };

    // The one key without a default of its own: its reader passes the driver's port.
    const QSet<QString> noReaderDefault{QStringLiteral("/Global/DBPport")};
    // Keys the dialog shows in words of its own: "None" for the empty port, and a language applied
    // as empty (the built-in texts, as "English" gives them).
    const QSet<QString> ownWords{QStringLiteral("/Global/DisplayPole"), QStringLiteral("/Global/CashDraw"),
                                 QStringLiteral("/Global/i18n")};

    QSet<QString> seen;
    QVERIFY(!Settings::catalogue().isEmpty());
    for (const Settings::Entry& e : Settings::catalogue()) {
        const char* key = qPrintable(e.key);
        QVERIFY2(keyShape.match(e.key).hasMatch(), key);
        // A repeated key would make `find` return the first of the two, so duplicates are refused.
        QVERIFY2(!seen.contains(e.key), key);
        seen.insert(e.key);
        // Only per-user keys end in "/"; numbered ones end just before their number.
        QVERIFY2(e.key.endsWith(QLatin1Char('/')) == e.perUser, key);
        // A numbered entry must not end in a digit, or the number of a full key could not be
        // separated from the prefix.
        QVERIFY2(!e.numbered || !e.key.back().isDigit(), key);
        // Every key finds its own row, not an earlier prefix.
        QVERIFY2(Settings::find(e.key) == &e, key);

        // The dialog default is optional; an invalid one means the dialog does not read this key.
        if (e.dialogDefault.isValid()) {
            const QString fault = fitsForm(e, e.dialogDefault);
            QVERIFY2(fault.isEmpty(), qPrintable(e.key + QStringLiteral(" dialog default: ") + fault));
            // The dialog shows the value in effect, or "OK" would store another one.
            if (!ownWords.contains(e.key))
                QVERIFY2(e.dialogDefault == e.readerDefault,
                         qPrintable(e.key + QStringLiteral(": the dialog shows ") + e.dialogDefault.toString() +
                                    QStringLiteral(", the program reads ") + e.readerDefault.toString()));
        }
        // The driver's port must have no reader default, and the form check below is skipped for
        // it.
        if (noReaderDefault.contains(e.key)) {
            QVERIFY2(!e.readerDefault.isValid(), key);
            continue;
        }
        // Every other entry needs a reader default of the type its form names.
        QVERIFY2(e.readerDefault.isValid(), key);
        const QString fault = fitsForm(e, e.readerDefault);
        QVERIFY2(fault.isEmpty(), qPrintable(e.key + QStringLiteral(" reader default: ") + fault));
    }
}

void TestSettings::generatedFamiliesAreComplete()
{
    const QStringList groups{QStringLiteral("/ReceiptPrinter"), QStringLiteral("/InvoicePrinter"),
                             QStringLiteral("/MailPrinter"), QStringLiteral("/LabelPrinter"),
                             QStringLiteral("/KitchenPrinter")};
    const QStringList printerKeys{QStringLiteral("PrinterName"), QStringLiteral("Orientation"),
                                  QStringLiteral("PageSize"),    QStringLiteral("ColorMode"),
                                  QStringLiteral("NumCopies"),   QStringLiteral("Margin"),
                                  QStringLiteral("Mode"),        QStringLiteral("Preview")};
    // Five groups with eight names each, minus the mail printer's preview, means 39 keys must be
    // found.
    for (const QString& group : groups) {
        for (const QString& name : printerKeys) {
            const QString key = group + QLatin1Char('/') + name;
            // The mail printer always prints straight away: it keeps no preview switch.
            const bool kept = !(group == QStringLiteral("/MailPrinter") && name == QStringLiteral("Preview"));
            QVERIFY2(bool(Settings::find(key)) == kept, qPrintable(key));
        }
    }
    // Notes 1 to 6 each need a text logo and an amount value, and 0 and 7 below must be absent.
    // This pins the family to exactly that range.
    for (int n = 1; n <= 6; ++n) {
        const Settings::Entry* logo = Settings::find(QStringLiteral("/Global/BankNote%1Logo").arg(n));
        const Settings::Entry* value = Settings::find(QStringLiteral("/Global/BankNote%1Value").arg(n));
        QVERIFY2(logo && logo->form == Settings::Form::Text, qPrintable(QString::number(n)));
        QVERIFY2(value && value->form == Settings::Form::Amount, qPrintable(QString::number(n)));
    }
    QVERIFY(!Settings::find(QStringLiteral("/Global/BankNote0Logo")));
    QVERIFY(!Settings::find(QStringLiteral("/Global/BankNote7Value")));

    int slipCodes = 0;
    for (const Settings::Entry& e : Settings::catalogue()) {
        if (e.key.startsWith(QStringLiteral("/SlipCodes/")) || e.key.startsWith(QStringLiteral("/Slip40Codes/")))
            ++slipCodes;
    }
    // Both slip families must have exactly 13 entries, the codes listed in `slipCodeDefaults`.
    QCOMPARE(slipCodes, 2 * 13);
}

void TestSettings::secureKeepsTheFileOwnerOnly_data()
{
    QTest::addColumn<bool>("writtenBefore");

    // With nothing stored the file may not exist yet, and `secure` must still leave a file behind.
    QTest::newRow("nothing stored yet") << false;
    QTest::newRow("file already written") << true;
}

void TestSettings::secureKeepsTheFileOwnerOnly()
{
    QFETCH(bool, writtenBefore);

    const QString path = settings->fileName();
    if (writtenBefore) {
        Settings::write(QStringLiteral("/Global/DBServer"), QStringLiteral("db.local"));
        settings->sync();
        QVERIFY(QFileInfo::exists(path));
        // A file first written with 0644 checks that `secure` narrows the mode of an existing
        // file, not only of a file it creates.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
    }

    Settings::secure(settings);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    // Exactly 0600 is required: read and write for the owner only, with every group and other bit
    // cleared.
    QCOMPARE(fileMode(path), 0600);

    // Later writes, also by a fresh store on the same file, keep the mode.
    Settings::write(QStringLiteral("/Global/DBPassword"), QStringLiteral("s3cret"));
    settings->sync();
    QCOMPARE(fileMode(path), 0600);
    // The reopened store writes to the same file, and that write must keep the mode too.
    reopen();
    Settings::write(QStringLiteral("/Global/DBName"), QStringLiteral("Shop"));
    settings->sync();
    QCOMPARE(fileMode(path), 0600);

    // And the file holds what was written.
    QCOMPARE(Settings::text(QStringLiteral("/Global/DBPassword")), QStringLiteral("s3cret"));
    // DBServer keeps its written value only in the row that wrote it; otherwise the reader default
    // "localhost" comes back.
    QCOMPARE(Settings::text(QStringLiteral("/Global/DBServer")),
             writtenBefore ? QStringLiteral("db.local") : QStringLiteral("localhost"));
}

KELVARIN_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
