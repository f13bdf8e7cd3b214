/*
 * Checks how the Sales main window is built over a fresh SQLite schema: its first state, the
 * pictures, validators and palettes of its widgets, and which slots its signals reach. Each test
 * opens the schema first, then build() makes the global utils and initialises it, and only then
 * constructs the window, since the window reads from utils while it is built. CountingSales
 * replaces the slots under test with counters, so a signal can be traced without running the
 * till's real work. init clears the settings and pins the clock to 2026-03-14 09:05. cleanup
 * deletes the window before utils, then restores the clock and the default locale.
 */
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include "catalogue/VendTable.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/HelpClient.h"
#include "mainwindow/Sales.h"
#include "reports/Reporter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QButtonGroup>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The window with the slots that the construction wires up counted, so that a test sees which
// signal reaches which slot.
class CountingSales : public Sales
{
public:
    using Sales::Sales;

    // Counts doSizeChanges calls; unlike the other counters, the base slot still runs after the
    // count.
    int sizeChanges = 0;
    // The counters start at 0 on construction, so any count a test reads was caused by what that
    // test did afterwards.
    int receipts = 0;
    int itemReturns = 0;
    int itemCleanups = 0;
    int bills = 0;
    int permChecks = 0;

    void doSizeChanges(int section, int oldSize, int newSize) override
    {
        ++sizeChanges;
        Sales::doSizeChanges(section, oldSize, newSize);
    }
    // These overrides drop the base behaviour, so a Return in the cash field writes no receipt and
    // only raises the count.
    void processReceipt() override { ++receipts; }
    void itemReturnPressed() override { ++itemReturns; }
    void itemCleanup(const QString&) override { ++itemCleanups; }
    void editBill() override { ++bills; }
    // The permission timer calls this slot; the override keeps the window's rights from changing
    // while the timer runs.
    void checkGuiPerms() override { ++permChecks; }
    // Not part of the wiring under test.
    void amountTenderedChanged(const QString&) override {}
    // Both overloads are silenced, so typing into the cash field cannot reach real tendering code.
    void amountTenderedChanged() override {}
};

} // namespace

// The construction of the main window over a sample database: its first state, the colours and
// validators of its fields, and the wiring of the till's signals.
class TestSales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstState();
    void installedPictures();
    // Each _data slot fills a table, and QtTest runs the test of the same name once for each row.
    void helpViewerFolder_data();
    void helpViewerFolder();
    void cashDrawButton_data();
    void cashDrawButton();
    void validators_data();
    void validators();
    void buttonPalettes_data();
    void buttonPalettes();
    void totalShowsZero_data();
    void totalShowsZero();
    void statusBarClock();
    void innerPage_data();
    void innerPage();
    void columnResizeBeforeLoginWritesNothing();
    void returnAndKeysReachTheirSlots();
    void timerChecksRights();
    void destructorClosesSemperConnection();
    void catalogueEditorList();

private:
    // Business services over the open database, then the window.
    bool build();

    // Owned by the test. cleanup deletes it and sets it to null, and
    // destructorClosesSemperConnection deletes it early and nulls it, so no delete happens twice.
    CountingSales* m_window = nullptr;
    // The default locale saved in init and set back in cleanup, because tests change locales
    // through QLocale and utils.
    QLocale m_locale;
    // Holds what setClock returned in init and is passed back to setClock in cleanup, so the fixed
    // clock does not leak into other tests.
    std::function<QDateTime()> m_clock;
};

// Returns false if initClass fails, leaving m_window null. utils stays set in that case, so
// cleanup still deletes it.
bool TestSales::build()
{
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    m_window = new CountingSales(nullptr, "sales");
    return true;
}

void TestSales::init()
{
    m_locale = QLocale();
    settings = Settings::open();
    // Clearing drops keys from earlier tests, which would otherwise change the window's first
    // state, such as the inner page or the Cash Draw button.
    settings->clear();
    // The fixed time is what statusBarClock expects the display to show: "2026-03-14  09:05".
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)); });
}

void TestSales::cleanup()
{
    // The window goes before utils because the window refers to utils for as long as it exists.
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    QLocale::setDefault(m_locale);
    Teardown::closeSettings();
    // Fails the test if a wait cursor override is still on the stack after the window and utils
    // are gone.
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestSales::firstState()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    settings->setValue(QStringLiteral("/Global/InstallDir"), QStringLiteral("/srv/till"));
    QVERIFY(build());
    Sales* w = m_window;

    QCOMPARE(w->objectName(), QStringLiteral("sales"));
    QCOMPARE(w->installDir, QStringLiteral("/srv/till"));
    QVERIFY(w->semperMessage.isEmpty());
    QVERIFY(w->semperReply.isEmpty());
    // Both this field and the account number start at -1 before anyone logs in.
    QCOMPARE(w->reservedReceiptNumber, -1);
    QCOMPARE(utils->getAccountNumber(), -1);

    // Children of the window, made once.
    QCOMPARE(w->vendTable->parent(), w);
    QVERIFY(!w->vendTable->isModal());
    QVERIFY(w->vendTable->isHidden());
    QCOMPARE(w->reporter->parent(), w);
    QVERIFY(w->reporter->isWindow());
    QCOMPARE(w->semperSocket->parent(), w);
    QCOMPARE(w->semperSocket->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(w->helpClient->parent(), w);
    QCOMPARE(w->itemEdit, w->ItemComboBox->lineEdit());
    QVERIFY(w->itemEdit);

    // The timer runs from construction on, every 1000 ms, and repeats. tst_closedtill stops it
    // before taking over the window.
    QVERIFY(w->permissionTimer->isActive());
    QCOMPARE(w->permissionTimer->interval(), 1000);
    QVERIFY(!w->permissionTimer->isSingleShot());

    // The newline escape of stored texts: a backslash and n, either case, and nothing else.
    QVERIFY(w->newlinePattern.isValid());
    // The input is a, backslash, n, b, backslash, N, c; both escapes become real newlines, which
    // gives "a\nb\nc".
    QCOMPARE(QStringLiteral("a\\nb\\Nc").replace(w->newlinePattern, QStringLiteral("\n")), QStringLiteral("a\nb\nc"));
    // Only a backslash followed by n or N matches. A real newline, a bare n, ".n" and a backslash
    // before x do not.
    QVERIFY(!QStringLiteral("a\nb n .n \\x").contains(w->newlinePattern));

    // The frame while nobody is logged in.
    QVERIFY(w->GroupBox1->isHidden());
    QVERIFY(w->menuBar()->isHidden());
    QVERIFY(!w->logoLabel->isHidden());
    QVERIFY(!w->WaiterEdit->isEnabled());
    QCOMPARE(w->statusBar()->font().family(), QStringLiteral("Arial"));
    QCOMPARE(w->statusBar()->font().pointSize(), 20);
    QCOMPARE(w->tabWidget3->tabText(0), QStringLiteral("F2"));

    // The sale list: four columns to see and eleven of width 0 that carry the rest of the line.
    QTreeWidget* list = w->VendListView;
    // The 15 columns are the four visible ones (0 to 3) plus the eleven hidden ones (4 to 14).
    QCOMPARE(list->columnCount(), 15);
    QVERIFY(!list->isSortingEnabled());
    // Each hidden column has an empty header text and a width of 0.
    for (int column = 4; column < 15; ++column) {
        QCOMPARE(list->headerItem()->text(column), QString());
        QCOMPARE(list->header()->sectionSize(column), 0);
    }
    // Only columns 0 to 12 are checked for interactive resizing; the mode of columns 13 and 14 is
    // not asserted.
    for (int column = 0; column <= 12; ++column)
        QCOMPARE(list->header()->sectionResizeMode(column), QHeaderView::Interactive);
    QCOMPARE(list->font().family(), QStringLiteral("Arial"));
    QCOMPARE(list->font().pointSize(), 10);
    QCOMPARE(list->font().weight(), QFont::Normal);
}

// The pictures installed with the program: the grid's command buttons and the item-entry tab carry
// theirs, and every key of the quantity keypad shows its picture instead of bare text.
void TestSales::installedPictures()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    // The staged install folder holds the picture files the window loads, so the icons can be
    // found.
    settings->setValue(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    QVERIFY(build());
    Sales* w = m_window;
    for (QToolButton* b : {w->toolButton1, w->toolButton2, w->toolButton3, w->toolButton4, w->toolButton21})
        QVERIFY2(!b->icon().pixmap(QSize(32, 32)).isNull(), qPrintable(b->objectName()));
    QVERIFY(!w->tabWidget3->tabIcon(0).isNull());

    // The keypad is checked once under a decimal-point locale and once under a decimal-comma
    // locale.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        utils->locale = locale;
        w->touchButton(4);
        // Ids 5 to 16 inclusive are the twelve keypad keys; each must be an icon-only QToolButton
        // at 48 by 48.
        for (int id = 5; id <= 16; ++id) {
            auto* key = qobject_cast<QToolButton*>(w->buttonGroup1Ids->button(id));
            QVERIFY(key);
            QVERIFY2(!key->icon().isNull(), qPrintable(QStringLiteral("key %1").arg(id)));
            QCOMPARE(key->iconSize(), QSize(48, 48));
            QCOMPARE(key->text(), QString());
        }
        w->touchButton(16);
    }
}

void TestSales::helpViewerFolder_data()
{
    QTest::addColumn<bool>("viewerInstalled");
    QTest::newRow("viewer in the install folder") << true;
    QTest::newRow("Qt's own viewer") << false;
}

void TestSales::helpViewerFolder()
{
    QFETCH(bool, viewerInstalled);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    // The temporary folder is removed when the test returns, so each row starts with an empty
    // install path.
    QTemporaryDir install;
    if (viewerInstalled) {
        QVERIFY(QDir(install.path()).mkpath(QStringLiteral("bin")));
        // An empty file named assistant is enough to make the window use the install folder's bin
        // directory.
        QFile viewer(install.filePath(QStringLiteral("bin/assistant")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
    }
    settings->setValue(QStringLiteral("/Global/InstallDir"), install.path());
    QVERIFY(build());
    // Qt 6's viewer is not on the search path: without one in the install folder it is Qt's own.
    QCOMPARE(m_window->helpClient->path(), viewerInstalled ? install.filePath(QStringLiteral("bin"))
                                                           : QLibraryInfo::path(QLibraryInfo::BinariesPath));
    // The collection file path is built from the install folder, and the viewer is told to open
    // the guide's index page.
    QCOMPARE(m_window->helpClient->arguments(),
             (QStringList{QStringLiteral("-collectionFile"), install.path() + QStringLiteral("/help/Kelvarin/kelvarin.qhc"),
                          QStringLiteral("-showUrl"), QStringLiteral("qthelp://kelvarin.help/guide/index.html")}));
}

void TestSales::cashDrawButton_data()
{
    QTest::addColumn<QVariant>("cashDraw");
    QTest::addColumn<bool>("shown");
    // An unset key and "None" both hide the F6 button; either slip printer name shows it.
    QTest::newRow("unset") << QVariant() << false;
    QTest::newRow("None") << QVariant(QStringLiteral("None")) << false;
    QTest::newRow("SLIP40") << QVariant(QStringLiteral("SLIP40")) << true;
    QTest::newRow("SLIP80") << QVariant(QStringLiteral("SLIP80")) << true;
}

void TestSales::cashDrawButton()
{
    QFETCH(QVariant, cashDraw);
    QFETCH(bool, shown);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    // The unset row writes nothing, so the key is missing rather than empty.
    if (cashDraw.isValid())
        settings->setValue(QStringLiteral("/Global/CashDraw"), cashDraw);
    QVERIFY(build());
    // The '&' mnemonic marker is removed so the label compares as plain text.
    QCOMPARE(m_window->pushButton23->text().remove(QLatin1Char('&')), QStringLiteral("F6 Cash Draw"));
    QCOMPARE(!m_window->pushButton23->isHidden(), shown);
}

void TestSales::validators_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Quantity accepts up to 999999 with at most three decimals and no sign. Discount accepts 0 to
    // 100 with decimals.
    QTest::newRow("quantity 1000000") << "QuantityEdit"
                                      << "1000000" << false;
    QTest::newRow("quantity 999999") << "QuantityEdit"
                                     << "999999" << true;
    QTest::newRow("quantity 0.125") << "QuantityEdit"
                                    << "0.125" << true;
    QTest::newRow("quantity 0.1255") << "QuantityEdit"
                                     << "0.1255" << false;
    QTest::newRow("quantity -1") << "QuantityEdit"
                                 << "-1" << false;
    QTest::newRow("discount 100.00001") << "LessEdit"
                                        << "100.00001" << false;
    QTest::newRow("discount 100") << "LessEdit"
                                  << "100" << true;
    QTest::newRow("discount 12.5") << "LessEdit"
                                   << "12.5" << true;
    QTest::newRow("discount 101") << "LessEdit"
                                  << "101" << false;
    // addRow formats the field name into the row name, giving three rows for each of the seven
    // money fields (21 rows). Each money field takes two decimals and no minus sign.
    for (const char* money : {"CashAmountEdit", "CardAmountEdit", "ChequeAmountEdit", "CouponAmountEdit",
                              "EFTAmountEdit", "TotalEdit", "PriceEdit"}) {
        QTest::addRow("%s 12.34", money) << money << "12.34" << true;
        QTest::addRow("%s 12.345", money) << money << "12.345" << false;
        QTest::addRow("%s -5", money) << money << "-5" << false;
    }
}

void TestSales::validators()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    auto* edit = m_window->findChild<QLineEdit*>(field);
    QVERIFY2(edit && edit->validator(), qPrintable(field));
    QString input = text;
    // The cursor is placed at the end, as if the text had just been typed.
    int pos = input.size();
    // Only Acceptable counts as accepted. An Intermediate result, which a validator may give for
    // partial input, counts as rejected, the same as Invalid.
    QCOMPARE(edit->validator()->validate(input, pos) == QValidator::Acceptable, accepted);
}

void TestSales::buttonPalettes_data()
{
    QTest::addColumn<QString>("button");
    // The palette number is 1-based and indexes the palettes array in buttonPalettes: 1 is red, 4
    // is light blue, and 8 is light green.
    QTest::addColumn<int>("palette");
    const struct {
        const char* button;
        int palette;
    } rows[] = {
        {"PushButton3", 1},  {"EditPushButton", 1}, {"pushButton37_2", 1},    {"pushButton28", 1},
        {"pushButton29", 1}, {"PushButton1_2", 2},  {"PreviewPushButton", 3}, {"pushButton22", 3},
        {"pushButton23", 4}, {"PushButton17_2", 4}, {"pushButton30", 5},      {"OrderButton", 5},
        {"PushButton10", 5}, {"PushButton17", 5},   {"PushButton4", 6},       {"PushButton2_2", 6},
        {"pushButton21", 7}, {"PushButton5", 8},    {"PushButton11", 8},      {"PushButton18", 8},
    };
    for (const auto& row : rows)
        QTest::newRow(row.button) << row.button << row.palette;
}

void TestSales::buttonPalettes()
{
    QFETCH(QString, button);
    QFETCH(int, palette);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    // This order must match the numbers in buttonPalettes_data.
    const QPalette* palettes[] = {&utils->redPalette,       &utils->greenPalette,     &utils->bluePalette,
                                  &utils->lightBluePalette, &utils->pinkPalette,      &utils->yellowPalette,
                                  &utils->purplePalette,    &utils->lightGreenPalette};
    // Each palette has a button colour of its own, so the colour tells which one a button has.
    QSet<QRgb> colours;
    for (const QPalette* p : palettes)
        colours.insert(p->color(QPalette::Button).rgb());
    // Eight different colours are needed; if two palettes shared a button colour, the comparison
    // below could not tell them apart.
    QCOMPARE(colours.size(), 8);

    auto* widget = m_window->findChild<QPushButton*>(button);
    QVERIFY2(widget, qPrintable(button));
    // For example, pushButton23 has 4, so palettes[3] (lightBluePalette) gives both its button
    // colour and its text colour.
    QCOMPARE(widget->palette().color(QPalette::Button), palettes[palette - 1]->color(QPalette::Button));
    QCOMPARE(widget->palette().color(QPalette::ButtonText), palettes[palette - 1]->color(QPalette::ButtonText));
}

void TestSales::totalShowsZero_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("total");
    QTest::newRow("decimal point") << QLocale(QLocale::English, QLocale::UnitedStates) << "0.00";
    QTest::newRow("decimal comma") << QLocale(QLocale::German, QLocale::Germany) << "0,00";
}

void TestSales::totalShowsZero()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, total);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    // The window is built inline instead of through build(), because the locale must be set after
    // initClass and before the window exists.
    utils = new Utility;
    QVERIFY(utils->initClass(false));
    utils->locale = locale;
    m_window = new CountingSales(nullptr, "sales");
    // The zero total follows utils->locale: "0.00" with a decimal point and "0,00" with a decimal
    // comma.
    QCOMPARE(m_window->TotalLCD->text(), total);
}

// The clock on the status bar shows the date and time as "yyyy-MM-dd  hh:mm": the display is
// compared, picture for picture, with a display of the same kind given that text.
void TestSales::statusBarClock()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    QLCDNumber* clock = m_window->clockDisplay;
    QCOMPARE(clock->parentWidget(), m_window->statusBar());
    // 17 digits fit "2026-03-14  09:05": ten for the date, two spaces, and five for the time.
    QCOMPARE(clock->digitCount(), 17);
    QCOMPARE(clock->mode(), QLCDNumber::Dec);
    QCOMPARE(clock->segmentStyle(), QLCDNumber::Flat);
    QCOMPARE(clock->frameShape(), QFrame::NoFrame);
    QCOMPARE(clock->palette().color(QPalette::WindowText), QColor(15, 56, 128));
    QCOMPARE(clock->palette().color(QPalette::Window), QColor(185, 185, 164));
    // grab() draws the real widget only once it is shown, so the window must be exposed before
    // comparing.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(clock->isVisible());

    // The reference copies every drawing setting, the palette and the size of the clock, so the
    // two images can differ only in the text shown.
    auto shows = [clock](const QString& text) {
        QLCDNumber reference;
        reference.setDigitCount(17);
        reference.setSegmentStyle(QLCDNumber::Flat);
        reference.setFrameShape(QFrame::NoFrame);
        reference.setPalette(clock->palette());
        reference.setAutoFillBackground(true);
        reference.resize(clock->size());
        reference.display(text);
        return reference.grab().toImage() == clock->grab().toImage();
    };
    QVERIFY(shows(QStringLiteral("2026-03-14  09:05")));
    // A time one minute later must not match, which proves the comparison can tell two texts
    // apart.
    QVERIFY(!shows(QStringLiteral("2026-03-14  09:06")));
}

void TestSales::innerPage_data()
{
    QTest::addColumn<QVariant>("vendPage");
    QTest::addColumn<int>("page");
    // With no key set, the window opens on the touch grid (page 1), the same as with true.
    QTest::newRow("unset: touch grid") << QVariant() << 1;
    QTest::newRow("true: touch grid") << QVariant(true) << 1;
    QTest::newRow("false: keyboard page") << QVariant(false) << 0;
}

void TestSales::innerPage()
{
    QFETCH(QVariant, vendPage);
    QFETCH(int, page);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    if (vendPage.isValid())
        settings->setValue(QStringLiteral("/Personal/VendPage/noone"), vendPage);
    QVERIFY(build());
    QCOMPARE(m_window->tabWidget3->currentIndex(), page);
}

// The header's signals stay blocked until a login: resizing a column writes no layout. Once the
// block is lifted (as the login does), a resize reaches doSizeChanges.
void TestSales::columnResizeBeforeLoginWritesNothing()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    // Syncing first means the key snapshot already holds everything the constructor wrote, so any
    // later difference comes from the resizes.
    settings->sync();
    const QStringList before = settings->allKeys();
    QHeaderView* header = m_window->VendListView->header();
    QVERIFY(header->signalsBlocked());
    // One section is widened and another shrunk to 5 pixels; with signals blocked, neither reaches
    // doSizeChanges.
    header->resizeSection(1, header->sectionSize(1) + 40);
    header->resizeSection(2, 5);
    QCOMPARE(m_window->sizeChanges, 0);
    QCOMPARE(settings->allKeys(), before);

    // Unblocking by hand stands in for the login, which lifts the same block.
    header->blockSignals(false);
    header->resizeSection(0, header->sectionSize(0) + 10);
    // Exactly one call shows that the single resize is delivered once.
    QCOMPARE(m_window->sizeChanges, 1);
}

// Return in the cash field processes the receipt once, as "F8 Process" does; the item field's
// typing and Return and the Ctrl+F12 key reach their slots.
void TestSales::returnAndKeysReachTheirSlots()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    // The receipt page is made current so that its cash field can take focus and keys.
    m_window->TabWidget2->setCurrentWidget(m_window->tab_4);
    m_window->CashAmountEdit->setFocus();
    QTest::keyClicks(m_window->CashAmountEdit, QStringLiteral("25.50"));
    QCOMPARE(m_window->receipts, 0);
    QTest::keyClick(m_window->CashAmountEdit, Qt::Key_Return);
    // A count of 1 after a single Return shows that processReceipt is connected once, not twice.
    QCOMPARE(m_window->receipts, 1);

    m_window->TabWidget2->setCurrentWidget(m_window->tab);
    // The combo box has the focus and hands the keys to its line edit.
    m_window->ItemComboBox->setFocus();
    QTest::keyClicks(m_window->ItemComboBox, QStringLiteral("ab"));
    QCOMPARE(m_window->itemEdit->text(), QStringLiteral("ab"));
    // Two typed characters give two itemCleanup calls, one for each change of the item text.
    QCOMPARE(m_window->itemCleanups, 2);
    QCOMPARE(m_window->itemReturns, 0);
    QTest::keyClick(m_window->ItemComboBox, Qt::Key_Return);
    QCOMPARE(m_window->itemReturns, 1);
    // Return in the item field reaches itemReturnPressed only; the receipt count stays at 1.
    QCOMPARE(m_window->receipts, 1);

    QCOMPARE(m_window->bills, 0);
    QTest::keyClick(m_window->ItemComboBox, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(m_window->bills, 1);
}

void TestSales::timerChecksRights()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    QCOMPARE(m_window->permChecks, 0);
    // A count of 0 right after build shows that construction itself does not check rights. Two
    // ticks at 1000 ms fit within 3500 ms with room to spare.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->permChecks >= 2, 3500);
}

// An open connection to the Semper server is closed when the window goes.
void TestSales::destructorClosesSemperConnection()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    QTcpServer server;
    // Listening on port 0 takes any free local port, which the socket then reads back through
    // serverPort.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    m_window->semperSocket->connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection();
    QTRY_COMPARE(m_window->semperSocket->state(), QAbstractSocket::ConnectedState);
    // The spy is attached before the delete so the peer's disconnect is caught.
    QSignalSpy closed(peer, &QTcpSocket::disconnected);
    // The pointer is nulled so cleanup does not delete the window a second time.
    delete m_window;
    m_window = nullptr;
    QTRY_COMPARE(closed.count(), 1);
}

// The catalogue editor lists the items of the table it is given; a table it does not know gives
// no list, and no statement is built from the name.
void TestSales::catalogueEditorList()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    VendTable* editor = m_window->vendTable;
    QSqlQuery q(t.db());
    // The codes are inserted out of order so the list's ordering can be checked.
    for (const char* code : {"B2", "A1", "C3"})
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO Inventory (Code, Description) VALUES ('%1', 'x')").arg(QLatin1String(code))));
    const int items = 3;

    QVERIFY(editor->selectTable(QStringLiteral("Inventory")));
    QCOMPARE(editor->ListView->topLevelItemCount(), items);
    // The list is sorted by code: A1 comes first and C3 last, whatever the insert order.
    QCOMPARE(editor->ListView->topLevelItem(0)->text(0), QStringLiteral("A1"));
    QCOMPARE(editor->ListView->topLevelItem(2)->text(0), QStringLiteral("C3"));

    editor->CodeEdit->setText(QStringLiteral("X1"));
    editor->DescriptionEdit->setText(QStringLiteral("Lamp"));
    // clear() empties both the code and description fields.
    editor->clear();
    QVERIFY(editor->CodeEdit->text().isEmpty());
    QVERIFY(editor->DescriptionEdit->text().isEmpty());

    QVERIFY(!editor->selectTable(QStringLiteral("Personel")));
    // A name with a second statement appended is refused like an unknown table, and the list keeps
    // the three items it had.
    QVERIFY(!editor->selectTable(QStringLiteral("Inventory; DROP TABLE Clients")));
    QCOMPARE(editor->ListView->topLevelItemCount(), items);
    // The Clients table can still be queried, so the appended DROP never ran.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Clients")));
}

KELVARIN_TEST_MAIN(TestSales)
#include "tst_sales.moc"
