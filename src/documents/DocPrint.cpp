#include "documents/DocPrint.h"

DocPrint::DocPrint(const QString& caption, QObject* parent)
    : QObject(parent)
    , m_caption(caption)
    , m_previewSize(525, 790)
{
}

DocPrint::~DocPrint() = default;

void DocPrint::resize(int width, int height)
{
    m_previewSize = QSize(width, height);
}

void DocPrint::setZoom(int pointSize)
{
    m_zoom = pointSize;
}
