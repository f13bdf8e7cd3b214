// What the business-services object owns of the document engine: the engine itself, its preview size
// and the drawer kick through the slip printer. Kept here so that the core does not include the engine.
#include "core/Utility.h"

#include "core/Settings.h"
#include "documents/DocPrint.h"

Utility::~Utility()
{
    delete docPrint;
    deletePorts();
}

void Utility::newDocPrint()
{
    delete docPrint;
    docPrint = new DocPrint(QStringLiteral("Kelvarin"));
}

void Utility::sizeDocPrint()
{
    docPrint->resize(Settings::number(QStringLiteral("/Misc/PreviewWidth"), 525),
                     Settings::number(QStringLiteral("/Misc/PreviewHeight"), 790));
    docPrint->setZoom(Settings::number(QStringLiteral("/Misc/PreviewFontSize"), 8));
}

void Utility::kickPrinterDrawer()
{
    if (docPrint)
        docPrint->openDrawer();
}
