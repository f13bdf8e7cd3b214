#include "TestMain.h"

#include "core/DateDialog.h"
#include "core/Platform.h"
#include "core/Utility.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

QAbstractButton* button(QWidget* dialog, const QString& name)
{
    return dialog->findChild<QAbstractButton*>(name);
}

QToolButton* monthButton(QWidget* dialog, int month)
{
    return dialog->findChild<QToolButton*>(QStringLiteral("Button%1").arg(month));
}

QDateEdit* dateEdit(QWidget* dialog)
{
    return dialog->findChild<QDateEdit*>(QStringLiteral("dateEdit1"));
}

QString groupTitle(QWidget* dialog)
{
    return dialog->findChild<QGroupBox*>(QStringLiteral("buttonGroup1"))->title();
}

// The months whose buttons have the given button colour.
QList<int> monthsColoured(QWidget* dialog, const QColor& colour)
{
    QList<int> months;
    for (int month = 1; month <= 12; ++month) {
        if (monthButton(dialog, month)->palette().color(QPalette::Button) == colour)
            months << month;
    }
    return months;
}

// The held month's button is the one blue button; the other eleven have the application's colours.
void verifyHighlight(QWidget* dialog, int month)
{
    QCOMPARE(monthsColoured(dialog, utils->bluePalette.color(QPalette::Button)), QList<int>{month});
    QCOMPARE(monthButton(dialog, month)->palette().color(QPalette::ButtonText),
             utils->bluePalette.color(QPalette::ButtonText));
    QCOMPARE(monthsColoured(dialog, QApplication::palette().color(QPalette::Button)).size(), 11);
}

// Types a date into the edit section by section, as a user would.
void typeDate(QDateEdit* edit, const QDate& date)
{
    edit->setFocus();
    const struct {
        QDateTimeEdit::Section section;
        QString text;
    } parts[] = {
        {QDateTimeEdit::YearSection, date.toString(QStringLiteral("yyyy"))},
        {QDateTimeEdit::MonthSection, date.toString(QStringLiteral("MM"))},
        {QDateTimeEdit::DaySection, date.toString(QStringLiteral("dd"))},
    };
    for (const auto& part : parts) {
        edit->setSelectedSection(part.section);
        QTest::keyClicks(edit, part.text);
    }
}

} // namespace

// The month picker: its form, what the month, year and OK buttons do to the picked date, typing an
// exact date, and how a run ends.
class TestDateDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void formLayout_data();
    void formLayout();
    void clicks_data();
    void clicks();
    void monthButtonsKeepTheYear_data();
    void monthButtonsKeepTheYear();
    void typedDate_data();
    void typedDate();
    void execEnds_data();
    void execEnds();
    void secondRunStartsFromTheFirstChoice();

private:
    void fixToday(const QDate& today);
    // Runs exec() with `steps` done from inside its event loop; a dialog that does not close in time
    // ends with -1 rather than hanging the test.
    static int execWith(QDialog* dialog, const std::function<void()>& steps);

    std::unique_ptr<Utility> m_utils;
    std::function<QDateTime()> m_systemClock;
};

void TestDateDialog::init()
{
    m_utils = std::make_unique<Utility>();
    utils = m_utils.get();
    // The highlight is only seen if the blue buttons differ from the plain ones.
    QVERIFY(utils->bluePalette.color(QPalette::Button) != QApplication::palette().color(QPalette::Button));
    m_systemClock = Platform::setClock({});
    fixToday(QDate(2024, 3, 15));
}

void TestDateDialog::cleanup()
{
    Platform::setClock(m_systemClock);
    utils = nullptr;
    m_utils.reset();
}

void TestDateDialog::fixToday(const QDate& today)
{
    Platform::setClock([today] { return QDateTime(today, QTime(10, 30)); });
}

int TestDateDialog::execWith(QDialog* dialog, const std::function<void()>& steps)
{
    QTimer::singleShot(0, dialog, [dialog, steps] {
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("dialog never became active");
        steps();
    });
    QTimer::singleShot(10000, dialog, [dialog] { dialog->done(-1); });
    return dialog->exec();
}

void TestDateDialog::construction_data()
{
    QTest::addColumn<bool>("formOnly");   // DateGui rather than DateDialog
    QTest::addColumn<QByteArray>("name"); // null: none given
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("objectName");

    QTest::newRow("dialog, no name") << false << QByteArray() << true << QStringLiteral("DateGui");
    QTest::newRow("dialog, named") << false << QByteArray("startDate") << true << QStringLiteral("startDate");
    QTest::newRow("form, not modal") << true << QByteArray() << false << QStringLiteral("DateGui");
    QTest::newRow("form, modal and named") << true << QByteArray("picker") << true << QStringLiteral("picker");
}

// The caption, name, modality and size of a new dialog; the form on its own keeps the group's own
// title and has no date of its own, while the working dialog opens on today with the edit hidden.
void TestDateDialog::construction()
{
    QFETCH(bool, formOnly);
    QFETCH(QByteArray, name);
    QFETCH(bool, modal);
    QFETCH(QString, objectName);

    const char* const givenName = name.isNull() ? nullptr : name.constData();
    std::unique_ptr<DateGui> dialog;
    if (formOnly)
        dialog = std::make_unique<DateGui>(nullptr, givenName, modal);
    else
        dialog = std::make_unique<DateDialog>(nullptr, givenName);

    QCOMPARE(dialog->objectName(), objectName);
    QCOMPARE(dialog->isModal(), modal);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Date Selection"));
    QVERIFY2(dialog->width() >= 267 && dialog->height() >= 197,
             qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    if (formOnly) {
        QCOMPARE(groupTitle(dialog.get()), QStringLiteral("buttonGroup1"));
        QVERIFY(dateEdit(dialog.get())->isVisible());
        // The form's slots do nothing.
        const QDate before = dateEdit(dialog.get())->date();
        QTest::mouseClick(button(dialog.get(), QStringLiteral("toolButton1")), Qt::LeftButton);
        QTest::mouseClick(monthButton(dialog.get(), 7), Qt::LeftButton);
        QCOMPARE(dateEdit(dialog.get())->date(), before);
        QCOMPARE(groupTitle(dialog.get()), QStringLiteral("buttonGroup1"));
    } else {
        QCOMPARE(static_cast<DateDialog*>(dialog.get())->selectedDate(), QDate(2024, 3, 15));
        QCOMPARE(groupTitle(dialog.get()), QStringLiteral("2024-03"));
        QVERIFY(!dateEdit(dialog.get())->isVisible());
        verifyHighlight(dialog.get(), 3);
    }
}

void TestDateDialog::formLayout_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<int>>("place"); // row, column, column span
    QTest::addColumn<QString>("text");

    const QString top = QStringLiteral("DateGuiLayout");
    const QString group = QStringLiteral("buttonGroup1Layout");
    QTest::newRow("+") << QStringLiteral("toolButton1") << top << QList<int>{0, 0, 1} << QStringLiteral("+");
    QTest::newRow("-") << QStringLiteral("toolButton2") << top << QList<int>{0, 1, 1} << QStringLiteral("-");
    QTest::newRow("date edit") << QStringLiteral("dateEdit1") << top << QList<int>{0, 3, 1} << QString();
    QTest::newRow("month group") << QStringLiteral("buttonGroup1") << top << QList<int>{1, 0, 4} << QString();
    QTest::newRow("OK") << QStringLiteral("pushButton15") << top << QList<int>{2, 0, 2} << QStringLiteral("OK");
    const char* const months[12] = {"Jan.", "Feb.", "March", "April", "May",  "June",
                                    "July", "Aug.", "Sep.",  "Oct.",  "Nov.", "Dec."};
    for (int n = 1; n <= 12; ++n) {
        QTest::addRow("Button%d", n) << QStringLiteral("Button%1").arg(n) << group
                                     << QList<int>{(n - 1) / 3, (n - 1) % 3, 1} << QString::fromLatin1(months[n - 1]);
    }
}

// Each widget sits in its place with its text; the month buttons run four rows of three and are
// numbered 0 to 11 in the group, which is how a click names its month.
void TestDateDialog::formLayout()
{
    QFETCH(QString, widget);
    QFETCH(QString, layout);
    QFETCH(QList<int>, place);
    QFETCH(QString, text);

    DateDialog dialog;
    auto* w = dialog.findChild<QWidget*>(widget);
    QVERIFY(w);
    auto* grid = dialog.findChild<QGridLayout*>(layout);
    QVERIFY(grid);
    const int index = grid->indexOf(w);
    QVERIFY(index >= 0);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE((QList<int>{row, column, columnSpan}), place);
    QCOMPARE(rowSpan, 1);

    if (auto* b = qobject_cast<QAbstractButton*>(w))
        QCOMPARE(b->text(), text);
    if (widget == QLatin1String("pushButton15"))
        QVERIFY(w->font().bold());
    if (widget.startsWith(QLatin1String("Button"))) {
        auto* ids = dialog.findChild<QButtonGroup*>();
        QVERIFY(ids);
        QCOMPARE(ids->id(static_cast<QAbstractButton*>(w)), widget.mid(6).toInt() - 1);
    }
}

void TestDateDialog::clicks_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("showEdit");
    QTest::addColumn<QStringList>("clicks"); // object names, in order
    QTest::addColumn<QDate>("selected");

    const QDate today(2024, 3, 15);
    const QString plus = QStringLiteral("toolButton1");
    const QString minus = QStringLiteral("toolButton2");
    const auto month = [](int n) { return QStringLiteral("Button%1").arg(n); };
    for (const bool shown : {false, true}) {
        const char* const edit = shown ? "edit shown" : "edit hidden";
        QTest::addRow("untouched, %s", edit) << today << shown << QStringList() << today;
        QTest::addRow("March, %s", edit) << QDate(2024, 7, 20) << shown << QStringList{month(3)} << QDate(2024, 3, 1);
        QTest::addRow("March then -, %s", edit)
            << QDate(2024, 7, 20) << shown << QStringList{month(3), minus} << QDate(2023, 3, 1);
        QTest::addRow("+ keeps day and month, %s", edit) << today << shown << QStringList{plus} << QDate(2025, 3, 15);
        QTest::addRow("- then December, %s", edit)
            << QDate(2024, 1, 10) << shown << QStringList{minus, month(12)} << QDate(2023, 12, 1);
        QTest::addRow("January then +, %s", edit)
            << QDate(2024, 12, 31) << shown << QStringList{month(1), plus} << QDate(2025, 1, 1);
    }
    QTest::newRow("+ twice and - once") << today << false << QStringList{plus, plus, minus} << QDate(2025, 3, 15);
    QTest::newRow("later month wins") << today << false << QStringList{month(11), month(2)} << QDate(2024, 2, 1);
    QTest::newRow("same month again") << today << false << QStringList{month(3), month(3)} << QDate(2024, 3, 1);
    // A year on from 29 February is the last day of February.
    QTest::newRow("+ from 29 February") << QDate(2024, 2, 29) << false << QStringList{plus} << QDate(2025, 2, 28);
    QTest::newRow("- from 29 February") << QDate(2024, 2, 29) << true << QStringList{minus} << QDate(2023, 2, 28);
    QTest::newRow("+ from 31 December") << QDate(2024, 12, 31) << false << QStringList{plus} << QDate(2025, 12, 31);
    QTest::newRow("- from 1 January") << QDate(2024, 1, 1) << false << QStringList{minus} << QDate(2023, 1, 1);
}

// The picked date after a run of clicks, the same whether the date edit is shown or not; the group
// title and the blue button follow it.
void TestDateDialog::clicks()
{
    QFETCH(QDate, today);
    QFETCH(bool, showEdit);
    QFETCH(QStringList, clicks);
    QFETCH(QDate, selected);

    fixToday(today);
    DateDialog dialog;
    dialog.showDateEdit(showEdit);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dateEdit(&dialog)->isVisible(), showEdit);

    for (const QString& name : clicks) {
        QAbstractButton* b = button(&dialog, name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QCOMPARE(dialog.selectedDate(), selected);
    QCOMPARE(dateEdit(&dialog)->date(), selected);
    QCOMPARE(groupTitle(&dialog), selected.toString(QStringLiteral("yyyy-MM")));
    verifyHighlight(&dialog, selected.month());
    QVERIFY(dialog.isVisible());
}

void TestDateDialog::monthButtonsKeepTheYear_data()
{
    QTest::addColumn<QDate>("today");

    QTest::newRow("1 January") << QDate(2024, 1, 1);
    QTest::newRow("29 February") << QDate(2024, 2, 29);
    QTest::newRow("31 December") << QDate(2024, 12, 31);
}

// Each button N picks the first of month N of the shown year, from whichever month was held.
void TestDateDialog::monthButtonsKeepTheYear()
{
    QFETCH(QDate, today);

    fixToday(today);
    DateDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const int n : {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}) {
        QTest::mouseClick(monthButton(&dialog, n), Qt::LeftButton);
        QCOMPARE(dialog.selectedDate(), QDate(today.year(), n, 1));
        QCOMPARE(groupTitle(&dialog), QStringLiteral("%1-%2").arg(today.year()).arg(n, 2, 10, QLatin1Char('0')));
        verifyHighlight(&dialog, n);
    }
}

void TestDateDialog::typedDate_data()
{
    QTest::addColumn<QDate>("typed");

    QTest::newRow("another month and year") << QDate(2023, 11, 5);
    QTest::newRow("last of January") << QDate(2025, 1, 31);
    QTest::newRow("December") << QDate(2022, 12, 24);
}

// A typed date is returned as typed; the title and the blue button follow it, and the buttons then
// work from it.
void TestDateDialog::typedDate()
{
    QFETCH(QDate, typed);

    DateDialog dialog;
    dialog.showDateEdit(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    typeDate(dateEdit(&dialog), typed);

    QCOMPARE(dialog.selectedDate(), typed);
    QCOMPARE(groupTitle(&dialog), typed.toString(QStringLiteral("yyyy-MM")));
    verifyHighlight(&dialog, typed.month());

    QTest::mouseClick(button(&dialog, QStringLiteral("toolButton1")), Qt::LeftButton);
    QCOMPARE(dialog.selectedDate(), typed.addYears(1));
    QTest::mouseClick(monthButton(&dialog, 6), Qt::LeftButton);
    QCOMPARE(dialog.selectedDate(), QDate(typed.year() + 1, 6, 1));
    verifyHighlight(&dialog, 6);
}

void TestDateDialog::execEnds_data()
{
    QTest::addColumn<int>("finish"); // a key, or 0 to click OK
    QTest::addColumn<int>("result");

    QTest::newRow("OK") << 0 << int(QDialog::Accepted);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

// OK accepts and Escape rejects; either way the picked date stays readable, and a caption the
// caller set is kept.
void TestDateDialog::execEnds()
{
    QFETCH(int, finish);
    QFETCH(int, result);

    DateDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Start Date"));
    const int ended = execWith(&dialog, [&dialog, finish] {
        QTest::mouseClick(monthButton(&dialog, 8), Qt::LeftButton);
        if (finish == 0)
            QTest::mouseClick(button(&dialog, QStringLiteral("pushButton15")), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key(finish));
    });
    QCOMPARE(ended, result);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.selectedDate(), QDate(2024, 8, 1));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Start Date"));
}

// Run twice for a start and an end date, the second run opens on the first one's choice.
void TestDateDialog::secondRunStartsFromTheFirstChoice()
{
    DateDialog dialog;
    dialog.showDateEdit(true);
    const auto click = [&dialog](const QString& name) { QTest::mouseClick(button(&dialog, name), Qt::LeftButton); };

    QCOMPARE(execWith(&dialog,
                      [&] {
                          click(QStringLiteral("Button10"));
                          click(QStringLiteral("toolButton2"));
                          click(QStringLiteral("pushButton15"));
                      }),
             int(QDialog::Accepted));
    QCOMPARE(dialog.selectedDate(), QDate(2023, 10, 1));

    QString titleOnOpen;
    QCOMPARE(execWith(&dialog,
                      [&] {
                          titleOnOpen = groupTitle(&dialog);
                          click(QStringLiteral("toolButton1"));
                          click(QStringLiteral("Button2"));
                          click(QStringLiteral("pushButton15"));
                      }),
             int(QDialog::Accepted));
    QCOMPARE(titleOnOpen, QStringLiteral("2023-10"));
    QCOMPARE(dialog.selectedDate(), QDate(2024, 2, 1));
}

KELVARIN_TEST_MAIN(TestDateDialog)
#include "tst_datedialog.moc"
