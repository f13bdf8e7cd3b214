// The document engine object: construction, the five printers, the preview's pictures and text,
// exec() and the dialog's buttons and mode box. Parsing is in DocPrintParse.cpp, the page renderer in
// DocPrintPage.cpp, the slip renderer in DocPrintSlip.cpp.
#include "documents/DocPrint.h"

#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

DocPrint::DocPrint(const QString& name, QWidget* parent, const char* objectName)
    : DocPrintGui(parent, objectName)
    , appName(name)
{
    setWindowTitle(appName);

    // An empty path means no logo at all; a path that does not load still registers an empty picture.
    const QString logoPath =
        Settings::text(QStringLiteral("/Global/PrintLogo"),
                       Settings::text(QStringLiteral("/Global/InstallDir"), QStringLiteral("/opt/ondrema")) +
                           QStringLiteral("/powerlogo.png"));
    if (!logoPath.isEmpty()) {
        printLogo = FileDialogs::readPicture(logoPath);
        m_logoRegistered = true;
    }

    // Whatever sets the viewer's text other than setPreviewText() makes previewText() read the viewer.
    connect(view, &QTextBrowser::textChanged, this, [this] {
        if (!m_settingPreview)
            m_previewCurrent = false;
    });
    addPictures(view->document());

    receiptPrinter = new QPrinter(QPrinter::HighResolution);
    invoicePrinter = new QPrinter(QPrinter::HighResolution);
    mailPrinter = new QPrinter(QPrinter::HighResolution);
    labelPrinter = new QPrinter(QPrinter::HighResolution);
    kitchenPrinter = new QPrinter(QPrinter::HighResolution);
    updatePrinters();
}

DocPrint::~DocPrint()
{
    delete receiptPrinter;
    delete invoicePrinter;
    delete mailPrinter;
    delete labelPrinter;
    delete kitchenPrinter;
}

void DocPrint::applyPrinterSettings(QPrinter* printer, const QString& g)
{
    printer->setPrinterName(Settings::text(g + QStringLiteral("/PrinterName"), QString()));
    // The stored numbers are those the printer settings have always held: 0 portrait, 1 landscape;
    // page sizes in the classic printer order (0 A4, 1 B5, 2 Letter, ...); 0 grey scale, 1 colour.
    printer->setPageOrientation(Settings::number(g + QStringLiteral("/Orientation"), 0) == 1 ? QPageLayout::Landscape
                                                                                          : QPageLayout::Portrait);
    const QPageSize size(pageSizeFromSetting(Settings::number(g + QStringLiteral("/PageSize"), 0)));
    if (size.isValid())
        printer->setPageSize(size);
    printer->setColorMode(Settings::number(g + QStringLiteral("/ColorMode"), 0) == 1 ? QPrinter::Color
                                                                                    : QPrinter::GrayScale);
    // No copies configured still prints one.
    printer->setCopyCount(qMax(1, Settings::number(g + QStringLiteral("/NumCopies"), 0)));
}

void DocPrint::storePrinterSettings(const QPrinter& printer, const QString& g)
{
    Settings::write(g + QStringLiteral("/PrinterName"), printer.printerName());
    Settings::write(g + QStringLiteral("/Orientation"), printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    Settings::write(g + QStringLiteral("/PageSize"), settingFromPageSize(printer.pageLayout().pageSize().id()));
    Settings::write(g + QStringLiteral("/ColorMode"), printer.colorMode() == QPrinter::Color ? 1 : 0);
    Settings::write(g + QStringLiteral("/NumCopies"), qMax(1, printer.copyCount()));
}

void DocPrint::updatePrinters()
{
    const struct {
        QPrinter* printer;
        const char* group;
    } printers[] = {
        {receiptPrinter, "/ReceiptPrinter"}, {invoicePrinter, "/InvoicePrinter"}, {mailPrinter, "/MailPrinter"},
        {labelPrinter, "/LabelPrinter"},     {kitchenPrinter, "/KitchenPrinter"},
    };
    for (const auto& p : printers)
        applyPrinterSettings(p.printer, QLatin1String(p.group));
    currentPrinter = receiptPrinter;
    margin = Settings::amount(QStringLiteral("/InvoicePrinter/Margin"), 0.6);
    // From the settings, not the printer object: a printer that is not installed here keeps no name.
    printerName = Settings::text(QStringLiteral("/InvoicePrinter/PrinterName"), QString()).toLocal8Bit();
}

// The classic printer page-size numbering that the "PageSize" settings hold (Qt 6 numbers its page
// sizes differently: there 0 is Letter).
static const QPageSize::PageSizeId kStoredPageSizes[] = {
    QPageSize::A4,     QPageSize::B5,     QPageSize::Letter,  QPageSize::Legal,   QPageSize::Executive,
    QPageSize::A0,     QPageSize::A1,     QPageSize::A2,      QPageSize::A3,      QPageSize::A5,
    QPageSize::A6,     QPageSize::A7,     QPageSize::A8,      QPageSize::A9,      QPageSize::B0,
    QPageSize::B1,     QPageSize::B10,    QPageSize::B2,      QPageSize::B3,      QPageSize::B4,
    QPageSize::B6,     QPageSize::B7,     QPageSize::B8,      QPageSize::B9,      QPageSize::C5E,
    QPageSize::Comm10E, QPageSize::DLE,   QPageSize::Folio,   QPageSize::Ledger,  QPageSize::Tabloid,
};

QPageSize::PageSizeId DocPrint::pageSizeFromSetting(int stored)
{
    const int count = int(sizeof(kStoredPageSizes) / sizeof(kStoredPageSizes[0]));
    return stored >= 0 && stored < count ? kStoredPageSizes[stored] : QPageSize::A4;
}

int DocPrint::settingFromPageSize(QPageSize::PageSizeId id)
{
    const int count = int(sizeof(kStoredPageSizes) / sizeof(kStoredPageSizes[0]));
    for (int i = 0; i < count; ++i) {
        if (kStoredPageSizes[i] == id)
            return i;
    }
    return 0;
}

void DocPrint::setZoom(int pointSize)
{
    if (pointSize <= 0)
        return;
    QFont f = view->font();
    f.setPointSize(pointSize);
    view->setFont(f);
}

QString DocPrint::previewText() const
{
    return m_previewCurrent ? m_previewText : view->toHtml();
}

void DocPrint::setPreviewText(const QString& richText)
{
    addPictures(view->document());
    m_settingPreview = true;
    view->setHtml(richText);
    m_settingPreview = false;
    m_previewText = richText;
    m_previewCurrent = true;
}

void DocPrint::addPictures(QTextDocument* doc) const
{
    if (!doc)
        return;
    if (m_logoRegistered)
        doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("PrintLogo")), printLogo.toImage());
    if (!qrPicture.isNull())
        doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("SnapScanQR")), qrPicture);
}

int DocPrint::exec(bool preview)
{
    pushButton1->setEnabled(!preview);
    pushButton2->setEnabled(!preview);
    pushButton3->setEnabled(!preview);
    if (utils) {
        pushButton1->setPalette(utils->lightGreenPalette);
        pushButton4->setPalette(utils->redPalette);
    }

    // An automatic print or mail that went out has ended the document already. One that did not
    // (the route failed, or does not exist for this document) is shown like any other.
    if (!preview && m_finished &&
        (autoAction == QLatin1String("print") || (autoAction == QLatin1String("email") && !email.isEmpty())))
        return 1;

    return Prompt::exec(this);
}

void DocPrint::mode_activated(int index)
{
    switch (index) {
    case 1:
        slip = true;
        slip40 = false;
        break;
    case 2:
        slip = false;
        slip40 = true;
        break;
    case 3:
        slip = false;
        slip40 = false;
        break;
    default:
        slip = configSlip;
        slip40 = configSlip40;
        break;
    }
    // An invalid document keeps its message; there is nothing to render again.
    if (rootElement.tagName() != QLatin1String("ondrema"))
        return;
    if (slip || slip40)
        processSlip(templateName, rootElement);
    else
        processDocument(templateName, rootElement);
}

// printPage() and openDrawer(), the printing routes, are in DocPrintRoutes.cpp. A route ends the
// document through finishAccepted() only once the document went out; parseXml's automatic print and
// exec() rely on that.

void DocPrint::processPage()
{
    finishAccepted();
}

void DocPrint::closePage()
{
    m_result = 0;
    done(0);
}

void DocPrint::finishAccepted()
{
    m_result = closeAsDeclined ? 0 : 1;
    m_finished = true;
    done(m_result);
}
