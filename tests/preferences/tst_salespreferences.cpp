#include "PrefsFixture.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "preferences/PrefsData.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>


using PrefsFixture::child;
using TestSql::exec;

namespace {

const QList<PrefsFixture::Message> kAfrikaans = {
    {"SalesGui", "F9 Sales", "F9 Verkope"},
    {"SalesGui", "&Preferences ...", "&Voorkeure ..."},
    {"PrefsGui", "&SysInfo", "&Stelsel"},
};

// Every key of the catalogue as the program reads it (a per-user key for Admin, a numbered one
// from 0), "key=value" each.
QStringList asTheProgramReads()
{
    QStringList out;
    for (const Settings::Entry& e : Settings::catalogue()) {
        QString key = e.key;
        if (e.perUser)
            key += QStringLiteral("Admin");
        if (e.numbered)
            key += QLatin1Char('0');
        QString value;
        switch (e.form) {
        case Settings::Form::Switch:
            value = Settings::flag(key) ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case Settings::Form::Number:
            value = QString::number(Settings::number(key));
            break;
        case Settings::Form::Amount:
            value = QString::number(Settings::amount(key));
            break;
        default:
            value = Settings::text(key);
        }
        out << key + QLatin1Char('=') + value;
    }
    return out;
}

// The whole settings file, "key=value" each.
QStringList storedSettings()
{
    QStringList out;
    const QStringList keys = settings->allKeys();
    for (const QString& key : keys)
        out << key + QLatin1Char('=') + settings->value(key).toString();
    return out;
}

// Opens Edit > Preferences of `w`, has `edit` work the dialog, and presses "OK".
void preferencesOk(Sales* w, const std::function<void(QDialog*)>& edit = {})
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("PrefsGui"), [&edit](QDialog* d) {
        if (edit)
            edit(d);
        child<QPushButton>(d, QStringLiteral("PushButton12"))->click();
        return d->result();
    });
    w->editPreferencesAction->trigger();
}

QStringList items(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

} // namespace

// Edit > Preferences of the real main window: what is changed in the dialog takes effect in the
// window at once, and the window takes up the stored state again even when the dialog is cancelled.
class TestSalesPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void changesTakeEffect_data() { TestDatabase::addBackendRows(); }
    void changesTakeEffect();
    void cancelledStillReloads_data() { TestDatabase::addBackendRows(); }
    void cancelledStillReloads();
    void untouchedOkChangesNothing_data();
    void untouchedOkChangesNothing();

private:
    // The window over the open database with the sample administrator logged in at the keypad, on
    // settings that hold `stored` besides the install folder and the action-log switch.
    void openWindow(const QVariantMap& stored = {});

    QTemporaryDir m_install;
    std::unique_ptr<Sales> m_window;
};

void TestSalesPreferences::initTestCase()
{
    PrefsFixture::installLook();
    QString error;
    QVERIFY2(PrefsFixture::makeTranslation(m_install.path(), QStringLiteral("af"), kAfrikaans, &error),
             qPrintable(error));
}

void TestSalesPreferences::cleanup()
{
    m_window.reset();
    PrefsFixture::stop();
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestSalesPreferences::openWindow(const QVariantMap& stored)
{
    PrefsFixture::start(m_install.path(), QStringLiteral("noone"));
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        settings->setValue(it.key(), it.value());
    m_window = std::make_unique<Sales>(nullptr, "sales");
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("kqz")));
    m_window->logout();
    QCOMPARE(utils->user, QStringLiteral("Admin"));
}

// From the menu: a setting (a price tier's name, the drawer on the receipt printer, the Semper
// link), a printer, a right of the logged-in user and a language, each changed through the
// dialog's widgets, are in force in the window afterwards without a restart.
void TestSalesPreferences::changesTakeEffect()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    openWindow();
    Sales* w = m_window.get();
    QVERIFY(w->fileCashUpAction->isEnabled());
    QVERIFY(w->pushButton23->isHidden());
    QCOMPARE(w->EFTAssistPushButton->text(), QStringLiteral("EFT"));
    const QString title = w->windowTitle();
    // What the till shows stays as it was through the new texts.
    w->TypeComboBox->setCurrentIndex(1);
    w->comboBox5->setCurrentIndex(2);

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("PrefsGui"), [](QDialog* d) {
            child<QLineEdit>(d, QStringLiteral("lineEdit57"))->setText(QStringLiteral("Happy Hour"));
            PrefsFixture::choose(child<QComboBox>(d, QStringLiteral("comboBox5")), QStringLiteral("SLIP80"));
            child<QGroupBox>(d, QStringLiteral("groupBox27"))->setChecked(true);
            child<QPushButton>(d, QStringLiteral("PushButton20"))->click();
            child<QCheckBox>(d, QStringLiteral("CheckBox5"))->click(); // "Cash Up" of Admin
            PrefsFixture::choose(child<QComboBox>(d, QStringLiteral("LangComboBox")), QStringLiteral("Afrikaans"));
            child<QPushButton>(d, QStringLiteral("PushButton12"))->click();
            return d->result();
        });
        prompts.expectDialog(QStringLiteral("PrinterSetup"), [](QDialog* d) {
            QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
            printer->setPageOrientation(QPageLayout::Landscape);
            printer->setCopyCount(2);
            return int(QDialog::Accepted);
        });
        w->editPreferencesAction->trigger();
    }

    QCOMPARE(items(w->PriceComboBox), (QStringList{QStringLiteral("Base"), QStringLiteral("Happy Hour")}));
    QVERIFY(!w->pushButton23->isHidden());
    QCOMPARE(w->EFTAssistPushButton->text(), QStringLiteral("On Acc"));
    QCOMPARE(w->TabWidget2->tabText(w->TabWidget2->indexOf(w->tab)), QStringLiteral("F9 Verkope"));
    QCOMPARE(w->editPreferencesAction->text(), QStringLiteral("&Voorkeure ..."));
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->TypeComboBox->currentIndex(), 1);
    QCOMPARE(w->comboBox5->currentIndex(), 2);
    QCOMPARE(utils->docPrint->receiptPrinter->pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(utils->docPrint->receiptPrinter->copyCount(), 2);
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT CashUp FROM Personel WHERE Name='Admin'")),
             QStringList{QStringLiteral("N")});
    // The rights are read again by the window's own timer.
    QTRY_VERIFY_WITH_TIMEOUT(!w->fileCashUpAction->isEnabled(), 10000);
}

// Cancelled, the dialog still has the window take up the business details, the drawer, the price
// tiers and the language as they are stored now.
void TestSalesPreferences::cancelledStillReloads()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(t.openAnother(QStringLiteral("till2")));
    openWindow();
    Sales* w = m_window.get();
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("PrefsGui"), [](QDialog* d) {
            // Meanwhile another station changes the business details, and this one's settings change.
            exec(QSqlDatabase::database(QStringLiteral("till2")),
                 QStringLiteral("UPDATE SysInfo SET ALINE1='Corner Shop', Tier2Name='Staff'"));
            settings->setValue(QStringLiteral("/Global/CashDraw"), QStringLiteral("SLIP40"));
            settings->setValue(QStringLiteral("/Global/i18n"), QStringLiteral("af"));
            child<QLineEdit>(d, QStringLiteral("ALINE1"))->setText(QStringLiteral("Typed but not saved"));
            return int(QDialog::Rejected);
        });
        w->editPreferencesAction->trigger();
    }
    QCOMPARE(utils->aline1, QStringLiteral("Corner Shop"));
    QCOMPARE(items(w->PriceComboBox), (QStringList{QStringLiteral("Base"), QStringLiteral("Staff")}));
    QVERIFY(!w->pushButton23->isHidden());
    QCOMPARE(w->TabWidget2->tabText(w->TabWidget2->indexOf(w->tab)), QStringLiteral("F9 Verkope"));
}

void TestSalesPreferences::untouchedOkChangesNothing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QVariantMap>("stored");

    // As the set-up leaves a new shop: none of the keys the dialog edits.
    const QVariantMap setUp;
    // The demo's printers and switches, with the hotel link switched on and no server or terminal id.
    QVariantMap demoHotel = {{QStringLiteral("/Global/PrintReceipt"), true},
                             {QStringLiteral("/Global/Semper/Enabled"), true}};
    const QString printed = QDir::tempPath() + QStringLiteral("/printed");
    for (const auto& [group, mode] : {std::pair{"/ReceiptPrinter", "slip"}, {"/InvoicePrinter", "page"},
                                      {"/MailPrinter", "page"}, {"/LabelPrinter", "slip"},
                                      {"/KitchenPrinter", "slip"}}) {
        demoHotel.insert(QLatin1String(group) + QStringLiteral("/Mode"), QLatin1String(mode));
        demoHotel.insert(QLatin1String(group) + QStringLiteral("/OutputFolder"), printed);
    }
    const QVariantMap snapScan = {{QStringLiteral("/Global/SnapScan/Enabled"), true},
                                  {QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("Café-Öst 7")}};
    // Stored values the form cannot show as they are: out of a spin box's range, words in other
    // letter case, a language without its file, a colour mode no radio has, a note's value without
    // its picture, a port the list lacks.
    const QVariantMap odd = {{QStringLiteral("/Misc/PreviewFontSize"), 20},
                             {QStringLiteral("/Global/Semper/Port"), 80},
                             {QStringLiteral("/Global/DisplayDSR"), QStringLiteral("yes")},
                             {QStringLiteral("/Global/DisplayPole"), QStringLiteral("COM9")},
                             {QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("Page")},
                             {QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("on")},
                             {QStringLiteral("/Global/RedBg"), QStringLiteral("#F8BFBF")},
                             {QStringLiteral("/Global/ButtonColourMode"), 5},
                             {QStringLiteral("/Global/i18n"), QStringLiteral("xx")},
                             {QStringLiteral("/Global/BankNote2Value"), 50.0}};
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "as the set-up made it").constData()) << b << setUp;
        QTest::newRow((n + "demo, hotel link on, no terminal id").constData()) << b << demoHotel;
        QTest::newRow((n + "SnapScan on").constData()) << b << snapScan;
        QTest::newRow((n + "values the form cannot show as stored").constData()) << b << odd;
    }
}

// Edit > Preferences confirmed without a change leaves every setting as the program reads it, and
// the settings file as it was: receipts still print, the hotel and SnapScan keep their server and
// terminal, the printers keep printing pages, the pole display its speed. The business details stay
// as stored (a hand-over footer in small letters included), and another station's change to them
// while the dialog was open stands. What is changed is still written and logged.
void TestSalesPreferences::untouchedOkChangesNothing()
{
    QFETCH(Backend, backend);
    QFETCH(QVariantMap, stored);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET ALINE1='Café Ørsted', HandOverFooter='handed over, "
                                        "thank you', Tax1=0.155")));
    openWindow(stored);
    Sales* w = m_window.get();
    const QStringList read = asTheProgramReads();
    const QStringList file = storedSettings();
    const QString details = QStringLiteral("SELECT ") + PrefsData::sysInfoColumns().join(QLatin1Char(',')) +
                            QStringLiteral(" FROM SysInfo");
    const QStringList before = TestSql::rows(t.db(), details);
    exec(t.db(), QStringLiteral("DELETE FROM Actions"));

    preferencesOk(w, [&t](QDialog*) {
        QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET ALINE2='Hauptstraße 5'")));
    });
    QCOMPARE(asTheProgramReads(), read);
    QCOMPARE(storedSettings(), file);
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT ALINE1, ALINE2, HandOverFooter FROM SysInfo")),
             QStringList{QStringLiteral("Café Ørsted|Hauptstraße 5|handed over, thank you")});
    // Nothing else of the row changed.
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET ALINE2=:a"),
                 {{QStringLiteral("a"), before.value(0).section(QLatin1Char('|'), 1, 1)}}));
    QCOMPARE(TestSql::rows(t.db(), details), before);
    QCOMPARE(PrefsFixture::actionLog(t.db()), QStringList{QStringLiteral("CONFIG|SETTINGS SAVED")});

    // A second time, a field changed from the value in effect is stored and logged.
    preferencesOk(w, [](QDialog* d) {
        child<QCheckBox>(d, QStringLiteral("checkBox45"))->setChecked(false); // "Print Receipt"
        child<QLineEdit>(d, QStringLiteral("BackupEdit"))->setText(QStringLiteral("/usr/bin/bänd %1"));
    });
    QCOMPARE(settings->value(QStringLiteral("/Global/PrintReceipt")), QVariant(false));
    QCOMPARE(Settings::text(QStringLiteral("/Global/BackupCmd")), QStringLiteral("/usr/bin/bänd %1"));
    QVERIFY(PrefsFixture::actionLog(t.db()).contains(QStringLiteral("CHANGED BACKUP MEDIA APP|OLD:'' NEW:'/USR/BIN/BÄND %1'")));
}

KELVARIN_TEST_MAIN(TestSalesPreferences)
#include "tst_salespreferences.moc"
