#include "reports/Reporter.h"

#include "core/DocPath.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "reports/Plot.h"
#include "reports/ReportModel.h"
#include "reports/ReportText.h"
#include "reports/ZqRichText.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeView>
#include <QXmlStreamReader>

namespace {

// The index of column `i` in an attribute named "col" and the number, or -1.
int cellColumn(QStringView name)
{
    if (!name.startsWith(QLatin1String("col")))
        return -1;
    bool ok = false;
    const int column = name.mid(3).toInt(&ok);
    return ok ? column : -1;
}

// `value` with its written line breaks ("\\n") as line breaks; null when it has none.
QString lineBreaks(QStringView value)
{
    if (!value.contains(QLatin1Char('\\')) || !value.contains(QLatin1String("\\n")))
        return {};
    return value.toString().replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

// One attribute of item `row`: a cell or the visual code; other names, and columns beyond the
// report's, are not shown.
void readAttribute(ReportModel::Rows& rows, int row, QStringView name, QStringView value)
{
    const int column = cellColumn(name);
    if (name == QLatin1String("visual")) {
        rows.visuals[row] = value.toInt();
    } else if (column >= 0 && column < rows.columns) {
        const QString broken = lineBreaks(value);
        rows.set(row, column, broken.isNull() ? value : QStringView(broken));
    }
}

// One item's cells and visual code, added to `rows`.
void readRow(const QXmlStreamAttributes& attributes, ReportModel::Rows& rows)
{
    const int row = rows.add();
    for (const QXmlStreamAttribute& attribute : attributes)
        readAttribute(rows, row, attribute.name(), attribute.value());
}

// The rows of the items a report command wrote, as a reader of the document's text gets them, taking
// the document's values; false (the document as it was) when some item must be read from the text: a
// value the text form would change or refuse, or an attribute written twice.
bool takeRows(ReportText& doc, ReportModel::Rows* rows)
{
    // Each name's bit in an item's mask of names seen: 0 the visual code, i + 1 column i; -1 for others.
    QVector<int> bits;
    for (const QString& name : doc.names()) {
        const int column = cellColumn(name);
        bits << (name == QLatin1String("visual") ? 0 : (column >= 0 && column < 63 ? column + 1 : -1));
    }
    const QVector<int>& names = doc.attributeNames();
    const TextBlock& values = doc.values();
    QVector<std::pair<qsizetype, QString>> changed; // cells read otherwise than written: entities, line breaks
    rows->cells.reserve(qsizetype(doc.items()) * rows->columns);
    rows->visuals.reserve(doc.items());
    for (int k = 0; k < doc.items(); ++k) {
        const int row = rows->add();
        const auto [first, end] = doc.range(k);
        quint64 seen = 0;
        for (int i = first; i < end; ++i) {
            const int name = names.at(i);
            const int bit = bits.at(name);
            if (bit >= 0) {
                if (seen & (quint64(1) << bit))
                    return false;
                seen |= quint64(1) << bit;
            } else if (std::find(names.begin() + first, names.begin() + i, name) != names.begin() + i) {
                return false;
            }
            QString read;
            if (!ReportText::readValue(values.at(i), &read))
                return false;
            const QStringView value = read.isNull() ? values.at(i) : QStringView(read);
            const int column = bit - 1;
            if (bit == 0)
                rows->visuals[row] = value.toInt();
            if (bit <= 0 || column >= rows->columns)
                continue; // not a cell shown
            const qsizetype cell = qsizetype(row) * rows->columns + column;
            const QString broken = lineBreaks(value);
            if (!broken.isNull())
                changed.append({cell, broken});
            else if (!read.isNull())
                changed.append({cell, read});
            else
                rows->cells[cell] = i;
        }
    }
    rows->values = doc.takeValues();
    for (const auto& [cell, value] : std::as_const(changed))
        rows->cells[cell] = rows->values.add(value);
    return true;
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
    m_model = new ReportModel(this);
    m_model->setPalette(list->palette());
    list->setModel(m_model);
    list->setItemDelegate(new ZqListItemDelegate(list));
    m_viewer = new ZqRichText(this, nullptr, false);
    // A report printed from the viewer keeps its rows until the viewer is closed too.
    connect(m_viewer, &QDialog::finished, this, [this] {
        if (!isVisible())
            m_model->release();
    });
    connect(m_viewer, &ZqRichText::nextPage, this, &Reporter::tableViewAction);
    connect(m_viewer, &ZqRichText::prevPage, this, &Reporter::tableViewAction);
    connect(m_viewer, &ZqRichText::printAllPages, this, &Reporter::tableViewAction);
}

Reporter::~Reporter() = default;

bool Reporter::writeDump(const QString& text)
{
    if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON")) {
        if (!writeDebugDump(QStringLiteral("report.xml"), text.toUtf8())) {
            qDebug() << "document parsing failed...";
            return false;
        }
    }
    return true;
}

void Reporter::parseXml(QString& text)
{
    m_viewer->readSettings();
    if (writeDump(text))
        readDocument(text);
}

void Reporter::parseReport(ReportText& doc)
{
    m_viewer->readSettings();
    if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON") && !writeDump(doc.text()))
        return;

    // The rows go to the list as the command wrote them; only a document whose text a reader would
    // get differently is written out and read.
    QXmlStreamAttributes head;
    const auto [first, end] = doc.range(-1);
    for (int i = first; i < end; ++i) {
        const QString& name = doc.names().at(doc.attributeNames().at(i));
        QString value;
        if (!ReportText::readValue(doc.values().at(i), &value) || head.hasAttribute(name))
            return readDocument(doc.text());
        head.append(name, value.isNull() ? doc.values().at(i).toString() : value);
    }
    m_model->release();
    m_columns = 0;
    QStringList titles;
    QVector<Qt::Alignment> alignments;
    bool sorting = true;
    ReportModel::Rows rows;
    if (!readHead(head, &titles, &alignments, &sorting))
        return readDocument(doc.text());
    rows.columns = m_columns;
    if (!takeRows(doc, &rows))
        return readDocument(doc.text());
    showRows(titles, alignments, std::move(rows), sorting);
}

bool Reporter::readHead(const QXmlStreamAttributes& head, QStringList* titles, QVector<Qt::Alignment>* alignments,
                        bool* sorting)
{
    *sorting = head.value(QLatin1String("sorting")) != QLatin1String("false");
    pushButton2->setEnabled(head.value(QLatin1String("chart")) == QLatin1String("enabled"));
    pushButton4->setEnabled(head.value(QLatin1String("export")) == QLatin1String("enabled"));
    if (head.value(QLatin1String("type")).toString().toLower() != QLatin1String("report"))
        return false;
    textLabel1->setText(head.value(QLatin1String("title")).toString());
    m_columns = qMax(0, head.value(QLatin1String("columns")).toInt());
    for (int i = 0; i < m_columns; ++i) {
        const QString col = QStringLiteral("col%1").arg(i);
        *titles << head.value(col).toString();
        const QStringView align = head.value(col + QStringLiteral("align"));
        *alignments << (align == QLatin1String("right")    ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                        : align == QLatin1String("center") ? Qt::Alignment(Qt::AlignCenter)
                                                           : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return true;
}

void Reporter::readDocument(const QString& text)
{
    m_model->release();
    m_columns = 0;

    // The document is read as a stream: its rows go straight into the model, with no tree of the
    // whole document beside them.
    QXmlStreamReader reader(text);
    bool rootSeen = false, headSeen = false, isReport = false, sorting = true;
    QStringList titles;
    QVector<Qt::Alignment> alignments;
    ReportModel::Rows rows;
    QList<QXmlStreamAttributes> early; // items before the head, read once the columns are known
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (!rootSeen) {
            rootSeen = true;
            if (name != QLatin1String("ondrema"))
                break;
            continue;
        }
        if (name == QLatin1String("item")) {
            if (!headSeen)
                early << reader.attributes();
            else if (isReport)
                readRow(reader.attributes(), rows);
            continue;
        }
        if (name != QLatin1String("head") || headSeen)
            continue;
        headSeen = true;
        isReport = readHead(reader.attributes(), &titles, &alignments, &sorting);
        if (!isReport)
            continue;
        rows.columns = m_columns;
        for (const QXmlStreamAttributes& item : std::as_const(early))
            readRow(item, rows);
        early.clear();
    }
    // A document that does not parse whole (a character XML does not allow, say) would show only the
    // rows before the fault as if they were the report: nothing is shown, and the user is told.
    if (reader.hasError()) {
        qDebug() << "Report document does not parse:" << reader.errorString() << "line" << reader.lineNumber()
                 << "column" << reader.columnNumber();
        m_columns = 0;
        pushButton2->setEnabled(false);
        pushButton4->setEnabled(false);
        Prompt::warning(this, tr("Kelvarin"),
                        tr("This report could not be read (line %1, column %2: %3).\nNo rows are shown.")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString()));
        return;
    }
    if (!rootSeen || !headSeen || !isReport) {
        if (!rootSeen)
            qDebug() << "Not a valid ondrema document";
        else
            qDebug() << "Not a valid report document: its type is not \"report\"";
        m_columns = 0;
        return;
    }
    showRows(titles, alignments, std::move(rows), sorting);
}

void Reporter::showRows(const QStringList& titles, const QVector<Qt::Alignment>& alignments,
                        ReportModel::Rows rows, bool sorting)
{
    list->setSortingEnabled(false);
    m_model->reset(titles, alignments, std::move(rows));
    if (sorting) {
        // Sorted once, by the first column: enabling sorting sorts by the indicator.
        list->header()->setSortIndicator(0, Qt::AscendingOrder);
        list->setSortingEnabled(true);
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
        page += QStringLiteral("<th><b>") + pageCell(m_model->title(i)) + QStringLiteral("</b></th>");
    page += QStringLiteral("</tr>");

    const int first = m_page * lines;
    const int end = qMin(m_model->rowCount(), first + lines);
    for (int k = first; k < end; ++k) {
        const int visual = m_model->visual(k);
        switch (visual & 15) {
        case 1: page += QStringLiteral("<tr BGCOLOR=\"#CCCCCC\">"); break;
        case 2: page += QStringLiteral("<tr BGCOLOR=\"#FFCCCC\">"); break;
        case 3: page += QStringLiteral("<tr BGCOLOR=\"#C0FFCC\">"); break;
        default: page += QStringLiteral("<tr>"); break;
        }
        const QString size = (visual & 240) ? QStringLiteral("+2") : QStringLiteral("-1");
        for (int i = 0; i < m_columns; ++i) {
            page += i == 0 ? QStringLiteral("<td><font size=") : QStringLiteral("<td align=center><font size=");
            page += size + QLatin1Char('>') + pageCell(m_model->cell(k, i)) + QStringLiteral("</font></td>");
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
    const int rows = m_model->rowCount();
    m_lastPage = rows > 0 ? (rows - 1) / linesPerPage() : 0;
    showPage();
    done(1);
}

void Reporter::closePage()
{
    done(0);
    m_model->release();
}

void Reporter::reject()
{
    ReporterGui::reject();
    if (!m_viewer->isVisible())
        m_model->release();
}

int Reporter::rowCount() const
{
    return m_model->rowCount();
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
    const int columns = m_model->columnCount();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        for (int i = 0; i < columns; ++i) {
            if (i)
                out += ',';
            QString cell = m_model->cell(r, i);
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
    if (!list->currentIndex().isValid()) {
        Prompt::warning(this, QStringLiteral("Graph Results"), QStringLiteral("You must higlight entries to chart"));
        return;
    }
    Plot plot(nullptr, nullptr, false, {});
    plot.setTitle(QStringLiteral("<b>Kelvarin<br>") + textLabel1->text().toHtmlEscaped() + QStringLiteral("</b>"));
    plot.setType(m_columns == 2 ? QStringLiteral("bar") : QStringLiteral("line"));
    const QStringList start = (m_columns > 1 ? m_model->title(1) : QString()).split(QLatin1Char('-'));
    plot.setStartDate(QDate(start.value(0).toInt(), start.value(1).toInt(), 1));

    QStringList legends;
    QVector<double> values;
    // Each value read as the list sorts it: in the held number locale or in the fixed form.
    const QLocale held = utils ? utils->locale : QLocale();
    const QItemSelectionModel* selection = list->selectionModel();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (!selection->isRowSelected(r, QModelIndex()))
            continue;
        legends << m_model->cell(r, 0);
        for (int j = 0; j < 6; ++j) {
            const int column = j + 1;
            double value = 0;
            if (column >= m_columns || !ReportModel::readNumber(m_model->cell(r, column), held, &value))
                value = 0;
            values << value;
        }
    }
    plot.setLegends(legends);
    plot.setValues(values);
    Prompt::exec(&plot);
}
