/*
 * Checks ZqListItem rows inside a QTreeWidget: where a new row lands, which delegate the list ends
 * up with, the number-aware ordering of sortItems, header sorting and compare, the background and
 * text colours each visual code gives, when a code change signals a repaint, the pixels the
 * delegate paints and the height it asks for multi-line text. Each test builds its own list and
 * rows, and data-driven tests take their cases from the matching _data function. The column helper
 * reads one column top to bottom, so an order can be checked as a plain string list.
 */
#include "TestMain.h"

#include "core/ZqListItem.h"

#include <QHeaderView>
#include <QImage>
#include <QItemDelegate>
#include <QSignalSpy>
#include <QTreeWidget>

// The list row: placing, colour classes, the cell frame and the number-aware sort.
class TestListItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesFirstOrAfter();
    void delegateOnlyReplacesTheStockOne();
    void sortOrder_data();
    void sortOrder();
    void otherColumnsKeepOnlyNumbersFirst();
    void visualCodeColours_data();
    void visualCodeColours();
    void setAltVisualRepaintsOnlyOnChange();
    void cellsArePaintedInTheRowColoursWithAGrayFrame();
    void onlyMultiLineRowsShowLineBreaks();

private:
    // Returns the texts of one column in display order, from top-level rows only.
    static QStringList column(const QTreeWidget& list, int col);
};

QStringList TestListItem::column(const QTreeWidget& list, int col)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts << list.topLevelItem(i)->text(col);
    return texts;
}

void TestListItem::placesFirstOrAfter()
{
    QTreeWidget list;
    // A row made with only the list goes to the top, so each such row pushes the earlier ones
    // down.
    auto* a = new ZqListItem(&list);
    a->setText(0, QStringLiteral("a"));
    auto* b = new ZqListItem(&list); // first again, ahead of a
    b->setText(0, QStringLiteral("b"));
    auto* c = new ZqListItem(&list, b); // between b and a
    c->setText(0, QStringLiteral("c"));
    auto* d = new ZqListItem(&list, a); // after the last row
    d->setText(0, QStringLiteral("d"));
    QCOMPARE(column(list, 0), QStringList({"b", "c", "a", "d"}));

    // A new row starts on visual code 0. Only the row created after another row has multi-line
    // display enabled.
    QCOMPARE(a->altVisual(), 0);
    QCOMPARE(c->altVisual(), 0);
    QVERIFY(!a->multiLinesEnabled());
    QVERIFY(c->multiLinesEnabled());
}

void TestListItem::delegateOnlyReplacesTheStockOne()
{
    QTreeWidget plain;
    new ZqListItem(&plain);
    // The first ZqListItem in a list that still has the stock delegate installs a
    // ZqListItemDelegate.
    QVERIFY(qobject_cast<ZqListItemDelegate*>(plain.itemDelegate()));

    QTreeWidget own;
    auto* custom = new QItemDelegate(&own);
    own.setItemDelegate(custom);
    // A delegate set before any row is created stays in place.
    new ZqListItem(&own);
    QCOMPARE(own.itemDelegate(), custom);
}

void TestListItem::sortOrder_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("sorted");
    // Numbers compare by value, so "9" comes before "10" even though the text "10" sorts first.
    // The texts follow the numbers in either direction, and the empty cell counts as a text.
    const QStringList mixed{"10", "9", "abc", ""};
    QTest::newRow("numbers by value, then texts") << mixed << Qt::AscendingOrder << QStringList{"9", "10", "", "abc"};
    QTest::newRow("descending keeps numbers first") << mixed << Qt::DescendingOrder << QStringList{"10", "9", "abc", ""};
    const QStringList twelve{"x", "12"};
    QTest::newRow("12 before x ascending") << twelve << Qt::AscendingOrder << QStringList{"12", "x"};
    // A number stays ahead of a text in descending order too, so the direction only reverses each
    // group within itself.
    QTest::newRow("12 before x descending") << twelve << Qt::DescendingOrder << QStringList{"12", "x"};
    const QStringList texts{"pear", "apple", "fig"};
    QTest::newRow("texts ascending") << texts << Qt::AscendingOrder << QStringList{"apple", "fig", "pear"};
    QTest::newRow("texts descending") << texts << Qt::DescendingOrder << QStringList{"pear", "fig", "apple"};
    const QStringList values{"2.5", "-10", "100", "-1.5", "2"};
    // Signs and decimals are read as values: -10 < -1.5 < 2 < 2.5 < 100.
    QTest::newRow("signs and decimals") << values << Qt::AscendingOrder << QStringList{"-10", "-1.5", "2", "2.5", "100"};
    // "Nan" and "Inf" read as numbers to QString::toDouble; here they are names like any other.
    const QStringList names{"Nan", "5", "Inf", "3"};
    QTest::newRow("Nan and Inf are texts") << names << Qt::AscendingOrder << QStringList{"3", "5", "Inf", "Nan"};
    // Descending reverses each group on its own: 5 then 3, then Nan before Inf.
    QTest::newRow("Nan and Inf are texts, descending") << names << Qt::DescendingOrder
                                                     << QStringList{"5", "3", "Nan", "Inf"};
}

void TestListItem::sortOrder()
{
    QFETCH(QStringList, cells);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, sorted);
    QTreeWidget list;
    // The sort runs on column 1, so column 0 stays empty and plays no part.
    list.setColumnCount(2);
    for (const QString& cell : cells) {
        auto* row = new ZqListItem(&list);
        row->setText(1, cell);
    }
    list.sortItems(1, order);
    QCOMPARE(column(list, 1), sorted);

    // The same order when the header drives the sort, and for a row added to the sorted list.
    QTreeWidget headerSorted;
    headerSorted.setColumnCount(2);
    // Sorting is switched on before any row exists, so every row is placed by the list as it
    // arrives and as its text is set.
    headerSorted.setSortingEnabled(true);
    headerSorted.sortByColumn(1, order);
    for (const QString& cell : cells) {
        auto* row = new ZqListItem(&headerSorted);
        row->setText(1, cell);
    }
    QCOMPARE(column(headerSorted, 1), sorted);
}

void TestListItem::otherColumnsKeepOnlyNumbersFirst()
{
    QTreeWidget list;
    list.setColumnCount(2);
    // The list sorts on column 0, which makes column 1 a column the list is not sorted on.
    list.sortItems(0, Qt::AscendingOrder);
    auto* one = new ZqListItem(&list);
    auto* two = new ZqListItem(&list);
    auto* text = new ZqListItem(&list);
    one->setText(1, QStringLiteral("1"));
    two->setText(1, QStringLiteral("2"));
    text->setText(1, QStringLiteral("abc"));

    // Off the sort column, two numbers compare equal. Against a text, the number comes first
    // either way: the flag only flips the sign, 1 or -1, so the text ends up after the number in
    // both directions.
    QCOMPARE(one->compare(two, 1, true), 0);
    QCOMPARE(text->compare(two, 1, true), 1);
    QCOMPARE(text->compare(two, 1, false), -1);
    QCOMPARE(one->compare(text, 1, true), -1);
    QCOMPARE(one->compare(text, 1, false), 1);

    // On the sort column the same rows differ.
    list.sortItems(1, Qt::AscendingOrder);
    // On the sort column, numbers compare by value, and the flag does not flip that sign: 2
    // against 1 gives 1 even with false.
    QCOMPARE(one->compare(two, 1, true), -1);
    QCOMPARE(two->compare(one, 1, false), 1);
}

void TestListItem::visualCodeColours_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text"); // invalid: the list's own text colour
    // These are the colours the test puts into the palette's Light and Mid roles, so codes 0 and 1
    // can be told apart from the fixed colours.
    const QColor light(Qt::cyan);
    const QColor mid(Qt::magenta);
    QTest::newRow("0 light") << 0 << light << QColor();
    QTest::newRow("1 mid") << 1 << mid << QColor();
    QTest::newRow("2 red, yellow text") << 2 << QColor(Qt::red) << QColor(Qt::yellow);
    QTest::newRow("3 dark green, white text") << 3 << QColor(Qt::darkGreen) << QColor(Qt::white);
    // Codes outside 0 to 3 reuse one of those four looks; these rows fix which look each of them
    // gets.
    QTest::newRow("15 like 3") << 15 << QColor(Qt::darkGreen) << QColor(Qt::white);
    QTest::newRow("18 like 2") << 18 << QColor(Qt::red) << QColor(Qt::yellow);
    QTest::newRow("129 heading like 1") << 129 << mid << QColor();
    QTest::newRow("16 like 0") << 16 << light << QColor();
}

void TestListItem::visualCodeColours()
{
    QFETCH(int, code);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QTreeWidget list;
    QPalette palette = list.palette();
    // Light and Mid are replaced before the row is created, so codes that follow the palette show
    // known colours.
    palette.setColor(QPalette::Light, Qt::cyan);
    palette.setColor(QPalette::Mid, Qt::magenta);
    list.setPalette(palette);
    auto* row = new ZqListItem(&list);
    row->setAltVisual(code);
    QCOMPARE(row->altVisual(), code);
    QCOMPARE(row->background(0).color(), background);
    const QVariant foreground = row->data(0, Qt::ForegroundRole);
    // An invalid expected colour means the row sets no foreground at all and the list's own text
    // colour applies.
    QCOMPARE(foreground.isValid(), text.isValid());
    if (text.isValid())
        QCOMPARE(foreground.value<QBrush>().color(), text);
}

void TestListItem::setAltVisualRepaintsOnlyOnChange()
{
    QTreeWidget list;
    auto* row = new ZqListItem(&list);
    // The model's dataChanged signal stands for a repaint. It should fire once for each change of
    // the code, not for each change of the look.
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);

    // Setting the code the row already has, 0 here, emits nothing.
    row->setAltVisual(0);
    QCOMPARE(changed.count(), 0);
    row->setAltVisual(2);
    QCOMPARE(changed.count(), 1);
    row->setAltVisual(2);
    QCOMPARE(changed.count(), 1);
    row->setAltVisual(18); // looks the same, but it is another code
    QCOMPARE(changed.count(), 2);
    QCOMPARE(row->altVisual(), 18);
}

void TestListItem::cellsArePaintedInTheRowColoursWithAGrayFrame()
{
    QTreeWidget list;
    list.setColumnCount(2);
    // A fixed width and window size give both cells in column 1 a visible, non-empty rect.
    list.setColumnWidth(0, 80);
    list.resize(300, 150);
    auto* red = new ZqListItem(&list);
    red->setAltVisual(2);
    new ZqListItem(&list, red);
    list.show();
    // Grabbing before the window is exposed would give an image with nothing painted.
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The viewport is grabbed because visualRect returns viewport coordinates.
    const QImage image = list.viewport()->grab().toImage();
    const auto pixel = [&image](const QPoint& p) { return QColor(image.pixel(p)); };
    // Column 1 is empty, so its middle shows only the background.
    const QRect redCell = list.visualRect(list.model()->index(0, 1));
    const QRect plainCell = list.visualRect(list.model()->index(1, 1));
    QVERIFY(!redCell.isEmpty());
    QCOMPARE(pixel(redCell.center()), QColor(Qt::red));
    // The frame lies on the cell's own edges, so both corners of visualRect are gray while the
    // middle keeps the row colour.
    QCOMPARE(pixel(redCell.topLeft()), QColor(Qt::gray));
    QCOMPARE(pixel(redCell.bottomRight()), QColor(Qt::gray));
    // A row with code 0 is filled with the palette's Light colour.
    QCOMPARE(pixel(plainCell.center()), list.palette().color(QPalette::Light));
    QCOMPARE(pixel(plainCell.topLeft()), QColor(Qt::gray));
}

void TestListItem::onlyMultiLineRowsShowLineBreaks()
{
    QTreeWidget list;
    auto* single = new ZqListItem(&list);
    // Created after single, this row is the one with multi-line display enabled.
    auto* multi = new ZqListItem(&list, single);
    single->setText(0, QStringLiteral("one\ntwo"));
    multi->setText(0, QStringLiteral("one\ntwo"));
    QCOMPARE(single->text(0), QStringLiteral("one\ntwo")); // the text itself is kept

    // The option takes its font and palette from the list, so both size hints are measured alike.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    const QAbstractItemDelegate* delegate = list.itemDelegate();
    const int singleHeight = delegate->sizeHint(option, list.model()->index(0, 0)).height();
    const int multiHeight = delegate->sizeHint(option, list.model()->index(1, 0)).height();
    // The multi-line row lays out both lines, so it must be taller. On failure the message prints
    // both heights.
    QVERIFY2(multiHeight > singleHeight, qPrintable(QStringLiteral("%1 vs %2").arg(multiHeight).arg(singleHeight)));
}

KELVARIN_TEST_MAIN(TestListItem)
#include "tst_listitem.moc"
