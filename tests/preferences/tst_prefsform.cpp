/*
 * Tests the generated PrefsGui form on its own: its window properties, its widget limits and the
 * wiring from each widget to its slot. RecordingForm overrides every virtual slot so that it only
 * appends the slot's name, plus any text argument, to `calls`. Clicking a widget or emitting a
 * combo or list signal therefore shows which slot the connections reach, and in what order,
 * without running the real dialog logic.
 */
#include "TestMain.h"

#include "preferences/PrefsGui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

// The form with every slot recording its name.
class RecordingForm : public PrefsGui
{
public:
    using PrefsGui::PrefsGui;
    // Calls are kept in order of arrival, and the tests compare the whole list, so any extra or
    // repeated call fails.
    QStringList calls;

    void receiptPrinterSetup() override { calls << QStringLiteral("receiptPrinterSetup"); }
    void saveSettings() override { calls << QStringLiteral("saveSettings"); }
    void updateUser() override { calls << QStringLiteral("updateUser"); }
    void newUser() override { calls << QStringLiteral("newUser"); }
    void mailPrinterSetup() override { calls << QStringLiteral("mailPrinterSetup"); }
    void applyStyle(const QString& text) override { calls << QStringLiteral("applyStyle ") + text; }
    void invoicePrinterSetup() override { calls << QStringLiteral("invoicePrinterSetup"); }
    void applyLang(const QString& name) override { calls << QStringLiteral("applyLang ") + name; }
    void note1Browse() override { calls << QStringLiteral("note1Browse"); }
    void note2Browse() override { calls << QStringLiteral("note2Browse"); }
    void note3Browse() override { calls << QStringLiteral("note3Browse"); }
    void note4Browse() override { calls << QStringLiteral("note4Browse"); }
    void note5Browse() override { calls << QStringLiteral("note5Browse"); }
    void note6Browse() override { calls << QStringLiteral("note6Browse"); }
    void unlockLogin() override { calls << QStringLiteral("unlockLogin"); }
    void TextColorSelect() override { calls << QStringLiteral("TextColorSelect"); }
    void RedBgSelect() override { calls << QStringLiteral("RedBgSelect"); }
    void BlueBgSelect() override { calls << QStringLiteral("BlueBgSelect"); }
    void DarkBlueBgSelect() override { calls << QStringLiteral("DarkBlueBgSelect"); }
    void kitchenPrinterSetup() override { calls << QStringLiteral("kitchenPrinterSetup"); }
    void deleteUser() override { calls << QStringLiteral("deleteUser"); }
    void labelPrinterSetup() override { calls << QStringLiteral("labelPrinterSetup"); }
    void logoBrowse() override { calls << QStringLiteral("logoBrowse"); }
    void userSelected(const QString& name) override { calls << QStringLiteral("userSelected ") + name; }
};

} // namespace

// The preferences form: its name, size and limits, and which widget reaches which slot.
class TestPrefsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame();
    void buttonsReachTheirSlots_data();
    void buttonsReachTheirSlots();
    void listsAndPermissionsReachTheirSlots();
};

// Named "PrefsGui" without a name, at least 837 x 602, the limits of the spin boxes, the printer
// fields read-only, and one bit-image form however often the texts are set.
void TestPrefsForm::frame()
{
    PrefsGui form;
    QCOMPARE(form.objectName(), QStringLiteral("PrefsGui"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kelvarin Preferences"));
    QVERIFY(form.width() >= 837 && form.height() >= 602);
    QVERIFY(!form.isModal());
    QCOMPARE(PrefsGui(nullptr, "named").objectName(), QStringLiteral("named"));

    // Each spin box is looked up by object name, so a renamed widget fails with its name in the
    // message.
    const struct {
        const char* name;
        int low, high;
    } ranges[] = {{"SmtpPort", 0, 10000},     {"semperPort", 1000, 99999}, {"spinBox10", 5, 99},
                  {"spinBox9", 1, 8},         {"spinBox4", 256, 1280},     {"spinBox5_2", 256, 1280}};
    for (const auto& r : ranges) {
        auto* box = form.findChild<QSpinBox*>(QLatin1String(r.name));
        QVERIFY2(box, r.name);
        QCOMPARE(box->minimum(), r.low);
        QCOMPARE(box->maximum(), r.high);
    }
    for (const char* name : {"InvoicePr", "ReceiptPr", "MailPr", "LabelPr", "KitchenPr"}) {
        auto* field = form.findChild<QLineEdit*>(QLatin1String(name));
        QVERIFY2(field && field->isReadOnly(), name);
    }
    // A typed login code is never readable on the screen.
    QCOMPARE(form.LineEdit31->echoMode(), QLineEdit::Password);
    // Called twice to check that retranslating rebuilds the combo texts rather than appending to
    // them.
    form.languageChange();
    form.languageChange();
    QCOMPARE(form.comboBox9->count(), 1);
    QCOMPARE(form.comboBox10->itemText(0), QStringLiteral("ESC * m nL nH d1...dk"));
    QCOMPARE(form.GroupB12Buttons->buttons().size(), 32);
    QVERIFY(form.PushButton12->isEnabled());
}

void TestPrefsForm::buttonsReachTheirSlots_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("slot");
    // Pairs of widget object name and expected slot; the three check boxes share updateUser.
    const char* const pairs[][2] = {
        {"PushButton12", "saveSettings"},         {"PushButton14", "deleteUser"},
        {"PushButton15", "updateUser"},           {"PushButton16", "newUser"},
        {"pushButton17", "unlockLogin"},          {"PushButton20_2", "invoicePrinterSetup"},
        {"PushButton20", "receiptPrinterSetup"},  {"PushButton21_2", "mailPrinterSetup"},
        {"PushButton22", "labelPrinterSetup"},    {"PushButton22_2", "kitchenPrinterSetup"},
        {"PushButton23", "logoBrowse"},           {"bankNoteButton1", "note1Browse"},
        {"bankNoteButton4", "note4Browse"},       {"bankNoteButton6", "note6Browse"},
        {"TextColor", "TextColorSelect"},         {"RedBg", "RedBgSelect"},
        {"BlueBg", "BlueBgSelect"},               {"DarkBlueBg", "DarkBlueBgSelect"},
        {"checkBox34", "updateUser"},             {"CheckBox16", "updateUser"},
        {"checkBox39", "updateUser"},
    };
    for (const auto& p : pairs)
        QTest::newRow(p[0]) << QString::fromLatin1(p[0]) << QString::fromLatin1(p[1]);
}

void TestPrefsForm::buttonsReachTheirSlots()
{
    QFETCH(QString, button);
    QFETCH(QString, slot);
    RecordingForm form;
    // Looked up as QAbstractButton, so push, tool and check buttons all fit the one test.
    auto* b = form.findChild<QAbstractButton*>(button);
    QVERIFY(b);
    b->click();
    // Exactly one call is expected, so a widget wired to two slots fails here too.
    QCOMPARE(form.calls, QStringList{slot});
}

// A chosen style runs the style and the user update; a language, a cash account and a user in the
// list reach theirs.
void TestPrefsForm::listsAndPermissionsReachTheirSlots()
{
    RecordingForm form;
    form.StyleComboBox->addItems({QStringLiteral("Fusion"), QStringLiteral("Default")});
    // Adding items activates nothing, so both signals are emitted by hand as a user's choice
    // would; activated reaches updateUser first, then textActivated reaches applyStyle.
    emit form.StyleComboBox->activated(1);
    emit form.StyleComboBox->textActivated(QStringLiteral("Default"));
    form.LangComboBox->addItem(QStringLiteral("English"));
    emit form.LangComboBox->textActivated(QStringLiteral("English"));
    // An activation on the cash-account combo reaches updateUser, even with an empty list.
    emit form.CashAccComboBox->activated(0);
    form.ListBox1->addItems({QStringLiteral("Admin"), QStringLiteral("Sam")});
    // Adding the items calls no slot; only making row 1 current reaches userSelected, with the
    // text "Sam".
    form.ListBox1->setCurrentRow(1);
    QCOMPARE(form.calls, (QStringList{QStringLiteral("updateUser"), QStringLiteral("applyStyle Default"),
                                      QStringLiteral("applyLang English"), QStringLiteral("updateUser"),
                                      QStringLiteral("userSelected Sam")}));
}

KELVARIN_TEST_MAIN(TestPrefsForm)
#include "tst_prefsform.moc"
