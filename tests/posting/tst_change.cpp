/*
 * Drives the take-out change dialog the way a cashier would, using Qt Test. For each test
 * function, init() opens the shared `settings` store and creates a fresh global `utils` with the
 * en_US locale, and cleanup() tears both down, so neither global outlives one test. Bank notes are
 * configured through /Global/BankNoteNLogo and /Global/BankNoteNValue settings; the logos point at
 * PNG files written into a per-test temporary folder. getChange() hands each scripted sequence of
 * steps to ScriptedPrompts and records the field text before Change::getChange() returns. form()
 * and bankNoteButtons() construct a dialog directly instead.
 */
#include "TestMain.h"

#include "core/Settings.h"
#include "core/TypedNumberValidator.h"
#include "core/Utility.h"
#include "posting/Change.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

// The take-out change dialog driven as the cashier drives it: typing, bank-note buttons, the accept
// and cancel buttons, Return, Escape and the window's close button, through Change::getChange().
class TestChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void form();
    void getChange_data();
    void getChange();
    void bankNoteButtons();

private:
    // A picture file of the given size for a bank-note button.
    QString picture(const QString& name, const QSize& size);

    // Created in init() and reset in cleanup(), so every file picture() writes disappears after
    // its test. picture() can only be used while a test function is running.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The dialog's push buttons are found by object name, pushButton1 to pushButton8. In these tests 1
// to 6 are bank notes, 7 accepts and 8 cancels. The result is null when no child has that name.
QPushButton* button(QDialog* dialog, int number)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("pushButton%1").arg(number));
}

// The amount field is found by its object name. The result is null when the dialog has no such
// child.
QLineEdit* amountField(QDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("CashAmountEdit"));
}

// Runs one step of the cashier on the shown dialog: "type:TEXT" (replacing the field's text),
// "note:N" (bank-note button N), "click:N" (push button N), "key:Return", "key:Escape", "close".
void step(QDialog* d, const QString& action)
{
    // section(':', 1) takes everything after the first colon, so an argument that contains a colon
    // stays whole. An action with no colon gets an empty argument.
    const QString what = action.section(QLatin1Char(':'), 0, 0);
    const QString arg = action.section(QLatin1Char(':'), 1);
    QLineEdit* field = amountField(d);
    if (what == QLatin1String("type")) {
        // Focusing the field and selecting all its text makes keyClicks replace the text rather
        // than add to it. For example, "type:120" on a field showing 0.00 leaves 120.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, arg);
    } else if (what == QLatin1String("note") || what == QLatin1String("click")) {
        QPushButton* b = button(d, arg.toInt());
        // A failed check returns from step() only. QTest records the failure, and the caller
        // carries on.
        QVERIFY2(b && b->isVisible(), qPrintable(action));
        QTest::mouseClick(b, Qt::LeftButton);
    } else if (what == QLatin1String("key")) {
        // Any key argument other than Return is sent as Escape.
        QTest::keyClick(field, arg == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
    } else if (what == QLatin1String("close")) {
        // close() closes the window the same way the window's close button would, rather than
        // through either dialog button.
        d->close();
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + action));
    }
}

} // namespace

void TestChange::init()
{
    // `settings` and `utils` are globals that the code under test also reads. Clearing the store
    // means each test starts with no bank notes configured.
    settings = Settings::open();
    settings->clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    utils = new Utility;
    // With en_US, '.' is the decimal point and ',' the group separator. The grouped rows of
    // getChange_data depend on this.
    utils->setLocale(QStringLiteral("en_US"));
}

void TestChange::cleanup()
{
    delete utils;
    utils = nullptr;
    // Puts the process-wide default locale back to C, so no locale carries over into the next
    // test.
    QLocale::setDefault(QLocale::c());
    settings->clear();
    delete settings;
    settings = nullptr;
    // Deletes the temporary folder along with every picture in it.
    m_dir.reset();
}

QString TestChange::picture(const QString& name, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = m_dir->filePath(name);
    // QVERIFY returns from the function it sits in. Wrapping it in a lambda lets picture() still
    // return the path even after a failed save.
    [&] { QVERIFY(image.save(path, "PNG")); }();
    return path;
}

// The names and texts the till and the tests find the dialog's parts by.
void TestChange::form()
{
    Change dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("Change"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelvarin"));
    // Only a lower bound is checked, so the dialog may be larger than this.
    QVERIFY(dialog.width() >= 543 && dialog.height() >= 144);
    QLineEdit* field = amountField(&dialog);
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("0.00"));
    QCOMPARE(field->font().family(), QStringLiteral("Luxi Mono"));
    QCOMPARE(field->font().pointSize(), 28);
    QVERIFY(field->alignment() & Qt::AlignRight);
    // qobject_cast accepts a TypedNumberValidator or any subclass of it.
    QVERIFY(qobject_cast<const TypedNumberValidator*>(field->validator()));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("textLabel1"))->text(), QStringLiteral("Change for"));
    QCOMPARE(button(&dialog, 7)->text(), QStringLiteral("F8 Process"));
    QVERIFY(button(&dialog, 7)->font().bold());
    QCOMPARE(button(&dialog, 7)->palette(), utils->lightGreenPalette);
    QCOMPARE(button(&dialog, 8)->text(), QStringLiteral("Cancel"));
    QCOMPARE(button(&dialog, 8)->palette(), utils->redPalette);
    // No bank-note settings are written in this test, so all six note buttons have empty text.
    for (int n = 1; n <= 6; ++n)
        QVERIFY(button(&dialog, n)->text().isEmpty());
}

void TestChange::getChange_data()
{
    // Cancel makes getChange() return -1 and also shows -1 in the field. Escape and the close
    // button keep whatever amount is shown. Typed text stays as typed, for example "87.5", until a
    // note button reformats it with two decimals.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field"); // the amount shown before the dialog closes
    QTest::addColumn<double>("result");

    // Accepting the untouched 0.00 returns 0, the same value as a real zero amount.
    QTest::newRow("F8 Process on 0.00") << QStringList{"click:7"} << "0.00" << 0.0;
    QTest::newRow("Return on 0.00") << QStringList{"key:Return"} << "0.00" << 0.0;
    QTest::newRow("Cancel") << QStringList{"click:8"} << "-1" << -1.0;
    QTest::newRow("Cancel after notes") << QStringList{"note:1", "click:8"} << "-1" << -1.0;
    // Trace: the typed 120, plus note 2 whose value is written as "20.00", gives 140, which the
    // field shows as 140.00.
    QTest::newRow("typed 120 and a 20 note") << QStringList{"type:120", "note:2", "click:7"} << "140.00" << 140.0;
    QTest::newRow("three 50 notes") << QStringList{"note:1", "note:1", "note:1", "key:Return"} << "150.00" << 150.0;
    // Note 3 has a picture but no BankNote3Value setting, so its button is shown and clicking it
    // leaves 0.00 unchanged.
    QTest::newRow("a note without a value adds nothing") << QStringList{"note:3", "click:7"} << "0.00" << 0.0;
    QTest::newRow("typed with cents") << QStringList{"type:87.5", "key:Return"} << "87.5" << 87.5;
    // The field takes the held locale's grouping; the amount is read the same way.
    QTest::newRow("typed with a group separator") << QStringList{"type:1,200", "key:Return"} << "1,200" << 1200.0;
    // "1,200" is read as 1200 under the en_US grouping. Adding the 50 note gives 1250, which is
    // shown with two decimals and no group separator.
    QTest::newRow("note after a grouped amount")
        << QStringList{"type:1,200", "note:1", "click:7"} << "1250.00" << 1250.0;
    QTest::newRow("Escape keeps the amount") << QStringList{"note:2", "key:Escape"} << "20.00" << 20.0;
    QTest::newRow("closing the window keeps the amount") << QStringList{"type:35", "close"} << "35" << 35.0;
}

void TestChange::getChange()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(double, result);
    // Note 1's value is written as a number and note 2's as the text "20.00". The dialog must
    // accept both forms as the note's value.
    Settings::write(QStringLiteral("/Global/BankNote1Logo"), picture(QStringLiteral("50.png"), QSize(80, 40)));
    Settings::write(QStringLiteral("/Global/BankNote1Value"), 50);
    Settings::write(QStringLiteral("/Global/BankNote2Logo"), picture(QStringLiteral("20.png"), QSize(80, 40)));
    Settings::write(QStringLiteral("/Global/BankNote2Value"), QStringLiteral("20.00"));
    Settings::write(QStringLiteral("/Global/BankNote3Logo"), picture(QStringLiteral("x.png"), QSize(80, 40)));

    ScriptedPrompts prompts;
    QString shown;
    // The callback receives the dialog, shows it, runs the steps and returns its result() code.
    // The field text is saved here because the comparison with `field` happens only after
    // getChange() has returned.
    prompts.expectDialog(QStringLiteral("Change"), [&](QDialog* d) {
        d->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
        [&] { QCOMPARE(amountField(d)->text(), QStringLiteral("0.00")); }();
        for (const QString& s : steps) {
            // Checked before each step, so a step that closes the dialog too early is named in the
            // failure message.
            [&] { QVERIFY2(d->isVisible(), qPrintable(s + QStringLiteral(": the dialog closed early"))); }();
            step(d, s);
        }
        // Every scripted sequence must end with the dialog closed.
        [&] { QVERIFY2(!d->isVisible(), "the dialog is still open"); }();
        shown = amountField(d)->text();
        return d->result();
    });
    QCOMPARE(Change::getChange(), result);
    QCOMPARE(shown, field);
}

// Only the notes with a picture have a button, sized to the picture; a note's value is its own.
void TestChange::bankNoteButtons()
{
    // The two pictures have different sizes so the size checks can tell which button each setting
    // reached.
    Settings::write(QStringLiteral("/Global/BankNote1Logo"), picture(QStringLiteral("10.png"), QSize(96, 48)));
    Settings::write(QStringLiteral("/Global/BankNote1Value"), 10);
    Settings::write(QStringLiteral("/Global/BankNote2Logo"), picture(QStringLiteral("100.png"), QSize(120, 56)));
    Settings::write(QStringLiteral("/Global/BankNote2Value"), 100);
    // Note 5 has a value but no logo. It must get no button, so buttons 3 to 6 all stay hidden.
    Settings::write(QStringLiteral("/Global/BankNote5Value"), 5); // no picture: no button

    Change dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(button(&dialog, 1)->isVisible());
    QVERIFY(button(&dialog, 2)->isVisible());
    for (int n = 3; n <= 6; ++n)
        QVERIFY2(!button(&dialog, n)->isVisible(), qPrintable(QString::number(n)));
    // Each button takes the size of its picture: 96x48 for note 1 and 120x56 for note 2.
    QCOMPARE(button(&dialog, 1)->size(), QSize(96, 48));
    QCOMPARE(button(&dialog, 2)->size(), QSize(120, 56));
    QCOMPARE(button(&dialog, 2)->iconSize(), QSize(120, 56));
    QVERIFY(!button(&dialog, 1)->icon().isNull());

    // Clicking 100 and then 10 adds up to 110, shown with two decimals. Focus ends up back in the
    // amount field.
    QTest::mouseClick(button(&dialog, 2), Qt::LeftButton);
    QTest::mouseClick(button(&dialog, 1), Qt::LeftButton);
    QCOMPARE(amountField(&dialog)->text(), QStringLiteral("110.00"));
    QVERIFY(amountField(&dialog)->hasFocus());
}

KELVARIN_TEST_MAIN(TestChange)
#include "tst_change.moc"
