#include "reports/Reporter.h"

#include "core/DocPath.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "reports/Plot.h"
#include "reports/ZqRichText.h"

#include <QApplication>
#include <QDebug>
#include <QDomDocument>
#include <QSaveFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The rows of the list in display order.
QList<QTreeWidgetItem*> rowsOf(const QTreeWidget* list)
{
    QList<QTreeWidgetItem*> rows;
    rows.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i);
    return rows;
}

int visualOf(const QTreeWidgetItem* row)
{
    const auto* item = dynamic_cast<const ZqListItem*>(row);
    return item ? item->altVisual() : 0;
}

QString pageCell(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

Reporter::Reporter(QWidget* parent, const char* name)
    : ReporterGui(parent, name, false, {})
{
    if (utils) {
        pushButton1->setPalette(utils->lightGreenPalette);
        pushButton3->setPalette(utils->redPalette);
    }
    m_viewer = new ZqRichText(this, nullptr, false);
    connect(m_viewer, &ZqRichText::nextPage, this, &Reporter::tableViewAction);
    connect(m_viewer, &ZqRichText::prevPage, this, &Reporter::tableViewAction);
    connect(m_viewer, &ZqRichText::printAllPages, this, &Reporter::tableViewAction);
}

Reporter::~Reporter() = default;

void Reporter::parseXml(QString& text)
{
    m_viewer->readSettings();

    if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON")) {
        if (!writeDebugDump(QStringLiteral("report.xml"), text.toUtf8())) {
            qDebug() << "document parsing failed...";
            return;
        }
    }

    list->clear();
    list->setColumnCount(0);
    m_columns = 0;

    // A document that does not parse whole (a character XML does not allow, say) would show only the
    // rows before the fault as if they were the report: nothing is shown, and the user is told.
    QDomDocument doc;
    QString problem;
    int line = 0;
    int column = 0;
    if (!doc.setContent(text, &problem, &line, &column)) {
        qDebug() << "Report document does not parse:" << problem << "line" << line << "column" << column;
        pushButton2->setEnabled(false);
        pushButton4->setEnabled(false);
        Prompt::warning(this, tr("Kelvarin"),
                        tr("This report could not be read (line %1, column %2: %3).\nNo rows are shown.")
                            .arg(line)
                            .arg(column)
                            .arg(problem));
        return;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("ondrema")) {
        qDebug() << "Not a valid ondrema document";
        return;
    }
    const QDomElement head = root.elementsByTagName(QStringLiteral("head")).item(0).toElement();

    const bool sorting = head.attribute(QStringLiteral("sorting")) != QLatin1String("false");
    pushButton2->setEnabled(head.attribute(QStringLiteral("chart")) == QLatin1String("enabled"));
    pushButton4->setEnabled(head.attribute(QStringLiteral("export")) == QLatin1String("enabled"));
    list->setSortingEnabled(false);

    if (head.attribute(QStringLiteral("type")).toLower() != QLatin1String("report")) {
        qDebug() << "Not a valid report document: its type is not \"report\"";
        return;
    }

    textLabel1->setText(head.attribute(QStringLiteral("title")));
    m_columns = qMax(0, head.attribute(QStringLiteral("columns")).toInt());
    QStringList titles;
    QVector<Qt::Alignment> alignments;
    for (int i = 0; i < m_columns; ++i) {
        const QString col = QStringLiteral("col%1").arg(i);
        titles << head.attribute(col);
        const QString align = head.attribute(col + QStringLiteral("align"));
        alignments << (align == QLatin1String("right")    ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                       : align == QLatin1String("center") ? Qt::Alignment(Qt::AlignCenter)
                                                          : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    list->setColumnCount(m_columns);
    list->setHeaderLabels(titles);

    // Rows are made apart from the list and added at once, in document order: a report of many
    // thousand rows loads without the list re-placing each one.
    QList<QTreeWidgetItem*> rows;
    const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
    rows.reserve(items.size());
    for (int r = 0; r < items.size(); ++r) {
        const QDomElement item = items.item(r).toElement();
        auto* row = new ZqListItem(nullptr);
        row->setMultiLinesEnabled(true);
        for (int i = 0; i < m_columns; ++i) {
            row->setText(i, item.attribute(QStringLiteral("col%1").arg(i)).replace(QStringLiteral("\\n"),
                                                                                  QStringLiteral("\n")));
            row->setTextAlignment(i, alignments.at(i));
        }
        if (item.hasAttribute(QStringLiteral("visual")))
            row->setAltVisual(item.attribute(QStringLiteral("visual")).toInt());
        rows << row;
    }
    ZqListItem::installDelegate(list);
    list->addTopLevelItems(rows);

    if (sorting) {
        list->setSortingEnabled(true);
        list->sortByColumn(0, Qt::AscendingOrder);
    }
    show();
}

int Reporter::linesPerPage() const
{
    return qMax(1, Settings::number(QStringLiteral("/Misc/RichTextLines"), 36));
}

QString Reporter::tableViewLoad()
{
    const int lines = linesPerPage();
    QString page = QStringLiteral("<center><h2>Kelvarin ") + textLabel1->text().toHtmlEscaped() + QStringLiteral("<br>")
                   + Platform::today().toString(Qt::TextDate) + QStringLiteral("</h2></center>")
                   + QStringLiteral("<table BORDER CELLSPACING=0 CELLPADDING=2><tr>");
    for (int i = 0; i < m_columns; ++i)
        page += QStringLiteral("<th><b>") + pageCell(list->headerItem()->text(i)) + QStringLiteral("</b></th>");
    page += QStringLiteral("</tr>");

    const int first = m_page * lines;
    const int end = qMin(list->topLevelItemCount(), first + lines);
    for (int k = first; k < end; ++k) {
        const QTreeWidgetItem* row = list->topLevelItem(k);
        const int visual = visualOf(row);
        switch (visual & 15) {
        case 1: page += QStringLiteral("<tr BGCOLOR=\"#CCCCCC\">"); break;
        case 2: page += QStringLiteral("<tr BGCOLOR=\"#FFCCCC\">"); break;
        case 3: page += QStringLiteral("<tr BGCOLOR=\"#C0FFCC\">"); break;
        default: page += QStringLiteral("<tr>"); break;
        }
        const QString size = (visual & 240) ? QStringLiteral("+2") : QStringLiteral("-1");
        for (int i = 0; i < m_columns; ++i) {
            page += i == 0 ? QStringLiteral("<td><font size=") : QStringLiteral("<td align=center><font size=");
            page += size + QLatin1Char('>') + pageCell(row->text(i)) + QStringLiteral("</font></td>");
        }
        page += QStringLiteral("</tr>");
    }
    page += QStringLiteral("</table>");
    return page;
}

void Reporter::showPage()
{
    m_viewer->setText(tableViewLoad());
    m_viewer->setNavState(m_page >= 1, m_page < m_lastPage);
    m_viewer->show();
}

void Reporter::printPage()
{
    m_page = 0;
    const int rows = list->topLevelItemCount();
    m_lastPage = rows > 0 ? (rows - 1) / linesPerPage() : 0;
    showPage();
    done(1);
}

void Reporter::closePage()
{
    done(0);
}

void Reporter::tableViewAction(void* code)
{
    switch (reinterpret_cast<quintptr>(code)) {
    case ZqRichText::PreviousPage:
        if (m_page < 1)
            return;
        --m_page;
        showPage();
        break;
    case ZqRichText::NextPage:
        if (m_page >= m_lastPage)
            return;
        ++m_page;
        showPage();
        break;
    case ZqRichText::PrintAll: {
        const int shown = m_page;
        m_viewer->setNumPagesToPrint(m_lastPage + 1);
        for (m_page = 0; m_page <= m_lastPage; ++m_page)
            m_viewer->printPage(m_page + 1, tableViewLoad());
        m_page = shown;
        break;
    }
    default:
        break;
    }
}

QByteArray Reporter::csvText() const
{
    QByteArray out;
    const int columns = list->columnCount();
    for (const QTreeWidgetItem* row : rowsOf(list)) {
        for (int i = 0; i < columns; ++i) {
            if (i)
                out += ',';
            QString cell = row->text(i);
            cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += '"' + cell.toUtf8() + '"';
        }
        out += "\r\n";
    }
    return out;
}

void Reporter::exportPage()
{
    QString name = Prompt::getSaveFileName(this, QStringLiteral("Choose a destination file"), getDocPath(),
                                           QStringLiteral("Export as CSV (*.csv)"));
    if (name.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (!name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        name += QStringLiteral(".csv");
    // Written whole or not at all: a failed write leaves no half file (and an earlier one as it was).
    QSaveFile file(name);
    const QByteArray text = csvText();
    // The export holds business data: the user's only, also where it replaces a file others could read.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(text) != text.size()
        || !file.commit()) {
        QApplication::beep();
        Prompt::warning(this, QStringLiteral("Export Results"), tr("CSV Export aborted, can't create %1").arg(name));
        return;
    }
    Prompt::information(this, tr("Export Results"), tr("Export to CSV complete"));
}

void Reporter::chartPage()
{
    if (!list->currentItem()) {
        Prompt::warning(this, QStringLiteral("Graph Results"), QStringLiteral("You must higlight entries to chart"));
        return;
    }
    Plot plot(nullptr, nullptr, false, {});
    plot.setTitle(QStringLiteral("<b>Kelvarin<br>") + textLabel1->text().toHtmlEscaped() + QStringLiteral("</b>"));
    plot.setType(m_columns == 2 ? QStringLiteral("bar") : QStringLiteral("line"));
    const QStringList start = (m_columns > 1 ? list->headerItem()->text(1) : QString()).split(QLatin1Char('-'));
    plot.setStartDate(QDate(start.value(0).toInt(), start.value(1).toInt(), 1));

    QStringList legends;
    QVector<double> values;
    for (const QTreeWidgetItem* row : rowsOf(list)) {
        if (!row->isSelected())
            continue;
        legends << row->text(0);
        for (int j = 0; j < 6; ++j) {
            const int column = j + 1;
            values << (column < m_columns && utils ? utils->strNum(row->text(column)) : 0.0);
        }
    }
    plot.setLegends(legends);
    plot.setValues(values);
    Prompt::exec(&plot);
}
