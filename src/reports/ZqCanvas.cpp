/*
 * Keeps the canvas picture in an off-screen pixmap of the widget's size, which the owner paints
 * through the redraw signal, and each paint copies only the exposed rectangle from it to the
 * screen. Presses and moves are passed on as signals, and a release goes out through mouseMove as
 * a new release event with no buttons or modifiers.
 */
#include "reports/ZqCanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

ZqCanvas::ZqCanvas(QWidget* parent, const char* name)
    : QFrame(parent)
{
    setObjectName(QLatin1String(name ? name : "ZqCanvas"));
    setFrameStyle(QFrame::NoFrame);
    setLineWidth(0);
}

void ZqCanvas::mousePressEvent(QMouseEvent* event)
{
    emit mousePress(event);
}

void ZqCanvas::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMove(event);
}

void ZqCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->scenePosition(),
                        event->globalPosition(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    emit mouseMove(&release);
}

void ZqCanvas::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    // The owner is asked to redraw only when the pixmap no longer matches the widget's size or the
    // whole widget is exposed; a partial update copies the kept picture as it is.
    if (m_pixmap.size() != size() || (area.width() >= width() && area.height() >= height())) {
        m_pixmap = QPixmap(size());
        m_pixmap.fill(palette().color(backgroundRole()));
        QPainter onPicture(&m_pixmap);
        drawContents(&onPicture);
        onPicture.end();
    }
    QPainter painter(this);
    painter.drawPixmap(area, m_pixmap, area);
    drawFrame(&painter);
}

void ZqCanvas::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_pixmap = QPixmap(size());
    m_pixmap.fill(palette().color(backgroundRole()));
}

void ZqCanvas::drawContents(QPainter* painter)
{
    emit redraw(painter);
}
