// The printing routes of the document engine: the page route (the rendered HTML laid out on a QPrinter
// page by page, with footers), the raw route (the slip bytes handed to the spooler command `lpr`) and
// the drawer kick through the receipt printer, which goes the raw way too. A printer whose settings
// name an output folder writes each document into a new file there instead.
//
// A route ends the document through finishAccepted() only when the document really went out. Every
// failure (a spool file that cannot be written, a spooler that cannot be started, fails or hangs, a
// printer that cannot be opened) shows an error box and leaves the document not printed: the preview
// stays open, and an automatic print falls back to the preview.
#include "documents/DocPrint.h"

#include "core/DocPath.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace {

// How long the spooler command may take before the print counts as failed. `lpr` hands the file to
// the local scheduler and ends; only a scheduler that does not answer makes it wait this long.
constexpr int kSpoolerTimeoutMs = 120 * 1000;

QWidget* boxParent(DocPrint& engine)
{
    return engine.isVisible() ? &engine : QApplication::activeWindow();
}

void errorBox(DocPrint& engine, const QString& text)
{
    Prompt::critical(boxParent(engine), DocPrint::tr("%1 Error").arg(engine.appName), text);
}

// The file a printer set up to print to a file names (in the print dialog) is refused, as in every file
// dialog, when it is one of the shop's database.
bool refusedFile(DocPrint& engine, const QString& fileName)
{
    return FileDialogs::refuseDatabaseFile(boxParent(engine), DocPrint::tr("%1 Error").arg(engine.appName), fileName);
}

void fileError(DocPrint& engine, const QString& fileName)
{
    errorBox(engine, DocPrint::tr("Error creating slip printer file %1").arg(fileName));
}

bool printsToFile(const QPrinter* printer)
{
    return !printer->outputFileName().isEmpty();
}

// The slip bytes in a file of their own for the spooler: a temporary file with an unpredictable name
// in a folder only this user can enter, both removed when the object goes (the spooler's "-r" may
// have removed the file already). The name keeps the user's name, blanks made "_", for the queue's
// job list.
class SpoolFile
{
public:
    bool write(const QByteArray& bytes)
    {
        QString base = utils ? utils->user : QString();
        base.replace(QRegularExpression(QStringLiteral("[\\s/]")), QStringLiteral("_"));
        if (base.isEmpty())
            base = QStringLiteral("spool");
        // A TMPDIR that names no folder gives an empty temporary path: fail rather than use "/".
        const QString tmp = QDir::tempPath();
        const QString folder =
            (tmp.isEmpty() ? qEnvironmentVariable("TMPDIR") : tmp) + QStringLiteral("/kelvarin-spool-XXXXXX");
        m_name = folder + QLatin1Char('/') + base + QStringLiteral("-XXXXXX.esp");
        if (tmp.isEmpty())
            return false;
        m_dir = std::make_unique<QTemporaryDir>(folder);
        if (!m_dir->isValid())
            return false;
        m_name = m_dir->path() + QLatin1Char('/') + base + QStringLiteral("-XXXXXX.esp");
        m_file = std::make_unique<QTemporaryFile>(m_name);
        if (!m_file->open())
            return false;
        m_name = m_file->fileName();
        const bool written = m_file->write(bytes) == bytes.size() && m_file->flush();
        m_file->close();
        return written;
    }

    // The file's name once written; before that the name it was to have.
    QString fileName() const { return m_name; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_name;
};

// Writes the slip bytes where a printer set to print to a file writes. False (after the error box)
// when the file cannot be written.
bool writeToPrinterFile(DocPrint& engine, const QString& fileName, const QByteArray& bytes)
{
    if (refusedFile(engine, fileName))
        return false;
    // A file made here holds the document: readable by the user only.
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(bytes) != bytes.size() || !out.flush()) {
        fileError(engine, fileName);
        return false;
    }
    return true;
}

// Runs `lpr` with `arguments` (no shell, no standard input or output) and waits for its end. True only
// when it ran and exited with 0; otherwise the error box carries the spooler's own message.
bool runSpooler(DocPrint& engine, const QStringList& arguments)
{
    QProcess lpr;
    lpr.setProgram(QStringLiteral("lpr"));
    lpr.setArguments(arguments);
    lpr.setStandardInputFile(QProcess::nullDevice());
    lpr.setStandardOutputFile(QProcess::nullDevice());
    lpr.start();
    if (!lpr.waitForStarted(kSpoolerTimeoutMs)) {
        errorBox(engine, DocPrint::tr("The print spooler could not be started: %1").arg(lpr.errorString()));
        return false;
    }
    if (!lpr.waitForFinished(kSpoolerTimeoutMs)) {
        lpr.kill();
        lpr.waitForFinished(5000);
        errorBox(engine, DocPrint::tr("The print spooler did not finish within %1 seconds; nothing was printed.")
                             .arg(kSpoolerTimeoutMs / 1000));
        return false;
    }
    if (lpr.exitStatus() != QProcess::NormalExit || lpr.exitCode() != 0) {
        QString message = QString::fromLocal8Bit(lpr.readAllStandardError()).trimmed();
        if (message.isEmpty())
            message = lpr.exitStatus() == QProcess::NormalExit
                          ? DocPrint::tr("lpr ended with exit status %1").arg(lpr.exitCode())
                          : DocPrint::tr("lpr crashed");
        errorBox(engine, DocPrint::tr("Printing failed:\n%1").arg(message));
        return false;
    }
    return true;
}

struct PageSource {
    QString html;
    QFont font;
    QPalette palette;
};

// Lays `source` out on `printer`: each page shows the next band of the text inside the margins; a
// document of more than one page gets "Page n" at the bottom left of each page and "Continued on
// page n+1" at the bottom right of every page but the last. All lengths are the printer's device
// pixels.
bool printPages(DocPrint& engine, QPrinter* printer, const PageSource& source, double margin)
{
    // With neither a printer nor a file there is nothing to paint on; asking the printer anyway
    // would leave it marked busy for the next document.
    if ((printsToFile(printer) ? printer->outputFileName() : printer->printerName()).isEmpty()) {
        errorBox(engine, DocPrint::tr("No printer is set up for %1; it was not printed.").arg(engine.docName));
        return false;
    }
    if (printsToFile(printer) && refusedFile(engine, printer->outputFileName()))
        return false;
    printer->setDocName(engine.docName);
    printer->setFullPage(true);

    const int m = int(printer->logicalDpiY() * margin);
    const int width = printer->width();
    const int height = printer->height();
    const int bodyWidth = width - 2 * m;
    const int bodyHeight = (height - 2 * m) - m / 2;
    if (bodyWidth <= 0 || bodyHeight <= 0) {
        errorBox(engine, DocPrint::tr("The page margin of %1 inches leaves no room to print on.").arg(margin));
        return false;
    }

    QPalette colours = source.palette;
    colours.setColor(QPalette::Text,
                     QColor(Settings::text(QStringLiteral("/Global/TextColor"), QStringLiteral("#000000"))));

    QTextDocument doc;
    engine.addPictures(&doc);
    doc.documentLayout()->setPaintDevice(printer);
    doc.setDefaultFont(source.font);
    doc.setDefaultStyleSheet(QStringLiteral("a { color: #000000; text-decoration: none; }"));
    doc.setDocumentMargin(0);
    doc.setPageSize(QSizeF(bodyWidth, bodyHeight));
    doc.setHtml(source.html);
    // Whole lines move to the next band, so the last band may be short: count the pages the layout
    // made rather than dividing the height, or a short last band would be dropped.
    const int pages = qMax(1, doc.pageCount());

    const QString target = printsToFile(printer) ? printer->outputFileName() : printer->printerName();
    QPainter painter;
    if (!painter.begin(printer)) {
        errorBox(
            engine,
            target.isEmpty()
                ? DocPrint::tr("No printer is set up for %1; it was not printed.").arg(engine.docName)
                : DocPrint::tr("The printer %1 could not be opened; %2 was not printed.").arg(target, engine.docName));
        return false;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = m + bodyHeight + 5 + metrics.ascent();
    for (int page = 1;; ++page) {
        painter.save();
        const QRectF band(0, qreal(page - 1) * bodyHeight, bodyWidth, bodyHeight);
        painter.translate(m, m - band.top());
        painter.setClipRect(band);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = colours;
        context.clip = band;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        if (pages == 1)
            break;
        painter.drawText(m, baseline, DocPrint::tr("Page %1").arg(page));
        if (page >= pages)
            break;
        const QString next = DocPrint::tr("Continued on page %1").arg(page + 1);
        painter.drawText(width - m - metrics.horizontalAdvance(next), baseline, next);
        if (!printer->newPage())
            break;
    }
    if (!painter.end() || printer->printerState() == QPrinter::Error) {
        errorBox(engine,
                 DocPrint::tr("The printer %1 reported an error; %2 was not printed.").arg(target, engine.docName));
        return false;
    }
    return true;
}

// The settings group of one of the engine's printers.
QString printerGroup(const DocPrint& engine, const QPrinter* printer)
{
    if (printer == engine.receiptPrinter)
        return QStringLiteral("/ReceiptPrinter");
    if (printer == engine.mailPrinter)
        return QStringLiteral("/MailPrinter");
    if (printer == engine.labelPrinter)
        return QStringLiteral("/LabelPrinter");
    if (printer == engine.kitchenPrinter)
        return QStringLiteral("/KitchenPrinter");
    return QStringLiteral("/InvoicePrinter");
}

// Prints the document into a new file in `folder` instead of on a printer: the slip bytes as they
// would go to the printer (".txt"), a page as PDF (".pdf"). The file is named after the document and
// never replaces an earlier one. Folder and files hold business data: a folder made here and every
// file are readable by the user only. False (after the error box) when nothing was written.
bool printIntoFolder(DocPrint& engine, const QString& folder, bool slipMode, const PageSource& page, double margin)
{
    QFile out;
    if (!openNewPrivateFile(folder, engine.docName, slipMode ? QStringLiteral(".txt") : QStringLiteral(".pdf"), &out)) {
        fileError(engine, out.fileName());
        return false;
    }

    bool written = false;
    if (slipMode) {
        written = out.write(engine.slipBytes) == engine.slipBytes.size() && out.flush();
        out.close();
        if (!written)
            fileError(engine, out.fileName());
    } else {
        // The printer writes the PDF into the file made above, which keeps its mode.
        out.close();
        QPrinter* printer = engine.currentPrinter;
        const QString before = printer->outputFileName();
        const QPrinter::OutputFormat format = printer->outputFormat();
        printer->setOutputFileName(out.fileName());
        written = printPages(engine, printer, page, margin);
        printer->setOutputFileName(before);
        printer->setOutputFormat(format);
    }
    if (!written)
        out.remove();
    return written;
}

} // namespace

void DocPrint::printPage()
{
    QByteArray working = printerName;
    const bool slipMode = slip || slip40;
    const PageSource page{previewText(), view->font(), view->palette()};

    const QString folder =
        Settings::text(printerGroup(*this, currentPrinter) + QStringLiteral("/OutputFolder"), QString());
    if (!folder.isEmpty()) {
        if (printIntoFolder(*this, folder, slipMode, page, margin))
            finishAccepted();
        return;
    }

    // A mode picked in the box: the user may pick the printer too. Printing goes on whatever the
    // set-up dialog was answered with.
    if (comboBox1->currentIndex() != 0) {
        QPrintDialog setup(currentPrinter, nullptr);
        setup.setObjectName(QStringLiteral("PrinterSetup"));
        Prompt::exec(&setup);
        working = currentPrinter->printerName().toLocal8Bit();
        if (printsToFile(currentPrinter)) {
            const bool done = slipMode ? writeToPrinterFile(*this, currentPrinter->outputFileName(), slipBytes)
                                       : printPages(*this, currentPrinter, page, margin);
            if (done)
                finishAccepted();
            return;
        }
    }

    // Raw bytes go only to the configured printer: on any other the slip prints as a page.
    if (!slipMode || working != printerName) {
        if (printPages(*this, currentPrinter, page, margin))
            finishAccepted();
        return;
    }

    // The raw route. A printer still set to print to a file (an earlier set-up of this printer
    // object) gets the bytes in that file.
    if (printsToFile(currentPrinter)) {
        if (writeToPrinterFile(*this, currentPrinter->outputFileName(), slipBytes))
            finishAccepted();
        return;
    }
    const int copies = qMax(1, currentPrinter->copyCount());
    SpoolFile spool;
    if (!spool.write(slipBytes)) {
        fileError(*this, spool.fileName());
        return;
    }
    const QStringList arguments = {QStringLiteral("-P"), QString::fromLocal8Bit(printerName),
                                   QStringLiteral("-o"), QStringLiteral("raw"),
                                   QStringLiteral("-#"), QString::number(copies),
                                   QStringLiteral("-r"), spool.fileName()};
    if (runSpooler(*this, arguments))
        finishAccepted();
}

void DocPrint::openDrawer()
{
    const QString mode = Settings::text(QStringLiteral("/ReceiptPrinter/Mode"), QString());
    QString key;
    if (mode == QLatin1String("slip40"))
        key = QStringLiteral("/Slip40Codes/KICK");
    else if (mode == QLatin1String("slip"))
        key = QStringLiteral("/SlipCodes/KICK");
    else
        return;

    // The configured name, as updatePrinters() keeps it: a queue this machine does not list still
    // reaches the spooler.
    printerName = Settings::text(QStringLiteral("/ReceiptPrinter/PrinterName"), QString()).toLocal8Bit();

    // Decimal byte values separated by commas: at most 31 fields, up to the first empty one; a field
    // that is no number counts as 0, and a 0 byte ends the code.
    QByteArray kick;
    const QStringList fields = Settings::text(key, QStringLiteral("27,112,48,55,121")).split(QLatin1Char(','));
    for (int i = 0; i < fields.size() && i < 31; ++i) {
        if (fields.at(i).isEmpty())
            break;
        bool ok = false;
        const int value = fields.at(i).toInt(&ok);
        const char byte = char((ok ? value : 0) & 0xff);
        if (byte == 0)
            break;
        kick.append(byte);
    }
    slipBytes = kick;
    slipText = QString::fromLatin1(kick);

    SpoolFile spool;
    if (!spool.write(slipBytes)) {
        fileError(*this, spool.fileName());
        return;
    }
    if (!runSpooler(*this, {QStringLiteral("-P"), QString::fromLocal8Bit(printerName), QStringLiteral("-o"),
                            QStringLiteral("raw"), spool.fileName()}))
        return;
    // Only hides the engine; a preview on screen is left to its own buttons, or it would end as printed.
    if (!isVisible())
        done(1);
}
