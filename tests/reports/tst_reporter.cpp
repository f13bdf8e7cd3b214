// The report window: reading report documents, pages and their printing, CSV export and the chart
// hand-off, driven through the window's own buttons with the dialogs answered by script.
#include "TestMain.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "reports/Plot.h"
#include "reports/ReportModel.h"
#include "reports/ReportText.h"
#include "reports/Reporter.h"
#include "reports/ZqRichText.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSettings>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QItemSelectionModel>
#include <QTreeView>

#include <csignal>
#include <sys/resource.h>

namespace {

// One line of a report document: its cells become the item's col0, col1 and so on, in order, and
// `visual` becomes the item's visual attribute only when it is zero or more.
struct Row {
    QStringList cells;
    int visual = -1; // -1: no "visual" attribute
};

// A report document in the form the report commands write it.
QString reportDoc(const QStringList& titles, const QList<Row>& rows, const QMap<QString, QString>& flags = {},
                  const QString& type = QStringLiteral("report"), const QString& title = QStringLiteral("Test Report"))
{
    // Replaces '&' first so the entities made by the later replacements are not escaped again: '<'
    // becomes "&lt;", not "&amp;lt;". Only the three characters that matter inside a double-quoted
    // attribute are escaped.
    auto esc = [](QString v) {
        return v.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('"'), QStringLiteral("&quot;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    };
    // The two-argument arg() fills %1 and %2, and the following arg() then fills the lowest marker
    // left, %3, with the column count. The type is written unescaped and the title escaped.
    QString text = QStringLiteral("<ondrema>\n  <head\n    type=\"%1\"\n    title=\"%2\"\n    columns=\"%3\"\n")
                       .arg(type, esc(title))
                       .arg(titles.size());
    for (int i = 0; i < titles.size(); ++i)
        text += QStringLiteral("    col%1=\"%2\"\n").arg(i).arg(esc(titles.at(i)));
    // QMap iterates in key order, so the flags come out sorted by name, not in the order they were
    // inserted.
    for (auto it = flags.begin(); it != flags.end(); ++it)
        text += QStringLiteral("    %1=\"%2\"\n").arg(it.key(), esc(it.value()));
    text += QStringLiteral(" />\n");
    // Every cell of a row is written, even past the column count, so a test can give a row more
    // cells than the head declares.
    for (const Row& row : rows) {
        text += QStringLiteral("  <item\n");
        for (int i = 0; i < row.cells.size(); ++i)
            text += QStringLiteral("    col%1=\"%2\"\n").arg(i).arg(esc(row.cells.at(i)));
        if (row.visual >= 0)
            text += QStringLiteral("    visual=\"%1\"\n").arg(row.visual);
        text += QStringLiteral(" />\n");
    }
    // The root element is closed last; tests cut this text short to build a document that ends
    // inside an element.
    return text + QStringLiteral("</ondrema>\n");
}

// Rows "row 001" and so on; with `lines` above 1 the second cell runs over that many lines (an address).
QList<Row> numberedRows(int count, int lines = 1)
{
    QList<Row> rows;
    for (int i = 1; i <= count; ++i) {
        QStringList cell{QString::number(i)};
        for (int line = 1; line < lines; ++line)
            cell << QStringLiteral("line %1").arg(line);
        rows << Row{{QStringLiteral("row %1").arg(i, 3, 10, QLatin1Char('0')), cell.join(QStringLiteral("\\n"))}};
    }
    return rows;
}

// Runs the pdfinfo tool, waits at most ten seconds, and reads the "Pages:" line. It returns -1
// when no such line appears, for instance when the tool is absent or fails, so any page check then
// fails.
int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(10000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto match = pages.match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The "-" output argument makes pdftotext write to standard output, and -layout keeps rows on
// their own lines. A failed or missing tool gives an empty string.
QString pdfText(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    text.waitForFinished(10000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

class TestReporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void documents_data();
    void documents();
    void rowsKeepCellsAndCodes();
    void nextReportDropsColumns();
    void commandRowsReadAsTheirText_data();
    void commandRowsReadAsTheirText();
    void opensSortedOnce();
    void unreadableDocumentShowsNoRows_data();
    void unreadableDocumentShowsNoRows();
    void debugDumpStaysInTheUsersFolder();

    void pageCount_data();
    void pageCount();
    void pagesNavigate();
    void pageTextEscapesAndColours();
    void printAllToPdf_data();
    void printAllToPdf();

    void numbersInTheLocale_data();
    void numbersInTheLocale();
    void closingReleasesTheRows();
    void csvAfterSort();
    void csvRefusedAndNamed();

    void chartHandOff();
    void chartNeedsACurrentRow();

    void viewerSettings_data();
    void viewerSettings();

private:
    // The helpers look the widgets up by object name on every call, so they always see the model
    // the latest load left in place.
    QTreeView* list() { return m_reporter->findChild<QTreeView*>(QStringLiteral("list")); }
    QAbstractItemModel* model() { return list()->model(); }
    QString cell(int row, int column) { return model()->index(row, column).data().toString(); }
    // The visual code is read from column 0 only. A row written without one reads back as 0.
    int visual(int row) { return model()->index(row, 0).data(ReportModel::VisualRole).toInt(); }
    void select(int row, QItemSelectionModel::SelectionFlags how)
    {
        // Adding Rows makes the selection cover the whole row, as a click on the list would.
        list()->selectionModel()->select(model()->index(row, 0), how | QItemSelectionModel::Rows);
    }
    QPushButton* button(const char* name) { return m_reporter->findChild<QPushButton*>(QLatin1String(name)); }
    void load(QString text) { m_reporter->parseXml(text); }
    // What `reporter` shows: title, column titles, then each row's cells and visual code.
    static QStringList shown(Reporter& reporter);

    // m_utils owns the Utility that the global `utils` points at. Both are set in init before the
    // Reporter is built and cleared in cleanup after it is gone.
    std::unique_ptr<Utility> m_utils;
    std::unique_ptr<Reporter> m_reporter;
    // A temporary folder for PDF and CSV output, shared by every test in the object and removed
    // when the object is destroyed.
    QTemporaryDir m_dir;
};

void TestReporter::init()
{
    // Settings are cleared so each test starts from defaults. viewerSettings relies on this for
    // its "not written" rows.
    settings = Settings::open();
    settings->clear();
    m_utils = std::make_unique<Utility>();
    utils = m_utils.get();
    // A fresh window for every test, built only after `settings` and `utils` are in place.
    m_reporter = std::make_unique<Reporter>(nullptr, nullptr);
}

void TestReporter::cleanup()
{
    // Teardown runs in reverse order: the window goes first, then the helpers it was built with.
    m_reporter.reset();
    utils = nullptr;
    m_utils.reset();
    // Resets the clock that pageTextEscapesAndColours fixes, so later tests see the real time
    // again.
    Platform::setClock({});
    delete settings;
    settings = nullptr;
}

void TestReporter::documents_data()
{
    // Each row gives the head's type and the sorting, chart and export attributes as written
    // (empty means left out), then the expected outcome.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sorting");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("exportFlag");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("chartEnabled");
    QTest::addColumn<bool>("exportEnabled");
    // The rows show the following. The type is matched without regard to case, while "reports" is
    // refused. Only an exact "false" turns sorting off, so "False" still sorts. Chart and export
    // are switched on by "enabled" but not by "Enabled". The chart button still follows its
    // attribute when the document is refused.
    QTest::newRow("plain report sorts") << "report" << "" << "" << "" << true << true << false << false;
    QTest::newRow("REPORT in capitals") << "REPORT" << "false" << "enabled" << "enabled" << true << false << true << true;
    QTest::newRow("reports is no report") << "reports" << "" << "enabled" << "" << false << false << true << false;
    QTest::newRow("False sorts") << "report" << "False" << "Enabled" << "disabled" << true << true << false << false;
}

void TestReporter::documents()
{
    QFETCH(QString, type);
    QFETCH(QString, sorting);
    QFETCH(QString, chart);
    QFETCH(QString, exportFlag);
    QFETCH(bool, loaded);
    QFETCH(bool, sorted);
    QFETCH(bool, chartEnabled);
    QFETCH(bool, exportEnabled);

    QMap<QString, QString> flags;
    if (!sorting.isEmpty())
        flags.insert(QStringLiteral("sorting"), sorting);
    if (!chart.isEmpty())
        flags.insert(QStringLiteral("chart"), chart);
    if (!exportFlag.isEmpty())
        flags.insert(QStringLiteral("export"), exportFlag);
    // The rows are written b, a, c, so a sorted list reads a, b, c and an unsorted one keeps the
    // written order.
    load(reportDoc({"Name", "Amount"}, {Row{{"b", "2"}}, Row{{"a", "1"}}, Row{{"c", "3"}}}, flags, type));

    // Whether the window appears is the test's sign that the document was taken as a report.
    QCOMPARE(m_reporter->isVisible(), loaded);
    QCOMPARE(button("pushButton2")->isEnabled(), chartEnabled);
    QCOMPARE(button("pushButton4")->isEnabled(), exportEnabled);
    // A refused document leaves the list empty.
    if (!loaded) {
        QCOMPARE(model()->rowCount(), 0);
        return;
    }
    QCOMPARE(m_reporter->findChild<QLabel*>(QStringLiteral("textLabel1"))->text(), QStringLiteral("Test Report"));
    QCOMPARE(model()->columnCount(), 2);
    QStringList order;
    for (int i = 0; i < model()->rowCount(); ++i)
        order << cell(i, 0);
    QCOMPARE(order, sorted ? QStringList({"a", "b", "c"}) : QStringList({"b", "a", "c"}));
    // The list's own sort switch follows the sorting attribute as well as the first ordering.
    QCOMPARE(list()->isSortingEnabled(), sorted);
}

void TestReporter::rowsKeepCellsAndCodes()
{
    // The first row has a fourth cell beyond the three columns, which is dropped. The second row
    // has a single cell and no visual code.
    QString text = reportDoc({"Name", "Note", "Amount"},
                             {Row{{"Smith & Sons", "line one\\nline two", "10.00", "ignored"}, 129}, Row{{"Jones"}, -1}},
                             {{"sorting", "false"}, {"col2align", "right"}});
    load(text);
    QCOMPARE(model()->columnCount(), 3);
    QCOMPARE(cell(0, 0), QStringLiteral("Smith & Sons"));
    // The written backslash-n in the document becomes a real line break in the cell.
    QCOMPARE(cell(0, 1), QStringLiteral("line one\nline two"));
    // Only the horizontal part of the alignment is compared, so any vertical flag the model adds
    // does not matter.
    QCOMPARE(model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(visual(0), 129);
    QCOMPARE(cell(1, 1), QString());
    // Cells and visual codes that are missing read as empty text and 0.
    QCOMPARE(visual(1), 0);
}

void TestReporter::nextReportDropsColumns()
{
    // A four-column report followed by a two-column one: the extra columns and the old row must
    // not survive the second load.
    load(reportDoc({"A", "B", "C", "D"}, {Row{{"1", "2", "3", "4"}}}));
    load(reportDoc({"X", "Y"}, {Row{{"x", "y"}}, Row{{"z", "w"}}}));
    QCOMPARE(model()->columnCount(), 2);
    QCOMPARE(model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("X"));
    QCOMPARE(model()->rowCount(), 2);
    // The window's own column count must agree with its model's.
    QCOMPARE(m_reporter->columnCount(), 2);
}

QStringList TestReporter::shown(Reporter& reporter)
{
    // Builds a snapshot of everything a user can see: the title, the column titles, one line per
    // row (cells joined by '|', then " #" and the visual code), and a final line with the chart
    // and export button states and visibility. Two windows can then be compared as plain lists.
    const QAbstractItemModel* m = reporter.findChild<QTreeView*>(QStringLiteral("list"))->model();
    QStringList lines{reporter.findChild<QLabel*>(QStringLiteral("textLabel1"))->text()};
    for (int c = 0; c < m->columnCount(); ++c)
        lines << m->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        lines << cells.join(QLatin1Char('|')) + QStringLiteral(" #") + m->index(r, 0).data(ReportModel::VisualRole).toString();
    }
    lines << QStringLiteral("chart %1 export %2 shown %3")
                 .arg(reporter.findChild<QPushButton*>(QStringLiteral("pushButton2"))->isEnabled())
                 .arg(reporter.findChild<QPushButton*>(QStringLiteral("pushButton4"))->isEnabled())
                 .arg(reporter.isVisible());
    return lines;
}

// A report command's rows reach the list without its document being written out and read, and the
// list shows what a reader of that document's text shows: entities and written line breaks read,
// and a document the text form would read otherwise or refuse read from its text.
void TestReporter::commandRowsReadAsTheirText_data()
{
    QTest::addColumn<QString>("written"); // a cell as the command writes it (escaped)
    QTest::addColumn<bool>("twice");      // the cell written twice in its item
    QTest::addColumn<bool>("unreadable");
    // The first five rows read cleanly. The last four are expected to be refused: a bare '&', a
    // bare quote, an unknown entity, and a cell given twice in one item.
    QTest::newRow("plain") << QStringLiteral("Able 12") << false << false;
    QTest::newRow("the five entities") << QStringLiteral("Smith &amp; Sons &lt;b&gt; &quot;x&quot; &apos;y&apos;")
                                       << false << false;
    QTest::newRow("written line break") << QStringLiteral("12 High St\\nTown") << false << false;
    QTest::newRow("character reference") << QStringLiteral("&#65;BC") << false << false;
    // A raw tab and line feed inside an attribute are folded by the text reader the way XML folds
    // attribute values. The test only asks that both paths agree.
    QTest::newRow("tab and line feed folded") << QStringLiteral("a\tb\nc") << false << false;
    QTest::newRow("bare ampersand") << QStringLiteral("A & B") << false << true;
    QTest::newRow("bare quote") << QStringLiteral("say \"hi") << false << true;
    QTest::newRow("unknown entity") << QStringLiteral("&nbsp;") << false << true;
    QTest::newRow("cell written twice") << QStringLiteral("Able") << true << true;
}

void TestReporter::commandRowsReadAsTheirText()
{
    QFETCH(QString, written);
    QFETCH(bool, twice);
    QFETCH(bool, unreadable);
    // The title and one column title are given already escaped, as a command writes them. Column 2
    // also carries a "right" alignment.
    ReportText doc(QStringLiteral("Owing &amp; paid"), 3);
    doc.attr(QStringLiteral("export"), QStringLiteral("enabled"))
        .column(0, QStringLiteral("Name"))
        .column(1, QStringLiteral("Note &lt;1&gt;"))
        .column(2, QStringLiteral("Amount"), QStringLiteral("right"));
    // Baker's note cell is written empty, which must read the same as an absent cell.
    doc.item().cell(0, QStringLiteral("Baker")).cell(1, QString()).cell(2, QStringLiteral("2.00"));
    doc.item().cell(0, QStringLiteral("Cole")).cell(1, written).cell(2, QStringLiteral("1.00"));
    // cell() called on the document after the item writes cell 1 a second time into Cole's item,
    // which must make the whole document unreadable.
    if (twice)
        doc.cell(1, QStringLiteral("again"));
    // Set between items, like the duplicate cell above. Whatever element it lands on, both paths
    // must read it alike.
    doc.attr(QStringLiteral("visual"), QStringLiteral("2"));
    doc.item().cell(0, QStringLiteral("Dale")).attr(QStringLiteral("visual"), QStringLiteral("129"));
    QString text = doc.text();

    // This window reads the document's text, while m_reporter takes the ReportText directly. Each
    // must show the same thing.
    Reporter fromText(nullptr, nullptr);
    {
        ScriptedPrompts prompts;
        // When the document is unreadable, both windows warn, so two warnings are scripted.
        for (int shownBy = 0; unreadable && shownBy < 2; ++shownBy) // each window tells its user
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin"))
                .textContains(QStringLiteral("This report could not be read"));
        fromText.parseXml(text);
        m_reporter->parseReport(doc);
    }
    QCOMPARE(shown(*m_reporter), shown(fromText));
    // Three rows (Baker, Cole, Dale) when readable. Otherwise none, not even Baker, who comes
    // before the fault.
    QCOMPARE(model()->rowCount(), unreadable ? 0 : 3);
}

// Opening a report sorts its rows once, by the first column ascending, whatever the list was sorted
// by before.
void TestReporter::opensSortedOnce()
{
    // layoutChanged is counted as the number of sorts, which must be exactly one per load.
    QSignalSpy sorts(model(), &QAbstractItemModel::layoutChanged);
    load(reportDoc({"Name", "Count"}, {Row{{"b", "1"}}, Row{{"a", "3"}}, Row{{"c", "2"}}}));
    QCOMPARE(sorts.count(), 1);
    QCOMPARE(cell(0, 0), QStringLiteral("a"));

    // The user re-sorts by the count column descending; the "3" on top proves that sort took
    // effect.
    list()->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(cell(0, 1), QStringLiteral("3"));
    sorts.clear();
    load(reportDoc({"Name", "Count"}, {Row{{"y", "1"}}, Row{{"x", "2"}}}));
    QCOMPARE(sorts.count(), 1);
    QCOMPARE(cell(0, 0), QStringLiteral("x"));
    // After the next load the header's indicator is back on column 0 ascending, not left where the
    // user put it.
    QCOMPARE(list()->header()->sortIndicatorSection(), 0);
    QCOMPARE(list()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

// A document that does not parse whole shows none of its rows (not the ones before the fault) and none
// of the previous report's; the user is told instead.
void TestReporter::unreadableDocumentShowsNoRows_data()
{
    QTest::addColumn<QString>("text");
    const QString good = reportDoc({"Name", "Owing"}, {Row{{"Able", "1.00"}}, Row{{"Baker", "2.00"}}},
                                   {{"chart", "enabled"}, {"export", "enabled"}});
    // The third row holds a placeholder that each case replaces with a character XML 1.0 does not
    // allow (a control character, NUL, U+FFFF). The rows before it would otherwise parse.
    const QString bad = reportDoc({"Name", "Owing"}, {Row{{"Able", "1.00"}}, Row{{"Baker", "2.00"}},
                                                      Row{{"GS1@01", "3.00"}}, Row{{"Dog", "4.00"}}},
                                  {{"chart", "enabled"}, {"export", "enabled"}});
    QTest::newRow("group separator in a cell") << QString(bad).replace(QLatin1Char('@'), QChar(0x1d));
    QTest::newRow("NUL in a cell") << QString(bad).replace(QLatin1Char('@'), QChar(0));
    QTest::newRow("U+FFFF in a cell") << QString(bad).replace(QLatin1Char('@'), QChar(0xffff));
    // Keeps only 20 characters past the start of the last item, so the text stops inside an
    // element.
    QTest::newRow("cut short") << good.left(good.lastIndexOf(QStringLiteral("<item")) + 20);
}

void TestReporter::unreadableDocumentShowsNoRows()
{
    QFETCH(QString, text);
    // An earlier report is shown and then hidden, so the test can see that the failed load neither
    // keeps its rows nor shows the window.
    load(reportDoc({"Earlier"}, {Row{{"earlier row"}}}));
    QCOMPARE(model()->rowCount(), 1);
    m_reporter->hide();
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin"))
            .textContains(QStringLiteral("This report could not be read (line "));
        load(text);
    }
    // Columns go as well as rows, and both buttons are switched off, whatever the earlier report
    // or the refused one asked for.
    QCOMPARE(model()->rowCount(), 0);
    QCOMPARE(model()->columnCount(), 0);
    QVERIFY(!button("pushButton2")->isEnabled());
    QVERIFY(!button("pushButton4")->isEnabled());
    QVERIFY(!m_reporter->isVisible());
}

void TestReporter::debugDumpStaysInTheUsersFolder()
{
    // With the debug setting on, loading a report writes its text to a file under the real home
    // folder.
    Settings::write(QStringLiteral("/Ulmar/Debug"), QStringLiteral("ON"));
    const QString text = reportDoc({"A"}, {Row{{"secret client"}}});
    load(text);
    QFile dump(QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin/report.xml"));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    // The dump must match the loaded text byte for byte.
    QCOMPARE(QString::fromUtf8(dump.readAll()), text);
    // Neither group nor others may read the dump.
    QCOMPARE(dump.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

void TestReporter::pageCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastPage");
    // A page holds 36 rows: 36 rows fit on page 0, 37 need a page 1, and an empty report still has
    // page 0.
    QTest::newRow("36 rows, one page") << 36 << 0;
    QTest::newRow("37 rows, two pages") << 37 << 1;
    QTest::newRow("no rows, one page") << 0 << 0;
}

void TestReporter::pageCount()
{
    QFETCH(int, rows);
    QFETCH(int, lastPage);
    load(reportDoc({"Name", "Count"}, numberedRows(rows)));
    // The print button closes the window with result 1 and shows the viewer instead.
    button("pushButton1")->click();
    QCOMPARE(m_reporter->result(), 1);
    QVERIFY(!m_reporter->isVisible());
    QVERIFY(m_reporter->viewer()->isVisible());
    QCOMPARE(m_reporter->lastPageIndex(), lastPage);
    const QString text = m_reporter->tableViewLoad();
    // One "<tr" for the heading row plus one per row on the page, at most 36. For 37 rows the
    // first page has 37, and the second has the heading plus row 037, which is 2.
    QCOMPARE(text.count(QStringLiteral("<tr")), qMin(rows, 36) + 1);
    if (rows == 37) {
        m_reporter->viewer()->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
        QCOMPARE(m_reporter->tableViewLoad().count(QStringLiteral("<tr")), 2);
        QVERIFY(m_reporter->tableViewLoad().contains(QStringLiteral("row 037")));
    }
}

void TestReporter::pagesNavigate()
{
    // 80 rows make three pages of 36, 36 and 8, so the last index is 2 and row 037 opens page 1.
    load(reportDoc({"Name", "Count"}, numberedRows(80)));
    button("pushButton1")->click();
    ZqRichText* viewer = m_reporter->viewer();
    auto* prev = viewer->findChild<QPushButton*>(QStringLiteral("prevButton"));
    auto* next = viewer->findChild<QPushButton*>(QStringLiteral("nextButton"));
    auto* view = viewer->findChild<QTextEdit*>(QStringLiteral("view"));
    QCOMPARE(m_reporter->lastPageIndex(), 2);
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    QVERIFY(view->toPlainText().contains(QStringLiteral("row 001")));
    next->click();
    QVERIFY(prev->isEnabled());
    QVERIFY(next->isEnabled());
    QVERIFY(view->toPlainText().contains(QStringLiteral("row 037")));
    next->click();
    QVERIFY(!next->isEnabled());
    QCOMPARE(m_reporter->pageIndex(), 2);
    QVERIFY(view->toPlainText().contains(QStringLiteral("row 080")));
    // A click on the disabled button must not move past the last page.
    next->click(); // disabled: nothing happens
    // The action codes 11 and 99, passed as pointers, leave the page where it is, on the last page
    // and on a middle page.
    m_reporter->tableViewAction(reinterpret_cast<void*>(quintptr(11)));
    QCOMPARE(m_reporter->pageIndex(), 2);
    prev->click();
    QCOMPARE(m_reporter->pageIndex(), 1);
    m_reporter->tableViewAction(reinterpret_cast<void*>(quintptr(99)));
    QCOMPARE(m_reporter->pageIndex(), 1);
}

void TestReporter::pageTextEscapesAndColours()
{
    // A fixed clock makes the date in the page heading known in advance.
    Platform::setClock([] { return QDateTime(QDate(2024, 2, 29), QTime(10, 0)); });
    // Visual codes 1 to 4 and 129, with sorting off so the rows keep this order on the page.
    load(reportDoc({"Client", "Amount"},
                   {Row{{"<b>A & B</b>", "1.00"}, 1}, Row{{"Red", "two\\nlines"}, 2}, Row{{"Green", "3"}, 3},
                    Row{{"Four", "4"}, 4}, Row{{"Heading", ""}, 129}},
                   {{"sorting", "false"}}));
    button("pushButton1")->click();
    const QString page = m_reporter->tableViewLoad();
    QVERIFY(page.startsWith(QStringLiteral("<center><h2>Kelvarin Test Report<br>Thu Feb 29 2024</h2></center>")));
    // Cell text is HTML-escaped. The first row's colour comes from visual code 1, and the second
    // column is centred.
    QVERIFY2(page.contains(QStringLiteral("<tr BGCOLOR=\"#CCCCCC\"><td><font size=-1>&lt;b&gt;A &amp; B&lt;/b&gt;</font></td>"
                                          "<td align=center><font size=-1>1.00</font></td></tr>")),
             qPrintable(page));
    // Code 2 gives another colour, and a written line break becomes <br>.
    QVERIFY(page.contains(QStringLiteral("<tr BGCOLOR=\"#FFCCCC\"><td><font size=-1>Red</font></td>"
                                         "<td align=center><font size=-1>two<br>lines</font></td></tr>")));
    QVERIFY(page.contains(QStringLiteral("<tr BGCOLOR=\"#C0FFCC\"><td><font size=-1>Green")));
    // Code 4 gives no background. Code 129 gives a heading row with a larger font.
    QVERIFY(page.contains(QStringLiteral("<tr><td><font size=-1>Four")));
    QVERIFY(page.contains(QStringLiteral("<tr BGCOLOR=\"#CCCCCC\"><td><font size=+2>Heading")));
    // The page ends right after the table, with nothing appended.
    QVERIFY(page.endsWith(QStringLiteral("</table>")));
}

// All pages, a chosen range, the range Qt reports as 0 for "all", and a refused set-up; report pages
// of two-line and four-line rows, longer than a printer page, run on to further printer pages with
// every row printed (-1 pages: more printer pages than report pages).
void TestReporter::printAllToPdf_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("pages");
    // 80 rows print as 3 pages. In the range case, 5 × 36 = 180 rows make five report pages, and
    // pages 2 to 3 hold rows 037 to 108.
    QTest::newRow("80 rows, all pages") << 1 << 80 << 0 << 0 << true << 3;
    QTest::newRow("pages 2 to 3 of 5") << 1 << 5 * 36 << 2 << 3 << true << 2;
    QTest::newRow("refused") << 1 << 80 << 0 << 0 << false << 0;
    QTest::newRow("two-line rows") << 2 << 36 << 0 << 0 << true << -1;
    QTest::newRow("four-line rows") << 4 << 36 << 0 << 0 << true << -1;
}

void TestReporter::printAllToPdf()
{
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, accept);
    QFETCH(int, pages);
    // Each case writes its own PDF, named after its data tag, into the temporary folder.
    const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    load(reportDoc({"Name", "Count"}, numberedRows(rows, lines), {{"sorting", "false"}}));
    button("pushButton1")->click();
    // The page on view before printing, which must be on view again afterwards.
    const int shown = m_reporter->pageIndex();
    {
        ScriptedPrompts prompts;
        // Answers the printer set-up dialog by script. It refuses when the dialog is not a print
        // dialog or when the case refuses, and otherwise points the printer at the PDF.
        prompts.expectDialog(QStringLiteral("PrinterSetup"), [&](QDialog* d) {
            auto* setup = qobject_cast<QPrintDialog*>(d);
            if (!setup || !accept)
                return int(QDialog::Rejected);
            QPrinter* printer = setup->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            if (from > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(from, to);
            } else {
                printer->setPrintRange(QPrinter::AllPages);
                printer->setFromTo(0, 0); // what Qt 6 reports for "All pages"
            }
            return int(QDialog::Accepted);
        });
        m_reporter->viewer()->findChild<QPushButton*>(QStringLiteral("printAllButton"))->click();
    }
    // Printing all pages must return to the page that was on view and leave no print job open.
    QCOMPARE(m_reporter->pageIndex(), shown);
    QVERIFY(!m_reporter->viewer()->jobOpen());
    if (!accept) {
        // A refused set-up must write no file at all.
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    const QString text = pdfText(pdf);
    if (pages < 0) {
        // Long rows overflow each printer page, so the PDF has more pages than the report; a
        // failed pdfinfo (-1) fails here. Every row must still appear in the text.
        QVERIFY(pdfPages(pdf) > m_reporter->lastPageIndex() + 1);
        for (int i = 1; i <= rows; ++i)
            QVERIFY2(text.contains(QStringLiteral("row %1").arg(i, 3, 10, QLatin1Char('0'))), qPrintable(QString::number(i)));
        return;
    }
    QCOMPARE(pdfPages(pdf), pages);
    // Page 2 starts at row 037 and page 3 ends at row 108, so rows 036 and 109 must be absent.
    if (from == 2) {
        QVERIFY(!text.contains(QStringLiteral("row 036")));
        QVERIFY(text.contains(QStringLiteral("row 037")));
        QVERIFY(text.contains(QStringLiteral("row 108")));
        QVERIFY(!text.contains(QStringLiteral("row 109")));
    } else {
        QVERIFY(text.contains(QStringLiteral("row 001")));
        QVERIFY(text.contains(QStringLiteral("row 080")));
    }
}

void TestReporter::numbersInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_GB group separators") << QStringLiteral("en_GB");
    QTest::newRow("de_DE decimal comma") << QStringLiteral("de_DE");
    // A direction mark before the minus, which Qt does not read back as a sign.
    QTest::newRow("ar_EG Arabic digits and a marked minus") << QStringLiteral("ar_EG");
    QTest::newRow("he_IL marked minus") << QStringLiteral("he_IL");
    QTest::newRow("fa_IR Persian digits and a marked minus") << QStringLiteral("fa_IR");
}

// Amounts as the reports write them, in the held number locale ("10,000.00", "10.000,00", negatives
// with the locale's own sign) and in the fixed form with a point ("1500.00"): sorted by value, numbers
// before texts both ways, and charted by value.
void TestReporter::numbersInTheLocale()
{
    QFETCH(QString, locale);
    // Amounts below are written by numStr in this locale, as the reports write them.
    m_utils->setLocale(locale);
    const auto money = [&](double value) { return m_utils->numStr(value, 2); };
    // Each row puts locale-written amounts beside fixed-point ones ("1500.00", "300.00"). The
    // "none" row has empty cells.
    load(reportDoc({"Item", "2024-01", "2024-02"},
                   {Row{{"ten thousand", money(10000), m_utils->numStr(0.125, 3)}},
                    Row{{"two thousand", money(2000), "1500.00"}},
                    Row{{"two and a half", money(2.5), m_utils->numStr(-2.5, 3)}},
                    Row{{"none", "", ""}},
                    Row{{"a refund", money(-12.5), money(-1)}},
                    Row{{"three hundred", "300.00", money(-1)}}},
                   {{"chart", "enabled"}}));
    const auto order = [&] {
        QStringList items;
        for (int i = 0; i < model()->rowCount(); ++i)
            items << cell(i, 0);
        return items;
    };
    // Ascending order by value runs -12.5, 2.5, 300, 2000, 10000, with the empty "none" row after
    // every number.
    list()->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(order(),
             (QStringList{"a refund", "two and a half", "three hundred", "two thousand", "ten thousand", "none"}));
    // Descending order reverses the numbers but still puts "none" last.
    list()->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(order(),
             (QStringList{"ten thousand", "two thousand", "three hundred", "two and a half", "a refund", "none"}));

    // After the descending sort, row 3 is "two and a half" and row 1 is "two thousand"; both rows
    // are charted.
    list()->setCurrentIndex(model()->index(3, 0)); // two and a half
    select(1, QItemSelectionModel::Select);        // two thousand
    QVector<double> charted;
    {
        ScriptedPrompts prompts;
        // The chart dialog is captured only to read the values it was given.
        prompts.expectDialog(QStringLiteral("Plot"), [&](QDialog* d) {
            charted = qobject_cast<Plot*>(d)->values();
            return int(QDialog::Accepted);
        });
        button("pushButton2")->click();
    }
    // Each charted row gives six slots: its two month columns, then zeros. Rows come in list
    // order, so two thousand (2000, 1500) comes before two and a half (2.5, -2.5).
    QCOMPARE(charted, (QVector<double>{2000, 1500, 0, 0, 0, 0, 2.5, -2.5, 0, 0, 0, 0}));
}

// Closing the window gives its rows back; a report printed from the viewer keeps them until the
// viewer is closed as well.
void TestReporter::closingReleasesTheRows()
{
    load(reportDoc({"Name", "Count"}, numberedRows(3)));
    QCOMPARE(m_reporter->rowCount(), 3);
    // The close button gives the rows back at once.
    button("pushButton3")->click();
    QCOMPARE(m_reporter->rowCount(), 0);

    load(reportDoc({"Name", "Count"}, numberedRows(3)));
    // With the viewer open, the rows stay while the window itself is hidden; they go only when the
    // viewer's close button is pressed.
    button("pushButton1")->click();
    QVERIFY(m_reporter->tableViewLoad().contains(QStringLiteral("row 003")));
    QCOMPARE(m_reporter->rowCount(), 3);
    m_reporter->viewer()->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    QCOMPARE(m_reporter->rowCount(), 0);
}

void TestReporter::csvAfterSort()
{
    // The cells cover an embedded quote, a comma, a non-ASCII letter and a written line break.
    load(reportDoc({"Name", "Note"},
                   {Row{{"Zed", "plain"}}, Row{{"Ann \"Big\"", "a, b"}}, Row{{"Bjørk", "two\\nlines"}}},
                   {{"export", "enabled"}}));
    // The export must follow the user's descending sort (Zed, Bjørk, Ann), not the loaded order.
    list()->sortByColumn(0, Qt::DescendingOrder);
    const QString file = m_dir.filePath(QStringLiteral("export"));
    {
        ScriptedPrompts prompts;
        // The name is answered without an extension, so ".csv" is appended.
        prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination file")).answer(file);
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Export Results"), QStringLiteral("Export to CSV complete"));
        button("pushButton4")->click();
    }
    QFile csv(file + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // Every field is quoted, inner quotes are doubled, rows end in CR LF, the written line break
    // becomes a real newline inside quotes, the text is UTF-8, and no header row is written.
    QCOMPARE(bytes, QByteArray("\"Zed\",\"plain\"\r\n"
                               "\"Bj\xc3\xb8rk\",\"two\nlines\"\r\n"
                               "\"Ann \"\"Big\"\"\",\"a, b\"\r\n"));

    // Cross-checks the file with Python's csv reader, which must give back exactly the same cells.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys,json; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                                 "newline='', encoding='utf-8')))))"),
                  csv.fileName()});
    QVERIFY(python.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QStringLiteral("[[\"Zed\", \"plain\"], [\"Bj\\u00f8rk\", \"two\\nlines\"], [\"Ann \\\"Big\\\"\", \"a, b\"]]"));
}

void TestReporter::csvRefusedAndNamed()
{
    load(reportDoc({"Name"}, {Row{{"x"}}}, {{"export", "enabled"}}));
    {
        ScriptedPrompts prompts;
        // A cancelled file choice must end the export with no further prompt.
        prompts.expect(Prompt::Kind::SaveFile).cancel();
        button("pushButton4")->click();
    }
    // A name that already ends in ".CSV" in capitals is kept as given, with no second extension.
    const QString upper = m_dir.filePath(QStringLiteral("UPPER.CSV"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(upper);
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Export Results"));
        button("pushButton4")->click();
    }
    QVERIFY(QFile::exists(upper));
    QVERIFY(!QFile::exists(upper + QStringLiteral(".csv")));
    // A folder that does not exist produces a warning naming the full path.
    const QString bad = m_dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(bad);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Export Results"),
                       QStringLiteral("CSV Export aborted, can't create %1").arg(bad));
        button("pushButton4")->click();
    }

    // A disk that takes no more than a few bytes: the export fails, says so, and the earlier export
    // of that name stays as it was.
    const QByteArray before = [&] {
        QFile f(upper);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());
    // A single 200-character cell, far past the 16-byte limit set below.
    load(reportDoc({"Name"}, {Row{{QString(200, QLatin1Char('y'))}}}, {{"export", "enabled"}}));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(upper);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Export Results"),
                       QStringLiteral("CSV Export aborted, can't create %1").arg(upper));
        // RLIMIT_FSIZE is lowered to 16 bytes, and SIGXFSZ is ignored so an oversized write fails
        // with an error instead of ending the test process. Both are put back straight after the
        // click.
        struct rlimit held;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &held), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = held;
        tiny.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        button("pushButton4")->click();
        setrlimit(RLIMIT_FSIZE, &held);
        std::signal(SIGXFSZ, previous);
    }
    QFile again(upper);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The failed export must leave the earlier file's bytes unchanged.
    QCOMPARE(again.readAll(), before);
}

void TestReporter::chartHandOff()
{
    // The month headers make a dated series, and Milk has a non-number cell "x". Sorting is off so
    // the row indexes below hold.
    load(reportDoc({"Item", "2024-12", "2025-01", "2025-02", "2025-03", "2025-04", "2025-05"},
                   {Row{{"Bread", "1", "2", "3", "4", "5", "6"}}, Row{{"Milk", "10", "20", "x", "40", "50", "60"}},
                    Row{{"Tea", "7", "7", "7", "7", "7", "7"}}},
                   {{"chart", "enabled"}, {"sorting", "false"}}));
    // Making Tea current also selects it. Milk is then added, and Tea is deselected, so Tea stays
    // current without being highlighted.
    list()->setCurrentIndex(model()->index(2, 0));   // selects Tea
    select(1, QItemSelectionModel::Select);          // and Milk
    select(2, QItemSelectionModel::Deselect);        // Tea stays current but not highlighted
    bool shown = false;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("Plot"), [&](QDialog* d) {
            auto* plot = qobject_cast<Plot*>(d);
            // QVERIFY and QCOMPARE return from this inner lambda on failure, which lets the outer
            // callback still return a dialog code.
            [&] {
                QVERIFY(plot);
                QCOMPARE(plot->type(), QStringLiteral("line"));
                QCOMPARE(plot->startDate(), QDate(2024, 12, 1));
                // With month columns the chart is a line chart starting on the first day of the
                // first header's month. The largest cell in these rows is 60, and the axis top is
                // expected at 100.
                QCOMPARE(plot->axisTopValue(), 100.0);
            }();
            shown = true;
            return int(QDialog::Accepted);
        });
        button("pushButton2")->click();
    }
    QVERIFY(shown);

    // A single non-month column gives a bar chart instead.
    load(reportDoc({"Item", "Total"}, {Row{{"Bread", "5"}}}, {{"chart", "enabled"}}));
    list()->setCurrentIndex(model()->index(0, 0));
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("Plot"), [&](QDialog* d) {
        [&] { QCOMPARE(qobject_cast<Plot*>(d)->type(), QStringLiteral("bar")); }();
        return int(QDialog::Accepted);
    });
    button("pushButton2")->click();
}

void TestReporter::chartNeedsACurrentRow()
{
    load(reportDoc({"Item", "2024-01"}, {Row{{"Bread", "5"}}}, {{"chart", "enabled"}}));
    ScriptedPrompts prompts;
    // With no current row, pressing the chart button warns instead of charting.
    prompts.expect(Prompt::Kind::Warning, QStringLiteral("Graph Results"), QStringLiteral("You must higlight entries to chart"));
    button("pushButton2")->click();
}

void TestReporter::viewerSettings_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("points");
    // -1 means the setting is left unwritten. The defaults give 11 points, a zoom of 0 is taken as
    // 1 so size 22 stays 22, and size 30 with zoom 3 gives 10.
    QTest::newRow("defaults") << -1 << -1 << 11;
    QTest::newRow("zoom 0 taken as 1") << 22 << 0 << 22;
    QTest::newRow("size 30 zoom 3") << 30 << 3 << 10;
}

void TestReporter::viewerSettings()
{
    QFETCH(int, size);
    QFETCH(int, zoom);
    QFETCH(int, points);
    if (size >= 0)
        Settings::write(QStringLiteral("/Misc/RichTextFontSize"), size);
    if (zoom >= 0)
        Settings::write(QStringLiteral("/Misc/RichTextZoom"), zoom);
    // A report with no rows still sets up the viewer, whose font is then read.
    QString doc = reportDoc({"A"}, {});
    m_reporter->parseXml(doc);
    QCOMPARE(m_reporter->viewer()->findChild<QTextEdit*>(QStringLiteral("view"))->font().pointSize(), points);
    // The viewer's size is the same in every case, whatever the font settings.
    QCOMPARE(m_reporter->viewer()->size(), QSize(652, 702));
}

KELVARIN_TEST_MAIN(TestReporter)
#include "tst_reporter.moc"
