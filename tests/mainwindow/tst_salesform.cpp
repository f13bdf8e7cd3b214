// The main-window form on its own: widget tree, pages, first states, texts, touch-grid identifiers,
// focus order and buddies. The form needs no database.
#include "TestMain.h"

#include "mainwindow/SalesGui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The nearest ancestor that the form itself names (tab widgets put pages into a stack of their own).
QString container(const QWidget* w)
{
    // Climbs from the direct parent upward, skipping unnamed widgets and the stack a tab widget
    // puts its pages into (its name starts with qt_tabwidget_). For example, `tab` sits in
    // TabWidget2's stack, whose parent is TabWidget2, so it reports "TabWidget2". Layouts are not
    // widgets, so they never show up here.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QString name = p->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_tabwidget_")))
            return name;
    }
    // An empty result means no named widget lies above `w`. The form itself gets this because it
    // has no parent, and any row expecting a real container then fails.
    return QString();
}

} // namespace

// Each test function and each data row gets a freshly built form, so one test's changes cannot
// leak into the next.
class TestSalesForm : public QObject
{
    Q_OBJECT

private:
    // Owned here: init builds it before every test function or data row, and cleanup destroys it
    // after.
    std::unique_ptr<SalesGui> form;

    // Searches every descendant, not just direct children. It returns the widget only when exactly
    // one object has that name, so a duplicate name reads as missing. That makes each lookup a
    // uniqueness check too. Name matching is case-sensitive.
    QWidget* widget(const QString& name)
    {
        const QList<QWidget*> found = form->findChildren<QWidget*>(name);
        return found.size() == 1 ? found.first() : nullptr;
    }

    // The widget that Tab moves to from `w`: the next one along the focus chain that takes focus by
    // Tab, passing over the unnamed parts of `w` itself (a combo's line edit, a tab widget's bar).
    static QWidget* nextTab(QWidget* w)
    {
        // True when `x` lies under `w` and the path up from `x`, stopping short of `w`, passes an
        // unnamed widget or a tab bar. A named widget met only through named widgets, such as a
        // page's edit under TabWidget2's named stack, is a real Tab stop of its own.
        const auto isPartOf = [w](QWidget* x) {
            if (!w->isAncestorOf(x))
                return false;
            for (QWidget* p = x; p != w; p = p->parentWidget()) {
                // A tab bar is caught by its class rather than by its name, because tab widgets
                // give their bar a non-empty internal name.
                if (p->objectName().isEmpty() || qobject_cast<QTabBar*>(p))
                    return true;
            }
            // `x` was reached from `w` only through named widgets, so it is a separate stop.
            return false;
        };
        // The focus chain is circular. If nothing else qualifies, the walk ends back at `w` and
        // returns it, and the caller's comparison fails.
        QWidget* next = w->nextInFocusChain();
        // Checks the TabFocus bit, so StrongFocus widgets count, while ClickFocus-only and NoFocus
        // widgets are passed over.
        while (next != w && (isPartOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        return next;
    }

private Q_SLOTS:
    // Each test starts from a just-built form that never touched a database.
    void init() { form = std::make_unique<SalesGui>(); }
    void cleanup() { form.reset(); }

    // Checks the construction defaults: object name, title, status bar, central widget and
    // starting size.
    void objectNameDefaultsToTheFormName()
    {
        QCOMPARE(form->objectName(), QStringLiteral("SalesGui"));
        // The second constructor argument overrides the default object name.
        SalesGui named(nullptr, "mainWindow");
        QCOMPARE(named.objectName(), QStringLiteral("mainWindow"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Kelvarin"));
        QVERIFY(form->statusBar() != nullptr);
        // The central widget must be the public `qt_central_widget` member, not some other widget.
        QCOMPARE(form->centralWidget(), form->qt_central_widget);
        // The size as built, before any show, must reach at least 811 by 712.
        QVERIFY(form->width() >= 811 && form->height() >= 712);
    }

    // Each row holds a widget's unique name, its exact class name and the name that `container`
    // reports for it.
    void widgetTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parent");
        // The widget name doubles as the row tag, so a failure names the widget.
        const auto row = [](const char* name, const char* cls, const char* parent) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << QString::fromLatin1(parent);
        };
        row("qt_central_widget", "QWidget", "SalesGui");
        row("logoLabel", "QLabel", "qt_central_widget");
        row("GroupBox1", "QGroupBox", "qt_central_widget");
        row("PriceComboBox", "QComboBox", "GroupBox1");
        row("AccEdit", "QLineEdit", "GroupBox1");
        row("NameComboBox", "QComboBox", "GroupBox1");
        row("WaiterEdit", "QLineEdit", "GroupBox1");
        row("pushButton30", "QPushButton", "qt_central_widget");
        row("TotalLCD", "QLabel", "qt_central_widget");
        row("invoicedItemLabel", "QLabel", "qt_central_widget");
        row("TabWidget2", "QTabWidget", "qt_central_widget");
        // `tab` really lives in TabWidget2's internal page stack; `container` skips that stack.
        row("tab", "QWidget", "TabWidget2");
        row("splitter1", "QSplitter", "tab");
        row("tabWidget3", "QTabWidget", "splitter1");
        row("tab_2", "QWidget", "tabWidget3");
        row("GroupBox3", "QGroupBox", "tab_2");
        row("AddButton", "QPushButton", "tab_2");
        row("RemoveButton", "QPushButton", "tab_2");
        row("SalesGuiPersonEdit", "QLineEdit", "GroupBox3");
        row("TypeComboBox", "QComboBox", "GroupBox3");
        row("ItemComboBox", "QComboBox", "GroupBox3");
        // CodeLabel and codeLabel are two separate widgets whose names differ only in case.
        row("CodeLabel", "QLabel", "GroupBox3");
        row("codeLabel", "QLabel", "GroupBox3");
        row("stockLevelLabel", "QLabel", "GroupBox3");
        row("tax1_tb", "QCheckBox", "GroupBox3");
        row("tax2_tb", "QCheckBox", "GroupBox3");
        row("TotalEdit", "QLineEdit", "GroupBox3");
        row("NotesEdit", "QTextEdit", "GroupBox3");
        row("tab_3", "QWidget", "tabWidget3");
        row("buttonGroup1", "QGroupBox", "tab_3");
        row("toolButton1", "QToolButton", "buttonGroup1");
        row("toolButton19", "QToolButton", "buttonGroup1");
        row("toolButton21", "QToolButton", "buttonGroup1");
        row("QtyLabel", "QLabel", "buttonGroup1");
        row("GroupBox2", "QGroupBox", "splitter1");
        row("VendListView", "QTreeWidget", "GroupBox2");
        row("PendingLabel", "QLabel", "GroupBox2");
        row("PushButton5", "QPushButton", "GroupBox2");
        row("tab_4", "QWidget", "TabWidget2");
        // The class is compared exactly, so Frame4 must be a plain QFrame and not a subclass.
        row("Frame4", "QFrame", "tab_4");
        row("CurBalEdit", "QLineEdit", "Frame4");
        row("checkBox4", "QCheckBox", "Frame4");
        row("TextLabel17", "QLabel", "Frame4");
        row("CardAssistPushButton", "QPushButton", "Frame4");
        row("TipAmountEdit", "QLineEdit", "Frame4");
        row("pushButton37", "QPushButton", "Frame4");
        row("PayRefEdit", "QLineEdit", "Frame4");
        row("bankNoteButton6", "QPushButton", "Frame4");
        row("PayListView", "QTreeWidget", "tab_4");
        row("PushButton11", "QPushButton", "tab_4");
        row("tab_5", "QWidget", "TabWidget2");
        row("InvoiceListView", "QTreeWidget", "tab_5");
        row("RefundListView", "QTreeWidget", "tab_5");
        row("pushButton22", "QPushButton", "tab_5");
        row("comboBox5", "QComboBox", "tab_5");
        row("tab_6", "QWidget", "TabWidget2");
        row("Frame5", "QFrame", "tab_6");
        row("GroupBox1_2", "QGroupBox", "Frame5");
        row("SetDiscountCEdit", "QLineEdit", "GroupBox1_2");
        row("comboBox20", "QComboBox", "Frame5");
        row("SetPostalText", "QTextEdit", "Frame5");
        row("SetShippingText", "QTextEdit", "Frame5");
        row("SetNotesText", "QTextEdit", "Frame5");
        row("SetVatEdit", "QLineEdit", "Frame5");
        row("PushButton1_2", "QPushButton", "tab_6");
    }

    // Checks that each listed widget exists exactly once, has the exact class and sits under the
    // expected named container.
    void widgetTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parent);
        QWidget* w = widget(name);
        // This message covers both a missing name and a duplicated one, since `widget` returns
        // null for either.
        QVERIFY2(w, qPrintable(name + QLatin1String(" missing or not unique")));
        // metaObject gives the most-derived class, so a subclass of the expected class fails here.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QCOMPARE(container(w), parent);
    }

    // One margin value per row stands for all four sides.
    void layouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("spacing");
        const auto row = [](const char* name, const char* cls, int margin, int spacing) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << margin << spacing;
        };
        // SalesGuiLayout with 2 and 2 means margins of (2, 2, 2, 2) and spacing 2.
        row("SalesGuiLayout", "QGridLayout", 2, 2);
        row("layout14", "QVBoxLayout", 0, 6);
        row("GroupBox1Layout", "QGridLayout", 11, 6);
        row("tabLayout", "QGridLayout", 2, 2);
        row("tabLayout_2", "QGridLayout", 2, 2);
        row("GroupBox3Layout", "QGridLayout", 2, 6);
        // Zero margins and zero spacing let tab_3's contents sit edge to edge.
        row("tabLayout_3", "QGridLayout", 0, 0);
        row("buttonGroup1Layout", "QGridLayout", 0, 1);
        row("GroupBox2Layout", "QGridLayout", 2, 2);
        row("layout14_2", "QVBoxLayout", 0, 6);
        row("tabLayout_4", "QGridLayout", 11, 6);
        row("Frame4Layout", "QGridLayout", 2, 2);
        row("tabLayout_5", "QGridLayout", 2, 2);
        row("tabLayout_6", "QHBoxLayout", 2, 2);
        row("Frame5Layout", "QGridLayout", 11, 6);
    }

    // Finds a layout by name anywhere in the form, then checks its class, margins and spacing.
    void layouts()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(int, margin);
        QFETCH(int, spacing);
        // Layouts are QObject children in the form's tree, so a recursive findChild reaches them.
        auto* layout = form->findChild<QLayout*>(name);
        QVERIFY2(layout, qPrintable(name));
        QCOMPARE(QString::fromLatin1(layout->metaObject()->className()), className);
        const QMargins m = layout->contentsMargins();
        // All four sides must equal the one value, so a single odd side fails.
        QCOMPARE(m, QMargins(margin, margin, margin, margin));
        // QGridLayout reports -1 here when its horizontal and vertical spacing differ, so a match
        // also means both are the same.
        QCOMPARE(layout->spacing(), spacing);
    }

    // Where a widget sits decides the look of the pages the till's users learn by heart.
    void gridPlaces_data()
    {
        // Rows give a grid layout, a widget in it and the cell plus span it must occupy.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("rowSpan");
        QTest::addColumn<int>("columnSpan");
        const auto row = [](const char* layout, const char* name, int r, int c, int rs, int cs) {
            QTest::newRow(name) << QString::fromLatin1(layout) << QString::fromLatin1(name) << r << c << rs << cs;
        };
        row("SalesGuiLayout", "pushButton30", 0, 1, 1, 1);
        row("SalesGuiLayout", "TotalLCD", 0, 2, 1, 1);
        row("SalesGuiLayout", "invoicedItemLabel", 1, 0, 1, 3);
        row("SalesGuiLayout", "TabWidget2", 2, 0, 1, 3);
        row("GroupBox1Layout", "NameComboBox", 1, 1, 1, 2);
        row("GroupBox1Layout", "AccEdit", 0, 3, 1, 1);
        // TextLabel14 starts in column 2 and spans three columns of GroupBox3's grid.
        row("GroupBox3Layout", "TextLabel14", 0, 2, 1, 3);
        row("GroupBox3Layout", "ItemComboBox", 1, 1, 1, 5);
        row("GroupBox3Layout", "codeLabel", 2, 1, 1, 5);
        row("GroupBox3Layout", "PriceLabel", 4, 3, 1, 2);
        row("GroupBox3Layout", "tax2_tb", 5, 2, 1, 2);
        row("GroupBox3Layout", "TotalEdit", 5, 5, 1, 1);
        row("GroupBox3Layout", "NotesEdit", 6, 1, 1, 5);
        row("buttonGroup1Layout", "toolButton21", 0, 4, 1, 1);
        row("buttonGroup1Layout", "QtyLabel", 0, 5, 1, 1);
        // Row 1 of the touch grid starts with a two-column toolButton8 in column 4.
        row("buttonGroup1Layout", "toolButton8", 1, 4, 1, 2);
        row("buttonGroup1Layout", "toolButton19", 4, 2, 1, 2);
        row("buttonGroup1Layout", "toolButton20", 4, 4, 1, 2);
        row("tabLayout_3", "buttonGroup1", 1, 0, 1, 1);
        row("tabLayout_4", "PayListView", 0, 1, 1, 1);
        row("tabLayout_5", "QuoteListView", 0, 2, 1, 1);
        row("tabLayout_5", "RefundListView", 1, 2, 1, 1);
        // GroupBox1_2 spans two rows in column 4 of the client frame.
        row("Frame5Layout", "GroupBox1_2", 0, 4, 2, 1);
        // SetNotesText sits in row 7, below SetVatEdit in row 6.
        row("Frame5Layout", "SetNotesText", 7, 1, 1, 1);
        row("Frame5Layout", "SetVatEdit", 6, 1, 1, 1);
    }

    // Looks the widget up as a direct item of the named grid and reads back its cell and spans.
    void gridPlaces()
    {
        QFETCH(QString, layout);
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, rowSpan);
        QFETCH(int, columnSpan);
        // Cast to QGridLayout, a box layout with the same name comes back null and fails here.
        auto* grid = form->findChild<QGridLayout*>(layout);
        QVERIFY(grid);
        // indexOf scans only this layout's own items. A widget inside a nested layout or a child
        // widget gives a negative index.
        const int index = grid->indexOf(widget(name));
        QVERIFY2(index >= 0, qPrintable(name + QLatin1String(" not in ") + layout));
        // All four start at -1 so that a failed position lookup cannot pass by chance.
        int r = -1, c = -1, rs = -1, cs = -1;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        // Comparing as lists shows all four numbers at once on a mismatch.
        QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({row, column, rowSpan, columnSpan}));
    }

    // Checks the order and titles of both tab widgets' pages, which pages show first, and the
    // splitter's two halves.
    void pagesAndFirstPage()
    {
        // The order counts, because index i must hold this page. The & in "&Documents" makes D
        // that tab's mnemonic.
        const QList<QPair<QWidget*, QString>> outer = {{form->tab, QStringLiteral("F9 Sales")},
                                                       {form->tab_4, QStringLiteral("F10 Receipt")},
                                                       {form->tab_5, QStringLiteral("&Documents")},
                                                       {form->tab_6, QStringLiteral("Client")}};
        QCOMPARE(form->TabWidget2->count(), outer.size());
        for (int i = 0; i < outer.size(); ++i) {
            QCOMPARE(form->TabWidget2->widget(i), outer.at(i).first);
            QCOMPARE(form->TabWidget2->tabText(i), outer.at(i).second);
        }
        QCOMPARE(form->tabWidget3->count(), 2);
        QCOMPARE(form->tabWidget3->widget(0), form->tab_2);
        QCOMPARE(form->tabWidget3->tabText(0), QStringLiteral("F2"));
        QCOMPARE(form->tabWidget3->widget(1), form->tab_3);
        QCOMPARE(form->tabWidget3->tabText(1), QStringLiteral("F11 Department Selection"));

        // The sales page and its item-entry subpage are current when the form opens.
        QCOMPARE(form->TabWidget2->currentWidget(), form->tab);
        QCOMPARE(form->tabWidget3->currentWidget(), form->tab_2);
        // The item tabs take the splitter's first slot and the invoiced-items group takes the
        // second.
        QCOMPARE(form->splitter1->widget(0), form->tabWidget3);
        QCOMPARE(form->splitter1->widget(1), form->GroupBox2);
        QVERIFY(form->tabWidget3->font().bold());
        QCOMPARE(form->TabWidget2->minimumHeight(), 40);
    }

    // Exactly these are disabled or read-only at first; the till relies on the rest being usable.
    void firstStates()
    {
        // Collects the names of widgets disabled in their own right.
        QStringList disabled;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // (a tab bar's own scroll buttons are not the form's)
            if (w->testAttribute(Qt::WA_ForceDisabled) && !qobject_cast<QTabBar*>(w->parentWidget()))
                disabled << w->objectName();
        }
        // Sorting drops any dependence on creation order. The sort is case-sensitive, so
        // "GroupBox1" comes before "checkBox4".
        disabled.sort();
        QCOMPARE(disabled, QStringList({"GroupBox1", "checkBox4", "tax1_tb", "tax2_tb"}));

        QStringList readOnly;
        // This also walks editable combos' inner line edits. Those must stay writable, or their
        // empty names would join the list.
        for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
            if (e->isReadOnly())
                readOnly << e->objectName();
        }
        readOnly.sort();
        QCOMPARE(readOnly, QStringList({"AccEdit", "ChangeEdit", "CurBalEdit", "OutBalEdit"}));
        // Every text edit on the form must accept typing.
        for (QTextEdit* t : form->findChildren<QTextEdit*>())
            QVERIFY2(!t->isReadOnly(), qPrintable(t->objectName()));

        QVERIFY(form->NameComboBox->isEditable());
        // NoInsert keeps typed text from being added as a new entry when Enter is pressed.
        QCOMPARE(form->NameComboBox->insertPolicy(), QComboBox::NoInsert);
        QVERIFY(form->ItemComboBox->isEditable());
        QCOMPARE(form->ItemComboBox->insertPolicy(), QComboBox::NoInsert);
        // MultiSelection lets each click toggle a payment row without a modifier key.
        QCOMPARE(form->PayListView->selectionMode(), QAbstractItemView::MultiSelection);
        QCOMPARE(form->PayListView->minimumWidth(), 132);
        // Every tree widget highlights the whole row of the focused item, not one cell.
        for (QTreeWidget* view : form->findChildren<QTreeWidget*>())
            QVERIFY2(view->allColumnsShowFocus(), qPrintable(view->objectName()));
    }

    // Rows pair a widget name with its exact starting `text` property, including \n line breaks
    // and rich-text markup.
    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text);
        };
        row("TextLabel2", "F1 &Table");
        row("TextLabel5", "&Waiter #");
        row("pushButton30", "Transfer\nTable");
        row("TextLabel14", "&Cat.");
        row("ItemLabel", "F2 &Item");
        row("CodeLabel", "Code");
        // codeLabel starts empty; only the item chosen later gives it content.
        row("codeLabel", "");
        row("PriceLabel", "Unit Price.");
        row("tax2_tb", "PST");
        row("toolButton1", "Top Level");
        row("toolButton21", "Qty");
        row("toolButton5", "");
        row("PushButton5", "F8 Print Bill");
        row("TextLabel17", "F10 Cash");
        row("textLabel1_4", "T&ip");
        row("PayRefLabel", "&Ref Notes");
        row("pushButton23_2", "F12 SnapScan");
        row("bankNoteButton1", "");
        row("pushButton22", "Pull Quote");
        row("textLabel1_3", "History Over");
        row("TextLabel7_2", "Name\nPostal\nAddress");
        row("textLabel1_2", "<p align=\"right\">Vat#</p>");
        row("PushButton2_2", "Update");
    }

    // Reads the generic `text` property, so labels, buttons and line edits are all checked the
    // same way.
    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* w = widget(name);
        QVERIFY(w);
        // A widget with no `text` property yields an invalid variant, which converts to an empty
        // string. Rows expecting "" therefore also pass for such a widget.
        QCOMPARE(w->property("text").toString(), text);
    }

    void listColumnsAndGroupTitles()
    {
        // Reads header texts for exactly columnCount columns, so an extra or missing column fails
        // the comparison.
        const auto headers = [](QTreeWidget* view) {
            QStringList titles;
            for (int i = 0; i < view->columnCount(); ++i)
                titles << view->headerItem()->text(i);
            return titles;
        };
        QCOMPARE(headers(form->VendListView), QStringList({"Qty.", "Description", "Disc.%", "Amount"}));
        QCOMPARE(headers(form->PayListView), QStringList({"Inv. #", "Amount"}));
        QCOMPARE(headers(form->InvoiceListView), QStringList({"Invoice #", "Date", "Amount", "Receipt #"}));
        QCOMPARE(headers(form->RefundListView), QStringList({"Return #", "Date", "Amount"}));
        QCOMPARE(form->GroupBox1->title(), QStringLiteral("Client"));
        QCOMPARE(form->GroupBox2->title(), QStringLiteral("Invoiced Items"));
        // GroupBox3 has no title.
        QCOMPARE(form->GroupBox3->title(), QString());
        QCOMPARE(form->GroupBox1_2->title(), QStringLiteral("Discount"));
        QCOMPARE(form->NameComboBox->toolTip(), QStringLiteral("Enter the table number here"));
        QCOMPARE(form->codeLabel->toolTip(), QStringLiteral("This indicates the code for the selected Item."));
        QCOMPARE(form->pushButton22->toolTip(),
                 QStringLiteral("<em>Pull</em> the selected quote into the Sales editor"));
        // The capital-C label carries no tooltip, unlike its lowercase twin.
        QCOMPARE(form->CodeLabel->toolTip(), QString());
    }

    // Setting a button's text resets its shortcut, so the accelerators must outlive the texts.
    void buttonAccelerators_data()
    {
        // Rows pair a button with its expected shortcut. An empty sequence means the button must
        // have none.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("key");
        const auto row = [](const char* name, const QKeySequence& key) {
            QTest::newRow(name) << QString::fromLatin1(name) << key;
        };
        row("AddButton", QKeySequence(Qt::CTRL | Qt::Key_A));
        row("RemoveButton", QKeySequence(Qt::CTRL | Qt::Key_R));
        row("PreviewPushButton", QKeySequence(Qt::Key_F3));
        row("PushButton3", QKeySequence(Qt::Key_F5));
        row("PushButton4", QKeySequence(Qt::Key_F6));
        // EditPushButton must end with no shortcut at all.
        row("EditPushButton", QKeySequence());
        row("OrderButton", QKeySequence(Qt::Key_F7));
        row("PushButton5", QKeySequence(Qt::Key_F8));
        row("pushButton37_2", QKeySequence(Qt::Key_F5));
        row("PushButton10", QKeySequence(Qt::Key_F3));
        row("pushButton23", QKeySequence(Qt::Key_F6));
        row("pushButton23_2", QKeySequence(Qt::Key_F12));
        row("PushButton11", QKeySequence(Qt::Key_F8));
        row("PushButton17", QKeySequence());
    }

    // Reads each button's shortcut as it stands after the form is built.
    void buttonAccelerators()
    {
        QFETCH(QString, name);
        QFETCH(QKeySequence, key);
        // qobject_cast returns null for a widget that is not a button, so a wrong class fails at
        // the next check.
        auto* button = qobject_cast<QAbstractButton*>(widget(name));
        QVERIFY(button);
        QCOMPARE(button->shortcut(), key);
    }

    // Checks the colours, fonts and sizes of the total display, the item label, the balance edits
    // and the small pad button.
    void lookOfTheAmounts()
    {
        // Green text on a filled black background, so autoFillBackground must be on for the black
        // to paint.
        QCOMPARE(form->TotalLCD->palette().color(QPalette::WindowText), QColor(5, 188, 60));
        QCOMPARE(form->TotalLCD->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(form->TotalLCD->autoFillBackground());
        QCOMPARE(form->TotalLCD->font().family(), QStringLiteral("Arial"));
        QCOMPARE(form->TotalLCD->font().pointSize(), 72);
        QCOMPARE(form->TotalLCD->textFormat(), Qt::PlainText);
        QCOMPARE(form->invoicedItemLabel->minimumHeight(), 38);
        QCOMPARE(form->invoicedItemLabel->maximumHeight(), 38);
        QCOMPARE(form->invoicedItemLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(form->invoicedItemLabel->wordWrap());

        // These three share font, white text and right alignment; only their backgrounds differ,
        // below.
        for (QLineEdit* edit : {form->CurBalEdit, form->OutBalEdit, form->ChangeEdit}) {
            QCOMPARE(edit->font().family(), QStringLiteral("Luxi Mono"));
            QCOMPARE(edit->font().pointSize(), 28);
            QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::white));
            // The mask drops vertical alignment bits, so only the horizontal part must equal
            // AlignRight.
            QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
        QCOMPARE(form->OutBalEdit->palette().color(QPalette::Base), QColor(Qt::red));
        QCOMPARE(form->CurBalEdit->palette().color(QPalette::Base), QColor(Qt::blue));
        QCOMPARE(form->TotalEdit->palette().color(QPalette::Base), QColor(Qt::blue));
        QCOMPARE(form->InvoiceListView->palette().color(QPalette::Base), QColor(255, 205, 205));
        QCOMPARE(form->RefundListView->palette().color(QPalette::Base), QColor(242, 228, 255));
        QCOMPARE(form->codeLabel->palette().color(QPalette::WindowText), QColor(85, 85, 0));
        // The cash and tip edits share a 16-point font and a 40-pixel minimum height.
        for (QLineEdit* edit : {form->CashAmountEdit, form->TipAmountEdit}) {
            QCOMPARE(edit->font().pointSize(), 16);
            QCOMPARE(edit->minimumHeight(), 40);
        }
        // A minimum size of 40 by 40 plus a maximum width of 40 fixes the button's width at
        // exactly 40.
        QCOMPARE(form->pushButton35->minimumSize(), QSize(40, 40));
        QCOMPARE(form->pushButton35->maximumWidth(), 40);
        QVERIFY(!form->pushButton35->icon().isNull());
    }

    // Checks the stored pixmaps' sizes and that the widgets show them.
    void pictures()
    {
        QCOMPARE(form->windowIconPixmap.size(), QSize(74, 86));
        QCOMPARE(form->logoPixmap.size(), QSize(353, 100));
        QCOMPARE(form->addPixmap.size(), QSize(16, 17));
        QCOMPARE(form->removePixmap.size(), QSize(16, 17));
        QCOMPARE(form->pendingPixmap.size(), QSize(32, 32));
        QCOMPARE(form->padPixmap.size(), QSize(36, 36));
        QVERIFY(!form->windowIcon().isNull());
        QCOMPARE(form->logoLabel->pixmap().size(), QSize(353, 100));
        QCOMPARE(form->PendingLabel->pixmap().size(), QSize(32, 32));
        QVERIFY(!form->AddButton->icon().isNull());
        // The add button shows only its icon and no text.
        QVERIFY(form->AddButton->text().isEmpty());
        // The two arrows point opposite ways, so they must not be the same picture.
        QVERIFY(form->addPixmap.toImage() != form->removePixmap.toImage());
        // mirrored(true, false) flips left to right, so the remove picture must be the exact
        // horizontal mirror of the add picture.
        QCOMPARE(form->addPixmap.toImage().mirrored(true, false), form->removePixmap.toImage());
    }

    // The form fills both combos afresh, so whatever was there before, the first item is current.
    void languageChangeRefillsTheCombos()
    {
        // These are the first items right after construction.
        QCOMPARE(form->TypeComboBox->currentText(), QStringLiteral("Inventory"));
        QCOMPARE(form->comboBox5->currentText(), QStringLiteral("Today"));
        // Moves off the first item and adds an extra entry, so that a refill can be told apart
        // from doing nothing.
        form->TypeComboBox->setCurrentIndex(2);
        form->TypeComboBox->addItem(QStringLiteral("stray"));
        form->comboBox5->setCurrentIndex(4);
        // languageChange rebuilds both combos' item lists.
        form->languageChange();

        QStringList types, periods;
        for (int i = 0; i < form->TypeComboBox->count(); ++i)
            types << form->TypeComboBox->itemText(i);
        for (int i = 0; i < form->comboBox5->count(); ++i)
            periods << form->comboBox5->itemText(i);
        // The stray entry is gone and exactly these three remain, in this order.
        QCOMPARE(types, QStringList({"Inventory", "Remarks", "Pvt. Notes"}));
        QCOMPARE(periods, QStringList({"Today", "This Week", "This Month", "This Year", "Forever"}));
        QCOMPARE(form->TypeComboBox->currentIndex(), 0);
        QCOMPARE(form->comboBox5->currentText(), QStringLiteral("Today"));
        // languageChange gives PriceComboBox and comboBox20 no items, so they stay empty.
        QCOMPARE(form->PriceComboBox->count(), 0);
        QCOMPARE(form->comboBox20->count(), 0);
    }

    // findChild matches names case-sensitively, so each spelling reaches its own label.
    void codeLabelsDifferOnlyInCase()
    {
        QVERIFY(form->CodeLabel);
        QVERIFY(form->codeLabel);
        QVERIFY(form->CodeLabel != form->codeLabel);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("CodeLabel")), form->CodeLabel);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("codeLabel")), form->codeLabel);
        // Only the lowercase label has a sunken panel frame.
        QCOMPARE(form->codeLabel->frameShape(), QFrame::Panel);
        QCOMPARE(form->codeLabel->frameShadow(), QFrame::Sunken);
    }

    // Ids come from the button group, not from creation order, as the last two rows show.
    void touchGridIdentifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("first") << QStringLiteral("toolButton1") << 0;
        QTest::newRow("Qty is 4") << QStringLiteral("toolButton21") << 4;
        // Ids run along rows, so the second row starts at 5.
        QTest::newRow("row 1 starts at 5") << QStringLiteral("toolButton5") << 5;
        QTest::newRow("made before 19") << QStringLiteral("toolButton20") << 20;
        QTest::newRow("made after 20") << QStringLiteral("toolButton19") << 19;
    }

    // Checks each button's group id, and that clicking it makes the group emit exactly one
    // idClicked with that id.
    void touchGridIdentifiers()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        auto* button = form->findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(form->buttonGroup1Ids->id(button), id);
        // click() emits its signals before it returns, so the spy has the emission by the next
        // line.
        QSignalSpy clicked(form->buttonGroup1Ids, &QButtonGroup::idClicked);
        button->click();
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), id);
    }

    // Checks the group's size, the creation order of two buttons and every button's minimum size.
    void touchGridMembers()
    {
        // The group holds 21 buttons.
        QCOMPARE(form->buttonGroup1Ids->buttons().size(), 21);
        const QObjectList children = form->buttonGroup1->children();
        // Children keep creation order: toolButton20 is created before toolButton19, but each
        // keeps its own id.
        QVERIFY(children.indexOf(form->toolButton20) < children.indexOf(form->toolButton19));
        for (QAbstractButton* button : form->buttonGroup1Ids->buttons()) {
            // Only toolButton21, the Qty button, has no 32 by 32 minimum size.
            const QSize expected = button == form->toolButton21 ? QSize(0, 0) : QSize(32, 32);
            QCOMPARE(button->minimumSize(), expected);
        }
        QCOMPARE(form->QtyLabel->font().pointSize(), 20);
        QCOMPARE(form->QtyLabel->alignment(), Qt::AlignCenter);
    }

    // Tab walks the listed widgets in this order.
    void focusOrder()
    {
        // clang-format off
        const QList<QWidget*> expected = {
            form->NameComboBox, form->ItemComboBox, form->QuantityEdit, form->LessEdit,
            form->PriceEdit, form->WaiterEdit, form->SetNameEdit, form->CheckBox2,
            form->SetDiscountAEdit, form->SetDiscountCEdit, form->SetEmailEdit, form->SetIdEdit,
            form->SetPhoneEdit, form->SetFaxEdit, form->SetCellEdit, form->SetPostalText,
            form->SetShippingText, form->SetNotesText, form->PushButton2_2, form->PushButton1_2,
            form->TabWidget2, form->SalesGuiPersonEdit, form->TypeComboBox, form->NotesEdit,
            form->RemoveButton, form->AddButton, form->VendListView, form->PushButton3,
            form->PushButton4, form->PushButton5, form->CashAmountEdit, form->PushButton10,
            form->PushButton11, form->InvoiceListView, form->ReceiptListView, form->PushButton17,
            form->PushButton18, form->tax1_tb, form->tax2_tb, form->PushButton17_2,
            form->QuoteListView, form->tabWidget3, form->TotalEdit, form->OrderButton,
            form->EditPushButton, form->bankNoteButton1, form->bankNoteButton2, form->bankNoteButton3,
            form->bankNoteButton4, form->bankNoteButton5, form->bankNoteButton6, form->PayListView,
            form->PayRefEdit, form->checkBox4, form->OutBalEdit, form->ChangeEdit,
            form->CurBalEdit, form->ChequeAmountEdit, form->CouponAmountEdit, form->TipAmountEdit,
            form->CardAmountEdit, form->ChequeAssistPushButton, form->EFTAssistPushButton, form->EFTAmountEdit,
            form->CardAssistPushButton, form->pushButton23, form->RefundListView, form->pushButton22,
            form->pushButton21, form->pushButton28, form->pushButton29, form->comboBox5,
            form->SetVatEdit
        };
        // clang-format on
        QCOMPARE(expected.size(), 73);
        // Checks each neighbouring pair of the 73 widgets, 72 steps in all. Tab from the last
        // widget back to the first is not checked.
        for (int i = 0; i + 1 < expected.size(); ++i) {
            QWidget* next = nextTab(expected.at(i));
            // The message names where Tab started, where it went and where it should have gone.
            QVERIFY2(next == expected.at(i + 1), qPrintable(QStringLiteral("Tab from %1 goes to %2, not %3")
                                                                .arg(expected.at(i)->objectName(), next->objectName(),
                                                                     expected.at(i + 1)->objectName())));
        }
    }

    // Rows pair a label with the name of the widget its mnemonic focuses. An empty name means it
    // must have no buddy.
    void buddies_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("buddy");
        QTest::newRow("waiter") << QStringLiteral("TextLabel5") << QStringLiteral("WaiterEdit");
        QTest::newRow("table") << QStringLiteral("TextLabel2") << QStringLiteral("NameComboBox");
        QTest::newRow("category") << QStringLiteral("TextLabel14") << QStringLiteral("TypeComboBox");
        QTest::newRow("item") << QStringLiteral("ItemLabel") << QStringLiteral("ItemComboBox");
        QTest::newRow("reference") << QStringLiteral("PayRefLabel") << QStringLiteral("PayRefEdit");
        QTest::newRow("coupon") << QStringLiteral("textLabel6") << QStringLiteral("CouponAmountEdit");
        QTest::newRow("tip") << QStringLiteral("textLabel1_4") << QStringLiteral("TipAmountEdit");
        QTest::newRow("cash") << QStringLiteral("TextLabel17") << QStringLiteral("CashAmountEdit");
        QTest::newRow("no buddy") << QStringLiteral("CodeLabel") << QString();
    }

    // Checks each label's buddy by the buddy's object name.
    void buddies()
    {
        QFETCH(QString, label);
        QFETCH(QString, buddy);
        auto* l = form->findChild<QLabel*>(label);
        QVERIFY(l);
        // A missing buddy reads as an empty name, so the "no buddy" row passes only when none is
        // set.
        QCOMPARE(l->buddy() ? l->buddy()->objectName() : QString(), buddy);
    }
};

KELVARIN_TEST_MAIN(TestSalesForm)
#include "tst_salesform.moc"
