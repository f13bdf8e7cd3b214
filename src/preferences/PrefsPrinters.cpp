// The "Setup .." buttons of the five printer kinds: the print dialog on the stored choice, and the
// accepted choice stored at once.
#include "preferences/Prefs.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

void Prefs::printerSetup(const char* group, const QString& action, const QString& info)
{
    const QString g = QLatin1String(group);
    QLineEdit* nameField = nullptr;
    for (const Printer& p : printers()) {
        if (g == QLatin1String(p.group))
            nameField = p.name;
    }
    // The stored numbers keep their classic meaning: 0 portrait, 1 landscape; page sizes in the
    // document engine's order; 0 grey scale, 1 colour. A copy count below one prints one.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPrinterName(Settings::text(g + QStringLiteral("/PrinterName"), QString()));
    printer.setPageOrientation(Settings::number(g + QStringLiteral("/Orientation"), 0) == 1 ? QPageLayout::Landscape
                                                                                            : QPageLayout::Portrait);
    printer.setPageSize(QPageSize(DocPrint::pageSizeFromSetting(Settings::number(g + QStringLiteral("/PageSize"), 0))));
    printer.setColorMode(Settings::number(g + QStringLiteral("/ColorMode"), 0) == 1 ? QPrinter::Color
                                                                                    : QPrinter::GrayScale);
    printer.setCopyCount(qMax(1, Settings::number(g + QStringLiteral("/NumCopies"), 0)));

    QPrintDialog dialog(&printer, nullptr);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;

    Settings::write(g + QStringLiteral("/PrinterName"), printer.printerName());
    Settings::write(g + QStringLiteral("/Orientation"),
                    printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    Settings::write(g + QStringLiteral("/PageSize"), DocPrint::settingFromPageSize(printer.pageLayout().pageSize().id()));
    Settings::write(g + QStringLiteral("/ColorMode"), printer.colorMode() == QPrinter::Color ? 1 : 0);
    Settings::write(g + QStringLiteral("/NumCopies"), qMax(1, printer.copyCount()));
    nameField->setText(printer.printerName());
    utils->logAction(action, info.isNull() ? printer.printerName() : info, QString(), '0');
}

void Prefs::receiptPrinterSetup()
{
    printerSetup("/ReceiptPrinter", QStringLiteral("Config"), QStringLiteral("Receipt printer config"));
}

void Prefs::mailPrinterSetup()
{
    printerSetup("/MailPrinter", QStringLiteral("Config Mail Printer"), QString());
}

void Prefs::invoicePrinterSetup()
{
    printerSetup("/InvoicePrinter", QStringLiteral("Config Invoice Printer"), QString());
}

void Prefs::labelPrinterSetup()
{
    printerSetup("/LabelPrinter", QStringLiteral("Config Label Printer"), QString());
}

void Prefs::kitchenPrinterSetup()
{
    printerSetup("/KitchenPrinter", QStringLiteral("Config KitchenPrinter"), QString());
}
