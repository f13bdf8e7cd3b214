#pragma once

#include "reports/ReportModel.h"
#include "reports/ReporterGui.h"

#include <QString>

class QXmlStreamAttributes;
class ReportText;
class ZqRichText;

// The report window: one for the main window, kept for its whole life; each report command hands
// it the report document it built (parseReport) and waits in exec() until the window is closed. The
// list can be printed as pages of a rich-text table, exported as CSV and charted.
class Reporter : public ReporterGui
{
    Q_OBJECT

public:
    explicit Reporter(QWidget* parent = nullptr, const char* name = nullptr);
    ~Reporter() override;

    // Loads a report document into the list and shows the window. A document that is not a report
    // leaves the list empty (or, when the debug dump cannot be written, unchanged) and the window
    // hidden.
    void parseXml(QString& text);
    // The same for a document a report command wrote, without writing it out as text: its values are
    // taken from `doc` (left empty), unless a value must be read from the text (then it is).
    void parseReport(ReportText& doc);

    // The page text of the current page index: a heading and the rows of that page as an HTML table.
    QString tableViewLoad();

    int columnCount() const { return m_columns; }
    int pageIndex() const { return m_page; }
    int lastPageIndex() const { return m_lastPage; }
    ZqRichText* viewer() const { return m_viewer; }
    // The rows held, in the list's order; none once the window (and its printed pages) are closed.
    int rowCount() const;

    // The CSV text of the list as displayed: every cell quoted (quotes doubled), a line per row.
    QByteArray csvText() const;

public Q_SLOTS:
    void chartPage() override;
    void printPage() override;
    void closePage() override;
    void exportPage() override;
    void tableViewAction(void* code);
    void reject() override;

private:
    // The document's text as the debug dump, when debugging is on; false when it cannot be written.
    bool writeDump(const QString& text);
    void readDocument(const QString& text);
    // Takes the head's flags, title and columns; false when the document is not a report.
    bool readHead(const QXmlStreamAttributes& head, QStringList* titles, QVector<Qt::Alignment>* alignments,
                  bool* sorting);
    void showRows(const QStringList& titles, const QVector<Qt::Alignment>& alignments,
                  ReportModel::Rows rows, bool sorting);
    int linesPerPage() const;
    void showPage();

    ReportModel* m_model = nullptr;
    ZqRichText* m_viewer = nullptr;
    int m_columns = 0;
    int m_page = 0;
    int m_lastPage = 0;
};
