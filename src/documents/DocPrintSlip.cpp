#include "documents/DocPrint.h"
#include "documents/SlipRenderer.h"

#include "core/DocPath.h"
#include "core/Prompt.h"
#include "core/Settings.h"

#include <QApplication>
#include <QDebug>

// Renders the document below `root` for a roll printer: the slip templates of `name` (80 or 40
// columns after the slip-40 flag) merged into fixed-column text, its preview in the viewer, and the
// printer bytes in slipText and slipBytes.
void DocPrint::processSlip(QString name, QDomElement root)
{
    const bool snapScan = Settings::flag(QStringLiteral("/Global/SnapScan/Enabled"));
    const QString base = templateBase(name, slip40 ? QStringLiteral("Head.slip40") : QStringLiteral("Head.slip"));
    slipText.clear();
    if (snapScan)
        makeQr(root);

    bool headFound = false;
    const QString merged = SlipRenderer::mergeDocument(base, slip40, root, &headFound);
    if (!headFound)
        Prompt::critical(isVisible() ? this : QApplication::activeWindow(), appName + QStringLiteral(" Error"),
                         QStringLiteral("Instalation Error: %1").arg(SlipRenderer::headFile(base, slip40)));

    const QString shown = SlipRenderer::preview(merged, snapScan && hasQr);
    if (Settings::text(QStringLiteral("/Ulmar/Debug")) == QLatin1String("ON")) {
        if (!writeDebugDump(QStringLiteral("ondrema.html"), shown.toUtf8()))
            qDebug() << "Debug document printing failed...";
    }
    setPreviewText(shown);

    const SlipRenderer::Printed printed =
        SlipRenderer::toPrinter(merged, SlipRenderer::Codes::read(slip40), snapScan, hasQr ? &qr : nullptr);
    slipText = printed.text;
    slipBytes = printed.bytes;
}

int DocPrint::escapedCodeSize(const QString& text)
{
    return SlipRenderer::escapedCodeSize(text);
}
