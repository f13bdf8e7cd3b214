#include "TestMain.h"

#include "core/NumEntry.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QPushButton* button(QWidget* dialog, int number)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("pushButton%1").arg(number));
}

// 1 to 9 are pushButton1 to pushButton9; 0 is pushButton10.
QPushButton* digitButton(QWidget* dialog, QChar digit)
{
    const int n = digit.digitValue();
    return button(dialog, n == 0 ? 10 : n);
}

QLineEdit* field(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit1"));
}

QLabel* label(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLabel*>(QLatin1String(name));
}

Qt::Key digitKey(QChar digit)
{
    return Qt::Key(Qt::Key_0 + digit.digitValue());
}

// How the digits of a row are entered.
enum class Entry { Buttons, KeysInField, KeysOnButton };

} // namespace

Q_DECLARE_METATYPE(Entry)

// The touch keypad: its form, the digits it builds, the three modes and how exec() ends.
class TestNumEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void keypadLayoutAndTabOrder();
    void digitsBuildTheNumber_data();
    void digitsBuildTheNumber();
    void clearStartsANewNumber();
    void modes_data();
    void modes();
    void eachModeHasItsOwnPicture();
    void execEnds_data();
    void execEnds();

private:
    // Shows the keypad and waits until it has the keyboard, as it would on the till.
    bool showKeypad();
    // Runs exec() on the keypad with `steps` done from inside its event loop; a keypad that does not
    // close in time ends with -1 rather than hanging the test.
    int execWith(const std::function<void()>& steps);

    std::unique_ptr<NumEntry> m_keypad;
};

void TestNumEntry::init()
{
    m_keypad = std::make_unique<NumEntry>();
}

void TestNumEntry::cleanup()
{
    m_keypad.reset();
}

bool TestNumEntry::showKeypad()
{
    m_keypad->show();
    return QTest::qWaitForWindowActive(m_keypad.get());
}

int TestNumEntry::execWith(const std::function<void()>& steps)
{
    NumEntry* keypad = m_keypad.get();
    QTimer::singleShot(0, keypad, [keypad, steps] {
        if (!QTest::qWaitForWindowActive(keypad))
            qWarning("keypad never became active");
        steps();
    });
    QTimer::singleShot(10000, keypad, [keypad] { keypad->done(-1); });
    return keypad->exec();
}

void TestNumEntry::construction_data()
{
    QTest::addColumn<QByteArray>("name"); // null: none given
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("objectName");

    QTest::newRow("no name") << QByteArray() << true << QStringLiteral("NumEntry");
    QTest::newRow("name given") << QByteArray("LoginKeypad") << true << QStringLiteral("LoginKeypad");
    QTest::newRow("asked not to be modal") << QByteArray() << false << QStringLiteral("NumEntry");
}

// A new keypad is empty, hides what is typed and shows no mode until one is set.
void TestNumEntry::construction()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, modal);
    QFETCH(QString, objectName);

    NumEntry keypad(nullptr, name.isNull() ? nullptr : name.constData(), modal);
    QCOMPARE(keypad.objectName(), objectName);
    QVERIFY(keypad.isModal());
    QCOMPARE(keypad.windowTitle(), QStringLiteral("Kelvarin"));
    QVERIFY2(keypad.width() >= 274 && keypad.height() >= 400,
             qPrintable(QStringLiteral("%1x%2").arg(keypad.width()).arg(keypad.height())));
    QCOMPARE(keypad.getValue(), QString());
    QCOMPARE(field(&keypad)->echoMode(), QLineEdit::Password);
    QCOMPARE(label(&keypad, "textLabel1")->text(), QString());
    QVERIFY(label(&keypad, "logoLable")->pixmap().isNull());
}

// The digits sit as on a phone keypad with 0 under 1, OK beside it and CLR before the field; the
// field has the keyboard first and Tab goes from it through the buttons in number order.
void TestNumEntry::keypadLayoutAndTabOrder()
{
    auto* grid = m_keypad->findChild<QGridLayout*>(QStringLiteral("NumEntryLayout"));
    QVERIFY(grid);
    const auto place = [grid](QWidget* widget) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        const int index = grid->indexOf(widget);
        if (index >= 0)
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return QList<int>{row, column, columnSpan};
    };
    for (int digit = 1; digit <= 9; ++digit) {
        QPushButton* b = button(m_keypad.get(), digit);
        QVERIFY(b);
        QCOMPARE(b->text(), QString::number(digit));
        QCOMPARE(place(b), (QList<int>{1 + (digit - 1) / 3, (digit - 1) % 3, 1}));
    }
    QCOMPARE(button(m_keypad.get(), 10)->text(), QStringLiteral("0"));
    QCOMPARE(place(button(m_keypad.get(), 10)), (QList<int>{4, 0, 1}));
    QCOMPARE(button(m_keypad.get(), 11)->text(), QStringLiteral("OK"));
    QCOMPARE(place(button(m_keypad.get(), 11)), (QList<int>{4, 1, 2}));
    QCOMPARE(button(m_keypad.get(), 12)->text(), QStringLiteral("CLR"));

    // CLR and the field share the bottom row, CLR first.
    auto* bottom = m_keypad->findChild<QHBoxLayout*>(QStringLiteral("layout3"));
    QVERIFY(bottom);
    QCOMPARE(bottom->indexOf(button(m_keypad.get(), 12)), 0);
    QCOMPARE(bottom->indexOf(field(m_keypad.get())), 1);

    QStringList order;
    for (QWidget* w = m_keypad->nextInFocusChain(); w != m_keypad.get(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
    }
    QStringList expected{QStringLiteral("lineEdit1")};
    for (int n = 1; n <= 12; ++n)
        expected << QStringLiteral("pushButton%1").arg(n);
    QCOMPARE(order, expected);

    // Opened, the keypad gives the keyboard to the field.
    QVERIFY(showKeypad());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field(m_keypad.get())));
}

void TestNumEntry::digitsBuildTheNumber_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("digits");

    QTest::newRow("every button once") << Entry::Buttons << QStringLiteral("1234567890");
    QTest::newRow("buttons in reverse, repeated") << Entry::Buttons << QStringLiteral("0098765432110");
    QTest::newRow("keys typed in the field") << Entry::KeysInField << QStringLiteral("9081726354");
    // With a button focused the digit keys reach the buttons' accelerators, not the field.
    QTest::newRow("keys as accelerators") << Entry::KeysOnButton << QStringLiteral("5501234678900");
}

// Each digit lands after the ones before it, however it was entered, and nothing else is added.
void TestNumEntry::digitsBuildTheNumber()
{
    QFETCH(Entry, entry);
    QFETCH(QString, digits);

    m_keypad->setMode(1);
    QVERIFY(showKeypad());
    QLineEdit* edit = field(m_keypad.get());
    if (entry == Entry::KeysOnButton)
        button(m_keypad.get(), 12)->setFocus();

    QString expected;
    for (const QChar digit : digits) {
        expected += digit;
        switch (entry) {
        case Entry::Buttons:
            QTest::mouseClick(digitButton(m_keypad.get(), digit), Qt::LeftButton);
            QCOMPARE(edit->text(), expected);
            break;
        case Entry::KeysInField:
            QTest::keyClick(edit, digitKey(digit));
            QCOMPARE(edit->text(), expected);
            break;
        case Entry::KeysOnButton:
            QTest::keyClick(QApplication::focusWidget(), digitKey(digit));
            // An accelerator presses its button after a short animation.
            QTRY_COMPARE(edit->text(), expected);
            break;
        }
    }
    QCOMPARE(m_keypad->getValue(), digits);
    QVERIFY(m_keypad->isVisible());
}

// CLR empties the field and the next digits start a new number; clear() does the same for callers.
void TestNumEntry::clearStartsANewNumber()
{
    QVERIFY(showKeypad());
    NumEntry* keypad = m_keypad.get();
    QTest::mouseClick(digitButton(keypad, QLatin1Char('5')), Qt::LeftButton);
    QTest::mouseClick(digitButton(keypad, QLatin1Char('8')), Qt::LeftButton);
    QCOMPARE(keypad->getValue(), QStringLiteral("58"));

    QTest::mouseClick(button(keypad, 12), Qt::LeftButton);
    QCOMPARE(keypad->getValue(), QString());
    QVERIFY(keypad->isVisible());
    QTest::mouseClick(digitButton(keypad, QLatin1Char('3')), Qt::LeftButton);
    QTest::keyClick(field(keypad), Qt::Key_1);
    QCOMPARE(keypad->getValue(), QStringLiteral("31"));

    keypad->clear();
    QCOMPARE(keypad->getValue(), QString());
    QTest::mouseClick(digitButton(keypad, QLatin1Char('7')), Qt::LeftButton);
    QCOMPARE(keypad->getValue(), QStringLiteral("7"));
}

void TestNumEntry::modes_data()
{
    QTest::addColumn<QList<int>>("modes"); // set in this order; the last one counts
    QTest::addColumn<QLineEdit::EchoMode>("echo");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("picture");

    const QString waiter = QStringLiteral("Waiter Code");
    const QString table = QStringLiteral("Table No.");
    const QString invoice = QStringLiteral("Invoice No.");
    QTest::newRow("0 waiter") << QList<int>{0} << QLineEdit::Password << waiter << QSize(64, 64);
    QTest::newRow("1 table") << QList<int>{1} << QLineEdit::Normal << table << QSize(68, 68);
    QTest::newRow("2 invoice") << QList<int>{2} << QLineEdit::Normal << invoice << QSize(64, 64);
    QTest::newRow("7 invoice") << QList<int>{7} << QLineEdit::Normal << invoice << QSize(64, 64);
    QTest::newRow("-1 invoice") << QList<int>{-1} << QLineEdit::Normal << invoice << QSize(64, 64);
    QTest::newRow("table after waiter") << QList<int>{0, 1} << QLineEdit::Normal << table << QSize(68, 68);
    QTest::newRow("waiter after invoice") << QList<int>{2, 0} << QLineEdit::Password << waiter << QSize(64, 64);
}

// A mode sets the picture, the caption and whether the digits show; the digits themselves are
// returned as typed either way.
void TestNumEntry::modes()
{
    QFETCH(QList<int>, modes);
    QFETCH(QLineEdit::EchoMode, echo);
    QFETCH(QString, caption);
    QFETCH(QSize, picture);

    const QString digits = QStringLiteral("2468");
    QLineEdit* edit = field(m_keypad.get());
    for (int mode : modes)
        m_keypad->setMode(mode);
    QTest::keyClicks(edit, digits);

    QCOMPARE(edit->echoMode(), echo);
    QCOMPARE(label(m_keypad.get(), "textLabel1")->text(), caption);
    QCOMPARE(label(m_keypad.get(), "logoLable")->pixmap().size(), picture);
    QCOMPARE(m_keypad->getValue(), digits);
    if (echo == QLineEdit::Password) {
        QCOMPARE(edit->displayText().size(), digits.size());
        for (const QChar digit : digits)
            QVERIFY2(!edit->displayText().contains(digit), qPrintable(edit->displayText()));
    } else {
        QCOMPARE(edit->displayText(), digits);
    }
}

void TestNumEntry::eachModeHasItsOwnPicture()
{
    QList<QImage> pictures;
    for (int mode : {0, 1, 2}) {
        m_keypad->setMode(mode);
        const QImage image = label(m_keypad.get(), "logoLable")->pixmap().toImage();
        QVERIFY(!image.isNull());
        QVERIFY2(!pictures.contains(image), qPrintable(QStringLiteral("mode %1").arg(mode)));
        pictures << image;
    }
}

void TestNumEntry::execEnds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish"); // a key, or 0 to click OK
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("value");

    QTest::newRow("OK on an empty field") << QString() << 0 << int(QDialog::Accepted) << QString();
    QTest::newRow("OK after digits") << QStringLiteral("1205") << 0 << int(QDialog::Accepted) << QStringLiteral("1205");
    QTest::newRow("Return after digits") << QStringLiteral("407") << int(Qt::Key_Return) << int(QDialog::Accepted)
                                         << QStringLiteral("407");
    QTest::newRow("Return on an empty field")
        << QString() << int(Qt::Key_Return) << int(QDialog::Accepted) << QString();
    // Rejected, yet the digits stay for the caller to judge.
    QTest::newRow("Escape after digits") << QStringLiteral("91") << int(Qt::Key_Escape) << int(QDialog::Rejected)
                                         << QStringLiteral("91");
}

// exec() ends only through OK, Return or Escape; the keys go where the keyboard focus is, as they
// would from a real keyboard.
void TestNumEntry::execEnds()
{
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(int, result);
    QFETCH(QString, value);

    NumEntry* keypad = m_keypad.get();
    keypad->clear();
    keypad->setMode(0);
    const int ended = execWith([keypad, typed, finish] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = keypad;
        QTest::keyClicks(focus, typed);
        if (finish == 0)
            QTest::mouseClick(button(keypad, 11), Qt::LeftButton);
        else
            QTest::keyClick(focus, Qt::Key(finish));
    });
    QCOMPARE(ended, result);
    QCOMPARE(keypad->getValue(), value);
    QVERIFY(!keypad->isVisible());
}

KELVARIN_TEST_MAIN(TestNumEntry)
#include "tst_numentry.moc"
