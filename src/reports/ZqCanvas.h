#pragma once

#include <QFrame>
#include <QPixmap>

// A drawing frame that keeps its picture off screen: a full repaint asks the owner to draw the
// picture (the redraw signal, with a painter on it); a partial one only copies the kept picture.
class ZqCanvas : public QFrame
{
    Q_OBJECT

public:
    explicit ZqCanvas(QWidget* parent = nullptr, const char* name = nullptr);

    const QPixmap& picture() const { return m_pixmap; }

Q_SIGNALS:
    void redraw(QPainter* painter);
    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void drawContents(QPainter* painter);

private:
    QPixmap m_pixmap;
};
