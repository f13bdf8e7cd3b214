/*
 * Tests the preferences dialog against a real schema, once for each database backend. Each test
 * edits SysInfo rows or stored settings, starts the fixture and builds a Prefs dialog. It then
 * checks one of three things: the widgets it filled, or what "OK" wrote to SysInfo, the settings
 * store and the action log, or how it behaves when the SysInfo update fails. cleanup() undoes the
 * fixture and the default locale after every row.
 */
#include "PrefsFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "preferences/Prefs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using PrefsFixture::actionLog;
using TestSql::exec;
using TestSql::rows;

namespace {

// Reads the global settings store directly; the QVariant is invalid when the key is absent.
QVariant stored(const QString& key)
{
    return settings->value(key);
}

} // namespace

// The preferences dialog: what it shows when it opens and what "OK" stores.
class TestPrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after every data row, so each backend starts from a cleared store.
    void cleanup();

    // Each _data function adds one row per backend, so every test runs on each database.
    void opening_data() { TestDatabase::addBackendRows(); }
    void opening();
    void openingStopsWithoutBusinessDetails_data() { TestDatabase::addBackendRows(); }
    void openingStopsWithoutBusinessDetails();
    void saving_data() { TestDatabase::addBackendRows(); }
    void saving();
    void failedSysInfoUpdate_data() { TestDatabase::addBackendRows(); }
    void failedSysInfoUpdate();

private:
    // One temporary folder serves as the install folder for all rows and is removed when the test
    // object goes away.
    QTemporaryDir m_install;
};

void TestPrefs::cleanup()
{
    PrefsFixture::stop();
    // Resets the process default locale, so number text in the next test does not depend on this
    // one.
    QLocale::setDefault(QLocale::c());
    // Fails if anything the dialog did left a wait cursor pushed, including on its failure paths.
    QVERIFY(Teardown::noWaitCursorLeft());
}

// Stored rows and settings reach the widgets: a lower-case tax mode reads as inclusive, a port
// word the list lacks replaces the first entry, colour mode 5 checks no radio, a bank note without
// a picture shows no value, printer modes follow their exact words (any other prints pages), the
// payment links are filled while switched off, an absent key shows the value in effect, and the
// cash accounts (named CASH... or TILL... in any case) come in account order.
void TestPrefs::opening()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // The address and VAT texts are bound as parameters, so the quote and backslash reach the row
    // literally and must come back unchanged.
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET ALINE1=:a, ALINE7=:v, TaxMode='e', Tax1=0.155, "
                                        "Tier1Name='Happy', Tier1MarkUp=1.25, Rounding=5, ArrearsInterest=2.5, "
                                        "MaxStatementDays=90"),
                 {{QStringLiteral("a"), QStringLiteral("O'Brien's \\ Bar")}, {QStringLiteral("v"), QStringLiteral("VAT 123")}}));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (Name) VALUES ('TILL 2')")));
    // "Bob Cash" contains CASH but does not begin with it, so it stays out of the cash-account
    // list.
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (Name) VALUES ('Bob Cash')")));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (Name) VALUES ('Till 3')")));
    // Started after the SQL edits and before any setting is written, because start() empties the
    // store.
    PrefsFixture::start(m_install.path());
    const QString note = m_install.filePath(QStringLiteral("note.png"));
    // A 40 x 20 picture, so the bank-note button's size can prove that the logo was loaded.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(note));
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("/Global/DisplayPole"), QStringLiteral("COM9")},
        {QStringLiteral("/Global/DisplayDSR"), QStringLiteral("yes")},
        {QStringLiteral("/Global/ButtonColourMode"), 5},
        {QStringLiteral("/Global/BankNote1Logo"), note},
        {QStringLiteral("/Global/BankNote1Value"), 100.0},
        {QStringLiteral("/Global/BankNote2Value"), 50.0},
        {QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("page")},
        {QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("Logo")},
        {QStringLiteral("/LabelPrinter/Mode"), QStringLiteral("off")},
        {QStringLiteral("/MailPrinter/Mode"), QStringLiteral("slip40")},
        {QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("on")},
        {QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON")},
        {QStringLiteral("/Global/Semper/Host"), QStringLiteral("hotel")},
        {QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("M-1")},
        {QStringLiteral("/SlipCodes/BitImage"), QStringLiteral("ESC other")},
    };
    for (const auto& v : values)
        settings->setValue(v.first, v.second);

    // The dialog reads rows and settings while it is being built; every value checked below comes
    // from this one construction.
    Prefs dialog;
    QVERIFY(dialog.PushButton12->isEnabled());
    QCOMPARE(dialog.ALINE1->text(), QStringLiteral("O'Brien's \\ Bar"));
    QCOMPARE(dialog.TaxMode->currentText(), QStringLiteral("Inclusive"));
    // Tax and markup are shown with four decimals (0.155 reads "0.1550"), while arrears interest
    // uses three (2.5 reads "2.500").
    QCOMPARE(dialog.Tax1->text(), QStringLiteral("0.1550"));
    QCOMPARE(dialog.lineEdit57->text(), QStringLiteral("Happy"));
    QCOMPARE(dialog.lineEdit58->text(), QStringLiteral("1.2500"));
    QCOMPARE(dialog.RoundingEdit->text(), QStringLiteral("5"));
    QCOMPARE(dialog.ArrearsEdit->text(), QStringLiteral("2.500"));
    QCOMPARE(dialog.MaxStatementDaysEdit->text(), QStringLiteral("90"));
    QCOMPARE(dialog.comboBox4->currentText(), QStringLiteral("COM9"));
    QCOMPARE(dialog.comboBox4->count(), 3);
    QVERIFY(dialog.checkBox30->isChecked());
    // No key is stored for these two, so the value shown is the one in effect.
    QCOMPARE(dialog.comboBox6->currentText(), QStringLiteral("1200"));
    QCOMPARE(dialog.comboBox7->currentText(), QStringLiteral("1200"));
    // -1 means that no button in the group is checked for a colour mode of 5.
    QCOMPARE(dialog.buttonModeButtons->checkedId(), -1);
    QCOMPARE(dialog.Value1Edit->text(), QStringLiteral("100.00"));
    QCOMPARE(dialog.bankNoteButton1->size(), QSize(40, 20));
    QCOMPARE(dialog.Value2Edit->text(), QString());
    QVERIFY(dialog.radioButton7->isChecked());    // receipt "page"
    QVERIFY(dialog.radioButton4->isChecked());    // invoice "Logo" is no word: pages
    QVERIFY(dialog.radioButton21->isChecked());   // label "off"
    QVERIFY(dialog.radioButton7_2_2_2->isChecked()); // kitchen never set: pages
    QVERIFY(dialog.radioButton29->isChecked());   // mail "slip40"
    QVERIFY(!dialog.checkBox28->isChecked());     // only "ON" ticks a preview
    QVERIFY(dialog.checkBox27->isChecked());
    QVERIFY(!dialog.groupBox27->isChecked());
    QCOMPARE(dialog.semperServer->text(), QStringLiteral("hotel"));
    // Port and terminal have no stored key; the values shown are those in effect.
    QCOMPARE(dialog.semperPort->value(), 1600);
    QCOMPARE(dialog.semperTerm->text(), QStringLiteral("0101"));
    QVERIFY(!dialog.semperVers->isChecked());
    QCOMPARE(dialog.snapScanMerchantId->text(), QStringLiteral("M-1"));
    QCOMPARE(dialog.snapScanServer->text(), QStringLiteral("pos.snapscan.io"));
    QVERIFY(dialog.checkBox45->isChecked()); // receipts print
    // The backup command's default is built from the install folder that start() stored.
    QCOMPARE(dialog.BackupEdit->text(), m_install.path() + QStringLiteral("/bin/backup"));
    QCOMPARE(dialog.spinBox4->value(), 525);
    QCOMPARE(dialog.spinBox10->value(), 36);
    QCOMPARE(dialog.comboBox10->currentText(), QStringLiteral("ESC other"));
    QCOMPARE(dialog.comboBox9->currentText(), QStringLiteral("ESC * m nL nH d1...dk"));
    QCOMPARE(dialog.boldEdit->text(), QStringLiteral("27,69"));
    QCOMPARE(dialog.lineEdit67->text(), QStringLiteral("29,86,66,6"));
    // swatchColour() reads back the colour painted on a swatch button.
    QCOMPARE(Prefs::swatchColour(dialog.RedBg).name(), QStringLiteral("#f8bfbf"));
    QCOMPARE(dialog.CashAccComboBox->count(), 3);
    QCOMPARE(dialog.CashAccComboBox->itemText(1), QStringLiteral("TILL 2"));
    QCOMPARE(dialog.CashAccComboBox->itemText(2), QStringLiteral("Till 3")); // in any letter case, on every database
    QCOMPARE(dialog.LangComboBox->currentText(), QStringLiteral("English"));
    // The selected user is the one start() logged in by default.
    QCOMPARE(dialog.ListBox1->currentItem()->text(), QStringLiteral("Admin"));
    QCOMPARE(dialog.LineEdit31->text(), QString()); // the stored code is never shown
    QVERIFY(dialog.CheckBox16->isChecked());
    QCOMPARE(dialog.StyleComboBox->currentText(), QStringLiteral("Default"));
    // Opening writes nothing.
    QCOMPARE(actionLog(t.db()), QStringList());
}

// Without a business-details row the dialog opens partly filled, and "OK" cannot overwrite the
// stored settings and SysInfo with blanks.
void TestPrefs::openingStopsWithoutBusinessDetails()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // With no SysInfo row, the dialog cannot load the business details.
    QVERIFY(exec(t.db(), QStringLiteral("DELETE FROM SysInfo")));
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    // "OK" is disabled, so the partly filled dialog cannot be saved.
    QVERIFY(!dialog.PushButton12->isEnabled());
    // Loading stops before the user list and the cash accounts are filled.
    QCOMPARE(dialog.ListBox1->count(), 0);
    QCOMPARE(dialog.CashAccComboBox->count(), 0);
}

// What "OK" stores: texts exactly as typed (quotes, backslashes, case), the hand-over footer upper-
// cased, comma decimals of the held locale as numbers, a rounding of 5,5 as 0 (logged as 5.5), the keys of every
// tab that were changed, and a change-log row for each watched value that changed; a field left as
// it was shown is neither written nor logged.
void TestPrefs::saving()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    PrefsFixture::start(m_install.path());
    // These stored values become the OLD side of the change-log rows checked below.
    settings->setValue(QStringLiteral("/Global/SmtpServer"), QStringLiteral("old.example.com"));
    settings->setValue(QStringLiteral("/Global/FromEmail"), QStringLiteral("till@example.com"));
    settings->setValue(QStringLiteral("/Global/DisplayPole"), QStringLiteral("None"));
    settings->setValue(QStringLiteral("/Global/DisplayDSR"), QStringLiteral("yes"));
    // A German locale makes a comma the decimal mark, so "15,5" typed below must be stored as
    // 15.5.
    utils->locale = QLocale(QLocale::German, QLocale::Germany);

    Prefs dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.ALINE1->setText(QStringLiteral("O'Brien's \\ Bar"));
    dialog.ALINE3->setText(QStringLiteral("12 Long St\\n"));
    dialog.HandOverFooter->setText(QStringLiteral("handed over"));
    dialog.Tax1->setText(QStringLiteral("15,5"));
    dialog.Tax1Name->setText(QStringLiteral("Levy'd"));
    // Index 0 is stored as 'E' in SysInfo.
    dialog.TaxMode->setCurrentIndex(0);
    dialog.lineEdit56->setText(QStringLiteral("1,25"));
    dialog.lineEdit57->setText(QStringLiteral("Happy Hour"));
    // The column ends up holding 0, while the log row records the typed value as 5.5.
    dialog.RoundingEdit->setText(QStringLiteral("5,5"));
    dialog.ArrearsEdit->setText(QStringLiteral("2,5"));
    dialog.MaxStatementDaysEdit->setText(QStringLiteral("60"));
    dialog.SmtpServer->setText(QStringLiteral("mail.example.com"));
    dialog.SmtpPort->setValue(2525);
    dialog.BackupEdit->setText(QStringLiteral("/usr/bin/save 'a b' \\x"));
    dialog.checkBox42->setChecked(true);
    dialog.checkBox37_2->setChecked(false);
    dialog.radioButton8->setChecked(true); // receipt "slip"
    dialog.radioButton29->setChecked(true); // mail: none of the three words
    dialog.radioButton8_2_2_2->setChecked(true); // kitchen "slip"
    dialog.checkBox28_2->setChecked(true);
    dialog.butColRadio1->setChecked(true);
    dialog.Value3Edit->setText(QStringLiteral("20,50"));
    dialog.spinBox10->setValue(40);
    // Puts a port word into the combo box that its list may lack.
    Prefs::setComboText(dialog.comboBox4, QStringLiteral("COM2"));
    dialog.checkBox30->setChecked(false);
    dialog.groupBox27->setChecked(true);
    dialog.semperServer->setText(QStringLiteral("hotel.local"));
    // The SnapScan group is switched off, so the server typed next must not reach the store.
    dialog.groupBoxSnapScan->setChecked(false);
    dialog.snapScanServer->setText(QStringLiteral("hidden"));
    // Stored under /Global/TextColor and logged as the printer black change.
    Prefs::paintSwatch(dialog.TextColor, QColor(QStringLiteral("#102030")));
    // PushButton12 is the button wired to saveSettings.
    dialog.PushButton12->click();

    // A single finished signal shows that a successful save closes the dialog.
    QCOMPARE(finished.size(), 1);
    // rows() joins the columns with "|"; the footer comes back upper-cased and the rounding as 0.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT ALINE1, ALINE3, HandOverFooter, Tax1Name, TaxMode, Tier1Name, "
                                         "Rounding, MaxStatementDays FROM SysInfo")),
             QStringList{QStringLiteral("O'Brien's \\ Bar|12 Long St\\n|HANDED OVER|Levy'd|E|Happy Hour|0|60")});
    QSqlQuery numbers(t.db());
    // Compared as doubles rather than as text, so each backend's number format does not matter.
    QVERIFY(numbers.exec(QStringLiteral("SELECT Tax1, BaseMarkUp, ArrearsInterest FROM SysInfo")) && numbers.next());
    QCOMPARE(numbers.value(0).toDouble(), 15.5);
    QCOMPARE(numbers.value(1).toDouble(), 1.25);
    QCOMPARE(numbers.value(2).toDouble(), 2.5);

    QCOMPARE(stored(QStringLiteral("/Global/SmtpServer")).toString(), QStringLiteral("mail.example.com"));
    QCOMPARE(stored(QStringLiteral("/Global/SmtpPort")).toInt(), 2525);
    QCOMPARE(stored(QStringLiteral("/Global/BackupCmd")).toString(), QStringLiteral("/usr/bin/save 'a b' \\x"));
    QCOMPARE(stored(QStringLiteral("/Global/FullScreen")).toBool(), true);
    QCOMPARE(stored(QStringLiteral("/Global/QtyCheck")).toBool(), false);
    QCOMPARE(stored(QStringLiteral("/ReceiptPrinter/Mode")).toString(), QStringLiteral("slip"));
    QCOMPARE(stored(QStringLiteral("/MailPrinter/Mode")).toString(), QStringLiteral("slip40"));
    QCOMPARE(stored(QStringLiteral("/KitchenPrinter/Mode")).toString(), QStringLiteral("slip"));
    // checkBox28_2 ticked gives "ON"; the mail preview, never touched, has no key.
    QCOMPARE(stored(QStringLiteral("/LabelPrinter/Preview")).toString(), QStringLiteral("ON"));
    QVERIFY(!settings->contains(QStringLiteral("/MailPrinter/Preview")));
    QCOMPARE(stored(QStringLiteral("/Global/ButtonColourMode")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("/Global/TextColor")).toString(), QStringLiteral("#102030"));
    // The logo path defaults to a file in the install folder and is written on save.
    QCOMPARE(stored(QStringLiteral("/Global/PrintLogo")).toString(), m_install.path() + QStringLiteral("/powerlogo.png"));
    QCOMPARE(stored(QStringLiteral("/Global/BankNote3Value")).toDouble(), 20.5);
    QCOMPARE(stored(QStringLiteral("/Misc/RichTextLines")).toInt(), 40);
    QCOMPARE(stored(QStringLiteral("/Global/DisplayPole")).toString(), QStringLiteral("COM2"));
    // DSR was stored as "yes"; the unchecked box writes "No".
    QCOMPARE(stored(QStringLiteral("/Global/DisplayDSR")).toString(), QStringLiteral("No"));
    QCOMPARE(stored(QStringLiteral("/Global/Semper/Enabled")).toBool(), true);
    QCOMPARE(stored(QStringLiteral("/Global/Semper/Host")).toString(), QStringLiteral("hotel.local"));
    // Left as shown: the value in effect stays, the key absent.
    for (const char* key :
         {"/Global/SnapScan/Host", "/Global/SnapScan/Enabled", "/SlipCodes/KICK",
          "/SlipCodes/BOLD", "/ReceiptPrinter/Preview", "/InvoicePrinter/Mode", "/Global/PrintReceipt",
          "/Global/DisplaySpeed", "/Global/i18n", "/Global/Semper/Term", "/Global/Semper/Port",
          "/Global/Semper/NewVersion", "/Misc/PreviewWidth", "/Global/BankNote1Value"})
        QVERIFY2(!settings->contains(QLatin1String(key)), key);

    // Checked by membership, so only the final row's position is fixed.
    const QStringList log = actionLog(t.db());
    const QStringList expected = {
        QStringLiteral("CHANGED SMTP SERVER|OLD:'OLD.EXAMPLE.COM' NEW:'MAIL.EXAMPLE.COM'"),
        QStringLiteral("CHANGED SMTP PORT|OLD:'' NEW:'2525'"),
        QStringLiteral("CHANGED BACKUP MEDIA APP|OLD:'' NEW:'/USR/BIN/SAVE 'A B' \\X'"),
        QStringLiteral("CHANGED PRINTER BLACK|OLD:'' NEW:'#102030'"),
        QStringLiteral("CHANGED ROUNDING|OLD:'0' NEW:'5.5'"),
        QStringLiteral("CHANGED ARREARS INTEREST|OLD:'0' NEW:'2.5'"),
        QStringLiteral("CHANGED MAX STATEMENT DAYS|OLD:'150' NEW:'60'"),
        QStringLiteral("DISPLAY POLE CHANGED|OLD:'NONE' NEW:'COM2'"),
        QStringLiteral("DISPLAY POLE DTR-DSR CHANGED|OLD:'YES' NEW:'NO'"),
        QStringLiteral("ENABLED SEMPER INTERFACE|"),
        QStringLiteral("CHANGED SEMPER SERVER|OLD:'' NEW:'HOTEL.LOCAL'"),
        QStringLiteral("CONFIG|SETTINGS SAVED"),
    };
    // On failure, the message prints the whole log to show what was written instead.
    for (const QString& row : expected)
        QVERIFY2(log.contains(row), qPrintable(row + QStringLiteral(" not in ") + log.join(QLatin1Char('\n'))));
    // Fields left as shown, stored or absent, are not logged.
    for (const char* action : {"CHANGED EMAIL ADDRESS|", "CHANGED SLIP PRINTER BOLD CODES|", "DISPLAY POLE SPEED CHANGED|",
                               "CHANGED LANGUAGE ", "CHANGED SEMPER TERMINAL ID|", "CHANGED SEMPER PORT|",
                               "NEW SEMPER VERSION|", "CHANGED PRINTER RED|"})
        QVERIFY2(log.filter(QLatin1String(action)).isEmpty(), action);
    // The saved marker must come after every change row.
    QCOMPARE(log.last(), QStringLiteral("CONFIG|SETTINGS SAVED"));
}

// A SysInfo update that fails is shown, and stops the save there: the settings after it are not
// written, nothing says "saved", and the dialog stays open for another try, which logs no change
// twice.
void TestPrefs::failedSysInfoUpdate()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Renaming the table makes the dialog's UPDATE fail while the dialog is still open.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("ALTER TABLE SysInfo RENAME TO SysInfoGone")));
    dialog.ALINE2->setText(QStringLiteral("Hauptstraße 5"));
    dialog.Value1Edit->setText(QStringLiteral("10"));
    dialog.checkBox42->setChecked(true);
    dialog.SmtpServer->setText(QStringLiteral("mail.example.com"));
    {
        // Scoped, so the expected warning covers only the first click; the retry below runs
        // without scripted prompts.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("UPDATE SysInfo SET"));
        dialog.PushButton12->click();
    }
    // No finished signal: the dialog stays open for another try.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(stored(QStringLiteral("/Global/FullScreen")).toBool(), true); // written before the update
    // Keys the save writes after the SysInfo update stay absent, which shows the save stopped
    // there.
    for (const char* key : {"/Global/BankNote1Value", "/Misc/PreviewWidth", "/Global/DisplayPole", "/Global/i18n",
                            "/Global/Semper/Enabled"})
        QVERIFY2(!settings->contains(QLatin1String(key)), key);
    QVERIFY(!actionLog(t.db()).contains(QStringLiteral("CONFIG|SETTINGS SAVED")));

    // With the table back, the same dialog and its typed values are saved again.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("ALTER TABLE SysInfoGone RENAME TO SysInfo")));
    dialog.PushButton12->click();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(stored(QStringLiteral("/Global/BankNote1Value")).toDouble(), 10.0);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT ALINE2 FROM SysInfo")), QStringList{QStringLiteral("Hauptstraße 5")});
    // Exactly one SMTP row proves the failed attempt did not log the change ahead of the retry.
    QCOMPARE(actionLog(t.db()).filter(QStringLiteral("CHANGED SMTP SERVER|")),
             QStringList{QStringLiteral("CHANGED SMTP SERVER|OLD:'' NEW:'MAIL.EXAMPLE.COM'")});
}

KELVARIN_TEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
