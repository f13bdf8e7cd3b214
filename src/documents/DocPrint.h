#pragma once

#include <QObject>
#include <QSize>
#include <QString>

// The document engine: turns a print document into printed, previewed or mailed output. The business
// services own one and build it anew when the printer settings change.
class DocPrint : public QObject
{
    Q_OBJECT

public:
    explicit DocPrint(const QString& caption, QObject* parent = nullptr);
    ~DocPrint() override;

    QString caption() const { return m_caption; }

    // The preview window's size and font size.
    void resize(int width, int height);
    QSize previewSize() const { return m_previewSize; }
    void setZoom(int pointSize);
    int zoom() const { return m_zoom; }

private:
    QString m_caption;
    QSize m_previewSize;
    int m_zoom = 8;
};
