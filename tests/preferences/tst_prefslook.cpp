/*
 * Drives the look-related controls of the preferences dialog (printer set-ups, language, style,
 * bank-note pictures, the logo and colours) and checks what they store in the settings and write
 * to the action log. initTestCase writes a small Afrikaans translation into a temporary install
 * directory. Each test then opens a fresh schema, starts the fixture on that directory and builds
 * a Prefs dialog, and cleanup stops the fixture again. Modal dialogs and questions are answered by
 * a ScriptedPrompts object set up before the click that opens them, and its expectations are used
 * in the order they were given.
 */
#include "PrefsFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/LoginCode.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "preferences/Prefs.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

// The program's translator, checked for emptiness after a language is chosen for a user who is not
// the one logged in.
extern QTranslator* nls;

using PrefsFixture::actionLog;
using TestSql::exec;

namespace {

// Reads through the global settings object, so a key that was never written gives an invalid
// QVariant, whose toInt() is 0 and toString() is empty.
QVariant stored(const QString& key)
{
    return settings->value(key);
}

// A few of the program's texts in Afrikaans.
const QList<PrefsFixture::Message> kAfrikaans = {
    {"PrefsGui", "&SysInfo", "&Stelsel"},
    {"PrefsGui", "Language", "Taal"},
    {"Prefs", "Exclusive", "Eksklusief"},
    {"Prefs", "Inclusive", "Inklusief"},
};

} // namespace

// The printer set-ups, the language and style switches, and the picture and colour choices.
class TestPrefsLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    // Each data function adds one row per database backend, read back by QFETCH(Backend, backend);
    // style and picturesAndColours have no data function and run on Sqlite only.
    void printerSetup_data() { TestDatabase::addBackendRows(); }
    void printerSetup();
    void language_data() { TestDatabase::addBackendRows(); }
    void language();
    void style();
    void picturesAndColours();

private:
    // Lives as long as the test object, so the translation written in initTestCase stays available
    // to every test, as do the pictures saved there.
    QTemporaryDir m_install;
};

void TestPrefsLook::initTestCase()
{
    PrefsFixture::installLook();
    QString error;
    // On failure makeTranslation fills error, which QVERIFY2 prints as the failure message.
    QVERIFY2(PrefsFixture::makeTranslation(m_install.path(), QStringLiteral("af"), kAfrikaans, &error),
             qPrintable(error));
}

void TestPrefsLook::cleanup()
{
    // Runs after every test and every data row, so the next start() begins from a stopped fixture.
    PrefsFixture::stop();
    QVERIFY(Teardown::noWaitCursorLeft());
}

// The set-up dialog starts from the stored choice in its classic numbers (page size 2 is Letter,
// copies at least one); a cancel stores and logs nothing; an accept stores all five keys in the
// same numbers and writes one log row, even when nothing was changed.
void TestPrefsLook::printerSetup()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    PrefsFixture::start(m_install.path());
    settings->setValue(QStringLiteral("/InvoicePrinter/PageSize"), 2);
    settings->setValue(QStringLiteral("/InvoicePrinter/Orientation"), 1);
    // A stored copy count of 0 must reach the dialog as 1, and a cancel must leave this 0 as it
    // is.
    settings->setValue(QStringLiteral("/InvoicePrinter/NumCopies"), 0);
    Prefs dialog;

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("PrinterSetup"), [](QDialog* d) {
            QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
            // QCOMPARE returns from the function it is in when it fails; wrapping the checks in an
            // immediately called void lambda keeps that return from clashing with the int the
            // outer lambda must give back.
            [&] {
                QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::Letter);
                QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Landscape);
                QCOMPARE(printer->colorMode(), QPrinter::GrayScale);
                QCOMPARE(printer->copyCount(), 1);
            }();
            // Changed before rejecting, so the check that NumCopies is still 0 shows a cancel
            // stores nothing.
            printer->setCopyCount(7);
            return int(QDialog::Rejected);
        });
        dialog.PushButton20_2->click();
    }
    QCOMPARE(stored(QStringLiteral("/InvoicePrinter/NumCopies")).toInt(), 0);
    QVERIFY(!settings->contains(QStringLiteral("/InvoicePrinter/ColorMode")));
    QCOMPARE(actionLog(t.db()), QStringList());

    // When this environment variable is set, the accepted set-up picks that queue; otherwise
    // whatever printer the dialog already had is used, and chosen records it either way.
    const QString queue = qEnvironmentVariable("TEST_CUPS_QUEUE");
    QString chosen;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("PrinterSetup"), [&](QDialog* d) {
            QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
            if (!queue.isEmpty())
                printer->setPrinterName(queue);
            printer->setPageSize(QPageSize(QPageSize::A5));
            printer->setPageOrientation(QPageLayout::Portrait);
            printer->setColorMode(QPrinter::Color);
            printer->setCopyCount(3);
            chosen = printer->printerName();
            return int(QDialog::Accepted);
        });
        // Accepted as it stands: still five keys and a row, and at least one copy.
        prompts.expectDialog(QStringLiteral("PrinterSetup"), [](QDialog*) { return int(QDialog::Accepted); });
        // The two queued dialogs are answered in click order: the first by the invoice set-up
        // (PushButton20_2), the second by the receipt set-up (PushButton20), as the keys and log
        // rows checked below show.
        dialog.PushButton20_2->click();
        dialog.PushButton20->click();
    }
    QCOMPARE(stored(QStringLiteral("/InvoicePrinter/PrinterName")).toString(), chosen);
    QCOMPARE(dialog.InvoicePr->text(), chosen);
    // In these stored numbers A5 becomes 9, Portrait 0 and Color 1.
    QCOMPARE(stored(QStringLiteral("/InvoicePrinter/PageSize")).toInt(), 9);
    QCOMPARE(stored(QStringLiteral("/InvoicePrinter/Orientation")).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("/InvoicePrinter/ColorMode")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("/InvoicePrinter/NumCopies")).toInt(), 3);
    for (const char* key : {"PrinterName", "Orientation", "PageSize", "ColorMode"})
        QVERIFY2(settings->contains(QStringLiteral("/ReceiptPrinter/") + QLatin1String(key)), key);
    // The receipt set-up was accepted unchanged, yet it still wrote its keys, with page size 0 and
    // the copy count raised to 1.
    QCOMPARE(stored(QStringLiteral("/ReceiptPrinter/PageSize")).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("/ReceiptPrinter/NumCopies")).toInt(), 1);
    // The log must hold exactly these two rows in this order, with the printer name upper-cased.
    QCOMPARE(actionLog(t.db()), (QStringList{QStringLiteral("CONFIG INVOICE PRINTER|") + chosen.toUpper(),
                                             QStringLiteral("CONFIG|RECEIPT PRINTER CONFIG")}));
}

// A real translation switches the dialog's texts and the program's translator at once; the tax mode
// keeps its choice and the numbers their values. Chosen while another user is selected, the
// language gives the built-in texts only. "OK" stores the file's base name.
void TestPrefsLook::language()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // Sam is a second user, needed to choose a language while someone other than the logged-in
    // user is selected.
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Personel (Name, SP, Code) VALUES ('Sam', 'S', :c)"),
                 {{QStringLiteral("c"), LoginCode::hash(QStringLiteral("5"))}}));
    // Tax mode 'E' shows as index 0, and 0.155 must still read "0.1550" after the texts are
    // translated.
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET TaxMode='E', Tax1=0.155")));
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    QCOMPARE(dialog.LangComboBox->count(), 2);
    QCOMPARE(dialog.LangComboBox->itemText(0), QStringLiteral("Afrikaans"));
    QCOMPARE(dialog.TaxMode->currentIndex(), 0);

    QVERIFY(PrefsFixture::choose(dialog.LangComboBox, QStringLiteral("Afrikaans")));
    QCOMPARE(dialog.TabWidget3->tabText(0), QStringLiteral("&Stelsel"));
    QCOMPARE(dialog.groupBox18_3->title(), QStringLiteral("Taal"));
    QCOMPARE(dialog.TaxMode->currentIndex(), 0);
    QCOMPARE(dialog.TaxMode->currentText(), QStringLiteral("Eksklusief"));
    QCOMPARE(dialog.Tax1->text(), QStringLiteral("0.1550"));
    QCOMPARE(QCoreApplication::translate("PrefsGui", "Language"), QStringLiteral("Taal"));

    // findItems(...).first() expects Sam to be listed; selecting him turns the next language
    // choice into another user's choice.
    dialog.ListBox1->setCurrentRow(dialog.ListBox1->row(dialog.ListBox1->findItems(QStringLiteral("Sam"), Qt::MatchExactly).first()));
    QVERIFY(PrefsFixture::choose(dialog.LangComboBox, QStringLiteral("Afrikaans")));
    QCOMPARE(dialog.TabWidget3->tabText(0), QStringLiteral("&SysInfo"));
    QVERIFY(nls->isEmpty());

    // Saves "af" as the stored language even though the last choice gave only the built-in texts.
    dialog.PushButton12->click();
    QCOMPARE(stored(QStringLiteral("/Global/i18n")).toString(), QStringLiteral("af"));
}

// The logged-in user's style applies at once; "Default" is the start-up style, which Qt 6 lacks, so
// Fusion; another user's choice leaves the program as it is.
void TestPrefsLook::style()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Personel (Name, SP, Code) VALUES ('Sam', 'S', 'x')")));
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    // The logged-in user's choice, so QApplication's style changes at once.
    QVERIFY(PrefsFixture::choose(dialog.StyleComboBox, QStringLiteral("Windows")));
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("windows"));
    QVERIFY(PrefsFixture::choose(dialog.StyleComboBox, QStringLiteral("Default")));
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // The choice is saved under the user's name even when it is "Default".
    QCOMPARE(stored(QStringLiteral("/Personal/GUIStyle/Admin")).toString(), QStringLiteral("Default"));
    // Row 1 is the other user, whose choice is saved under Sam's key below while the program keeps
    // Fusion.
    dialog.ListBox1->setCurrentRow(1);
    QVERIFY(PrefsFixture::choose(dialog.StyleComboBox, QStringLiteral("Windows")));
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    QCOMPARE(stored(QStringLiteral("/Personal/GUIStyle/Sam")).toString(), QStringLiteral("Windows"));
}

// A bank-note picture is stored at once; cancelling note 1 offers to remove it, the others do
// nothing. The logo and the colours are stored only by "OK"; a cancelled colour changes nothing.
void TestPrefsLook::picturesAndColours()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    PrefsFixture::start(m_install.path());
    const QString picture = m_install.filePath(QStringLiteral("fifty.png"));
    // A 30×12 picture, whose size the button for note 3 takes on after it is chosen.
    QImage image(30, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    // Notes 1 and 2 start with a picture, so cancelling their file prompt has something to offer
    // for removal or to keep.
    settings->setValue(QStringLiteral("/Global/BankNote1Logo"), picture);
    settings->setValue(QStringLiteral("/Global/BankNote2Logo"), picture);
    Prefs dialog;
    {
        ScriptedPrompts prompts;
        // For note 1 a cancelled file prompt is followed by the removal question; answering "&Yes"
        // clears its key.
        prompts.expect(Prompt::Kind::OpenFile, QStringLiteral("Choose a logo")).cancel();
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"), QStringLiteral("Do you wish to remove the Bank Note ?"))
            .press(QStringLiteral("&Yes"));
        dialog.bankNoteButton1->click();
        prompts.expect(Prompt::Kind::OpenFile, QStringLiteral("Choose a logo")).cancel();
        dialog.bankNoteButton2->click();
        prompts.expect(Prompt::Kind::OpenFile, QStringLiteral("Choose a logo")).answer(picture);
        dialog.bankNoteButton3->click();
        prompts.expect(Prompt::Kind::OpenFile, QStringLiteral("Choose a logo")).answer(picture);
        // The logo button: its chosen file is kept by the dialog and stored only when PushButton12
        // is clicked.
        dialog.PushButton23->click();
        prompts.expectDialog(QStringLiteral("ColourDialog"), [](QDialog* d) {
            static_cast<QColorDialog*>(d)->setCurrentColor(QColor(QStringLiteral("#123456")));
            return int(QDialog::Rejected);
        });
        // The colour is set in the dialog and then rejected, so the red swatch keeps its default
        // and no RedBg key appears.
        dialog.RedBg->click();
        prompts.expectDialog(QStringLiteral("ColourDialog"), [](QDialog* d) {
            static_cast<QColorDialog*>(d)->setCurrentColor(QColor(QStringLiteral("#123456")));
            return int(QDialog::Accepted);
        });
        dialog.BlueBg->click();
        // The first prompt seen is note 1's file prompt, and its value is compared with the
        // directory it opened in.
        QCOMPARE(prompts.seen().at(0).value, QStringLiteral("/opt/ondrema/share/BankNotes"));
    }
    QCOMPARE(stored(QStringLiteral("/Global/BankNote1Logo")).toString(), QString());
    // A removed note's button shrinks to nothing.
    QCOMPARE(dialog.bankNoteButton1->size(), QSize(0, 0));
    QCOMPARE(stored(QStringLiteral("/Global/BankNote2Logo")).toString(), picture);
    QCOMPARE(stored(QStringLiteral("/Global/BankNote3Logo")).toString(), picture);
    QCOMPARE(dialog.bankNoteButton3->size(), QSize(30, 12));
    QCOMPARE(stored(QStringLiteral("/Global/PrintLogo")).toString(), m_install.filePath(QStringLiteral("powerlogo.png")));
    QCOMPARE(Prefs::swatchColour(dialog.RedBg).name(), QStringLiteral("#f8bfbf"));
    dialog.PushButton12->click();
    QCOMPARE(stored(QStringLiteral("/Global/PrintLogo")).toString(), picture);
    QCOMPARE(stored(QStringLiteral("/Global/BlueBg")).toString(), QStringLiteral("#123456"));
    QVERIFY(!settings->contains(QStringLiteral("/Global/RedBg"))); // as it was: its default in effect
    const QStringList log = actionLog(t.db());
    // The removal is logged with nothing after "CHANGED TO", while note 3 is logged with its path
    // upper-cased.
    QVERIFY(log.contains(QStringLiteral("CONFIG|BANKNOTE1 CHANGED TO")));
    QVERIFY(log.contains(QStringLiteral("CONFIG|BANKNOTE3 CHANGED TO ") + picture.toUpper()));
    // Note 2's cancelled prompt, with no removal question, logs nothing.
    QVERIFY(!log.filter(QStringLiteral("BANKNOTE2")).size());
    QVERIFY(log.filter(QStringLiteral("LOGO CHANGED|OLD ")).size() == 1);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file.
KELVARIN_TEST_MAIN(TestPrefsLook)
#include "tst_prefslook.moc"
