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
    // The group selects the printer's name field from printers(). applyPrinterSettings then loads
    // that group's stored choice into the printer before the dialog shows it.
    const QString g = QLatin1String(group);
    QLineEdit* nameField = nullptr;
    for (const Printer& p : printers()) {
        if (g == QLatin1String(p.group))
            nameField = p.name;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    DocPrint::applyPrinterSettings(&printer, g);

    QPrintDialog dialog(&printer, nullptr);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    // Cancelling leaves both the stored settings and the name field untouched.
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;

    // On acceptance the choice is stored at once, not when the preferences dialog is confirmed,
    // and the name field shows the chosen printer.
    DocPrint::storePrinterSettings(printer, g);
    nameField->setText(printer.printerName());
    // A null info falls back to the printer's name as the logged detail. Only the receipt printer
    // passes a fixed text.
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
