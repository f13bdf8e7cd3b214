#include "PrefsFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

#include <memory>


using PrefsFixture::child;
using TestSql::exec;

namespace {

const QList<PrefsFixture::Message> kAfrikaans = {
    {"SalesGui", "F9 Sales", "F9 Verkope"},
    {"SalesGui", "&Preferences ...", "&Voorkeure ..."},
    {"PrefsGui", "&SysInfo", "&Stelsel"},
};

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

private:
    // The window over the open database with the sample administrator logged in at the keypad.
    void openWindow();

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

void TestSalesPreferences::openWindow()
{
    PrefsFixture::start(m_install.path(), QStringLiteral("noone"));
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

KELVARIN_TEST_MAIN(TestSalesPreferences)
#include "tst_salespreferences.moc"
