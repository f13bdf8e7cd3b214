/*
 * Shows one HTML report page read-only in a dialog and prints it. The previous, next and print-all
 * buttons do no paging themselves: each emits a signal carrying its action code for the owner to
 * act on. When the invoice printer's output folder is set, printing goes into a new PDF there with
 * no dialog; otherwise the printer dialog chooses. A job of several pages is opened by
 * setNumPagesToPrint, fed page by page through printPage, and closed by endJob at its last page or
 * when the dialog is destroyed.
 */
#include "reports/ZqRichText.h"

#include "core/DocPath.h"
#include "core/Prompt.h"
#include "core/Settings.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Turns an action code into the pointer the signals carry; the receiver reads the number back from
// the pointer's value, which is the code and not an address.
void* code(quintptr value)
{
    return reinterpret_cast<void*>(value);
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Reports are pages: where the page printer's documents go into a folder instead of to a printer
// (the demo), a report goes there too, as a PDF of its own, readable by the user only, without the
// print dialog. No folder: the dialog chooses (kNoFolder).
enum FolderRoute { kNoFolder, kFolderFailed, kIntoFolder };

// An empty setting returns kNoFolder, and the caller then shows the dialog. Otherwise a new file
// is made in the folder and closed again at once, so that only its name is kept, and the printer
// is switched to PDF output at that path.
FolderRoute printIntoFolder(QPrinter* printer, QWidget* parent)
{
    const QString folder = Settings::text(QStringLiteral("/InvoicePrinter/OutputFolder"), QString());
    if (folder.isEmpty())
        return kNoFolder;
    QFile out;
    if (!openNewPrivateFile(folder, QStringLiteral("Kelvarin_Report"), QStringLiteral(".pdf"), &out)) {
        Prompt::warning(parent, QStringLiteral("Kelvarin"),
                        QApplication::translate("ZqRichText", "The report could not be written to %1")
                            .arg(out.fileName()));
        // The caller then abandons the print, and the warning shown here is all the user sees.
        return kFolderFailed;
    }
    out.close();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(out.fileName());
    return kIntoFolder;
}

} // namespace

ZqRichText::ZqRichText(QWidget* parent, const char* name, bool modal)
    : QDialog(parent)
{
    setObjectName(QLatin1String(name ? name : "ZqRichText"));
    setModal(modal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    m_view = new QTextEdit(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setReadOnly(true);
    layout->addWidget(m_view);

    m_print = button(this, "printButton");
    m_printAll = button(this, "printAllButton");
    m_close = button(this, "closeButton");
    m_prev = button(this, "prevButton");
    m_next = button(this, "nextButton");
    m_print->setText(tr("&Print"));
    m_printAll->setText(tr("Print All"));
    m_close->setText(tr("&Close"));
    m_prev->setText(tr("&Prev"));
    m_next->setText(tr("&Next"));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addStretch(1);
    buttons->addWidget(m_printAll);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    buttons->addWidget(m_prev);
    buttons->addStretch(1);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_close, &QPushButton::clicked, this, &ZqRichText::close);
    connect(m_print, &QPushButton::clicked, this, &ZqRichText::print);
    connect(m_printAll, &QPushButton::clicked, this, &ZqRichText::printAll);
    connect(m_prev, &QPushButton::clicked, this, &ZqRichText::prev);
    connect(m_next, &QPushButton::clicked, this, &ZqRichText::next);

    // Read last, because it sets the view's font and resizes the dialog, so the view must already
    // exist.
    readSettings();
}

ZqRichText::~ZqRichText()
{
    // Ends a job still open, so that a dialog closed mid-job still finishes its painter before the
    // printer is freed.
    endJob();
}

void ZqRichText::readSettings()
{
    QFont font(Settings::text(QStringLiteral("/Misc/RichTextFont"), QStringLiteral("Sans Serif")));
    const int size = Settings::number(QStringLiteral("/Misc/RichTextFontSize"), 22);
    int zoom = Settings::number(QStringLiteral("/Misc/RichTextZoom"), 2);
    if (zoom == 0)
        zoom = 1; // a zoom of 0 would divide by zero: it means no zoom
    // The point size is the size setting divided by the zoom, never below 1: the defaults give 22
    // / 2 = 11 points, and a size of 1 with zoom 2 gives 0, which is raised to 1.
    font.setPointSize(qMax(1, size / zoom));
    m_view->setFont(font);
    m_view->document()->setDefaultFont(font);
    resize(Settings::number(QStringLiteral("/Misc/RichTextWidth"), 652),
           Settings::number(QStringLiteral("/Misc/RichTextHeight"), 702));
}

void ZqRichText::setText(const QString& text)
{
    m_view->setHtml(text);
}

void ZqRichText::setNavState(bool previous, bool next)
{
    m_prev->setEnabled(previous);
    m_next->setEnabled(next);
}

void ZqRichText::fitDocument()
{
    const QSizeF size = m_view->document()->size();
    // Adds 60 in each direction to the laid-out size: a 600 by 400 document gives a 660 by 460
    // window.
    resize(int(size.width()) + 60, int(size.height()) + 60);
}

void ZqRichText::close()
{
    accept();
}

void ZqRichText::prev()
{
    emit prevPage(code(PreviousPage));
}

void ZqRichText::next()
{
    emit nextPage(code(NextPage));
}

void ZqRichText::printAll()
{
    emit printAllPages(code(PrintAll));
}

// Lays the page out as wide as the device and draws it one device page after the other, in the text
// colour of the settings: a report page longer than a printer page goes on over further printer
// pages (started on `printer`) instead of being cut off.
void ZqRichText::drawText(QPainter& painter, QPrinter& printer, const QString& html)
{
    QPaintDevice* device = painter.device();
    const QSizeF page(device->width(), device->height());
    QTextDocument doc;
    // Laying the text out against the paint device gives it that device's font metrics instead of
    // the screen's.
    doc.documentLayout()->setPaintDevice(device);
    doc.setDefaultFont(m_view->font());
    doc.setDefaultStyleSheet(QStringLiteral("a { color: black; text-decoration: none; }"));
    doc.setHtml(html);
    doc.setPageSize(page); // as wide as the device, and cut into pages as high (a text width alone is one page)

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text,
                             QColor(Settings::text(QStringLiteral("/Global/TextColor"), QStringLiteral("#000000"))));
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        // Page i is the band of the layout from i page heights down, one page high. Translating up
        // by its top and clipping to it draws just that band at the top of the printer page: with
        // a 1000-unit page, i = 1 shows y 1000 to 2000.
        const QRectF body(QPointF(0, i * page.height()), page);
        context.clip = body;
        painter.save();
        painter.translate(0, -body.top());
        painter.setClipRect(body);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

void ZqRichText::print()
{
    QPrinter printer(QPrinter::HighResolution);
    const FolderRoute route = printIntoFolder(&printer, this);
    if (route == kFolderFailed)
        return;
    QPrintDialog setup(&printer, this);
    setup.setObjectName(QStringLiteral("PrinterSetup"));
    // With a folder the dialog is built but never shown.
    if (route == kNoFolder && Prompt::exec(&setup) != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    if (painter.begin(&printer)) {
        drawText(painter, printer, m_view->toHtml());
        painter.end();
    }
    QApplication::restoreOverrideCursor();
}

void ZqRichText::setNumPagesToPrint(int pages)
{
    // A job already open is kept: further calls do nothing until endJob.
    if (m_printer)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCreator(QStringLiteral("Kelvarin Reporter"));
    printer->setFromTo(1, pages);
    const FolderRoute route = printIntoFolder(printer.get(), this);
    if (route == kFolderFailed)
        return;
    QPrintDialog setup(printer.get(), this);
    setup.setObjectName(QStringLiteral("PrinterSetup"));
    setup.setMinMax(1, pages);
    setup.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (route == kNoFolder && Prompt::exec(&setup) != QDialog::Accepted)
        return;
    // "All pages" reports no range (0): the job is then every page.
    m_firstPage = printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0 ? printer->fromPage() : 1;
    // The end works the same way: with 8 pages and a chosen range of 3 to 5 the job runs 3 to 5,
    // while all pages, or a to-page of 0, runs to 8.
    m_lastPage = printer->printRange() == QPrinter::PageRange && printer->toPage() > 0 ? printer->toPage() : pages;
    // The job counts as open only once its painter has started; on failure the local printer is
    // freed on return and m_printer stays empty.
    if (!m_painter.begin(printer.get()))
        return;
    m_printer = std::move(printer);
}

void ZqRichText::printPage(int pageNumber, const QString& text)
{
    // Pages outside the chosen range give no output, so the owner can call this for every page in
    // order: for a range of 3 to 5, pages 1 and 2 print nothing.
    if (!m_printer || pageNumber < m_firstPage || pageNumber > m_lastPage)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    drawText(m_painter, *m_printer, text);
    // The range's last page ends the job; any other page starts a new printer page for the next
    // call.
    if (pageNumber >= m_lastPage)
        endJob();
    else
        m_printer->newPage();
    QApplication::restoreOverrideCursor();
}

void ZqRichText::endJob()
{
    if (m_painter.isActive())
        m_painter.end();
    m_printer.reset();
}
