/*
 * Shows the chart dialog: a canvas over a rule, with Print and Close buttons below. Callers feed
 * values, legends, start date, title and type through the setters; only setValues rescales the
 * value axis. The canvas's redraw signal and print both paint through redraw: title across the
 * top, legend at the right, a grid of five month columns and ten value rows, then the series.
 * Values come in blocks of six, series k reading indices 6k to 6k+5, and any missing index counts
 * as zero.
 */
#include "reports/Plot.h"

#include "reports/BoldButton.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "reports/ZqCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextDocument>

#include <cmath>

namespace {

const char* const kColourNames[] = {"black", "red", "green", "blue", "magenta", "cyan"};

QString colourName(int k)
{
    // The colours cycle, so series 6 is black again.
    return QLatin1String(kColourNames[k % 6]);
}

// A rich text laid out in `font`, as wide as its contents or as `width` when given.
void layOut(QTextDocument& doc, const QString& html, const QFont& font, QPaintDevice* device, qreal width = -1)
{
    // The device is set first so that the text is measured for the screen or the printer actually
    // painted on.
    doc.documentLayout()->setPaintDevice(device);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    // With a width the text wraps and centres across it; without one, adjustSize shrinks the
    // document to its text, and redraw uses that width to place the legend and the labels.
    if (width > 0)
        doc.setTextWidth(width);
    else
        doc.adjustSize();
}

void drawDoc(QPainter* painter, QTextDocument& doc, const QPointF& at)
{
    // Save and restore keep the translation from shifting later drawing; only the default text
    // colour is forced to black, and the legend's own font colours still apply.
    painter->save();
    painter->translate(at);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}

} // namespace

Plot::Plot(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "Plot"));
    setModal(modal);

    PlotLayout = new QGridLayout(this);
    PlotLayout->setObjectName(QStringLiteral("PlotLayout"));
    PlotLayout->setContentsMargins(2, 2, 2, 2);
    PlotLayout->setSpacing(2);

    Canvas = new ZqCanvas(this, "Canvas");
    Canvas->setMaximumSize(32767, 32767);
    // Row 0 holds the canvas across all three columns, row 1 the rule, and row 2 the buttons with
    // a stretching spacer between them.
    PlotLayout->addWidget(Canvas, 0, 0, 1, 3);

    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::HLine);
    Frame3->setFrameShadow(QFrame::Raised);
    PlotLayout->addWidget(Frame3, 1, 0, 1, 3);

    PushButton1 = boldButton(this, "PushButton1");
    PushButton2 = boldButton(this, "PushButton2");
    PlotLayout->addWidget(PushButton1, 2, 0);
    PlotLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1);
    PlotLayout->addWidget(PushButton2, 2, 2);

    // Texts are set before resizing so that minimumSizeHint accounts for the button captions.
    languageChange();
    resize(QSize(603, 478).expandedTo(minimumSizeHint()));

    connect(PushButton1, &QPushButton::clicked, this, &Plot::print);
    connect(PushButton2, &QPushButton::clicked, this, &Plot::accept);
    connect(Canvas, &ZqCanvas::redraw, this, &Plot::redraw);
    init();
}

void Plot::languageChange()
{
    setWindowTitle(tr("Kelvarin Results"));
    PushButton1->setText(tr("Print"));
    PushButton2->setText(tr("Close"));
}

void Plot::init()
{
    m_values.clear();
    m_legends.clear();
    m_start = Platform::today();
    m_title = QStringLiteral("Kelvarin");
    // Without values the axis tops at 5 and the months start today.
    m_axisTop = 5;
    m_type = QStringLiteral("line");
}

double Plot::axisTop(const QVector<double>& values)
{
    double max = 1.0;
    for (double v : values)
        if (v > max)
            max = v;
    // The largest value is rounded up to 1, 2 or 5 times its power of ten, or to the next power.
    // For example, 340 gives exponent 2 and leading 3.4, so 5 and then 500. Starting max at 1
    // makes empty or all-small input give 1.
    const double exponent = std::floor(std::log10(max));
    const double leading = std::pow(10.0, std::log10(max) - exponent);
    const double multiplier = leading <= 1 ? 1 : leading <= 2 ? 2 : leading <= 5 ? 5 : 10;
    return multiplier * std::pow(10.0, exponent);
}

QColor Plot::seriesColour(int k)
{
    return QColor(colourName(k));
}

void Plot::setValues(const QVector<double>& values)
{
    m_values = values;
    m_axisTop = axisTop(values);
}

void Plot::setLegends(const QStringList& legends)
{
    m_legends = legends;
}

void Plot::setStartDate(const QDate& date)
{
    m_start = date;
}

void Plot::setTitle(const QString& title)
{
    m_title = title;
}

void Plot::setType(const QString& type)
{
    m_type = type;
}

void Plot::redraw(QPainter* painter)
{
    QPaintDevice* device = painter->device();
    painter->save();
    const QRect d(0, 0, device->width(), device->height());
    painter->fillRect(d, Qt::white);
    painter->setPen(Qt::black);

    QTextDocument title;
    layOut(title, QStringLiteral("<center>") + m_title + QStringLiteral("</center>"),
           QFont(QStringLiteral("Charter"), 18), device, d.width());
    drawDoc(painter, title, d.topLeft());
    const int titleHeight = int(title.size().height());

    const int series = m_legends.size();
    QString legendHtml;
    for (int k = 0; k < series; ++k)
        legendHtml += QStringLiteral("<nobr><font size=\"2\" color=\"%1\">%2</font></nobr><br>")
                          .arg(colourName(k), m_legends.at(k).toHtmlEscaped());
    QTextDocument legend;
    layOut(legend, legendHtml, QFont(QStringLiteral("Charter"), 14), device);
    const int legendWidth = series ? int(legend.size().width()) : 0;
    if (series)
        drawDoc(painter, legend, QPointF(d.right() + 1 - legendWidth, titleHeight));

    // The plot area keeps 100 pixels at the left for value labels, 100 at the bottom for month
    // labels, and the legend's width plus 10 at the right. For example, a 603-pixel device with an
    // 80-pixel legend gives right 513 and w 414.
    const int left = 100;
    const int top = titleHeight;
    const int right = d.width() - legendWidth - 10;
    const int bottom = d.height() - 100;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    const bool lines = m_type == QLatin1String("line");
    const QFont labelFont = font();

    // There are six vertical lines at fifths of the width. Line charts label each with month
    // m_start plus i, matching the six values per series.
    for (int i = 0; i <= 5; ++i) {
        const int x = left + int(i * w / 5.0);
        painter->setPen(i == 0 ? Qt::black : Qt::gray);
        painter->drawLine(x, top, x, bottom);
        if (!lines)
            continue;
        painter->setPen(Qt::black);
        painter->drawLine(x, bottom, x, bottom + 10);
        const QDate month = m_start.addMonths(i);
        QTextDocument label;
        layOut(label,
               QStringLiteral("<center>%1<br>%2</center>")
                   .arg(QLocale().monthName(month.month(), QLocale::ShortFormat), month.toString(QStringLiteral("yyyy"))),
               labelFont, device);
        drawDoc(painter, label, QPointF(x - label.size().width() / 2, bottom + 10));
    }

    double value = 0;
    // Eleven rows are labelled from 0 up to m_axisTop in tenths, so an axis top of 500 gives 0,
    // 50, up to 500.
    for (int j = 0; j <= 10; ++j) {
        const int y = bottom - int(j * h / 10.0);
        painter->setPen(j == 0 ? Qt::black : Qt::gray);
        painter->drawLine(left, y, right, y);
        painter->setPen(Qt::black);
        painter->drawLine(left - 10, y, left, y);
        QTextDocument label;
        layOut(label, QStringLiteral("<right>%1</right>").arg(QString::number(value, 'g', 6)), labelFont, device);
        drawDoc(painter, label, QPointF(left - 10 - label.size().width(), y - label.size().height() / 2));
        value += m_axisTop / 10;
    }

    if (!lines) {
        // A bar chart of no series has no bars (and no bar width).
        const int barWidth = series ? w / (3 * series) : 0;
        for (int k = 0; k < series && barWidth > 0; ++k) {
            // A pen as wide as the bar with a flat cap draws the bar as one thick line. The
            // half-width offset on x puts its left edge at the slot's start.
            painter->setPen(QPen(seriesColour(k), barWidth, Qt::SolidLine, Qt::FlatCap));
            const int x = left + int(double(w) / series * k) + barWidth / 2;
            const double first = 6 * k < m_values.size() ? m_values.at(6 * k) : 0.0;
            painter->drawLine(x, bottom, x, bottom - int(h / m_axisTop * first));
        }
    } else {
        for (int k = 0; k < series; ++k) {
            painter->setPen(QPen(seriesColour(k), 3));
            QPolygon points;
            for (int i = 0; i <= 5; ++i) {
                const int index = 6 * k + i;
                const double v = index < m_values.size() ? m_values.at(index) : 0.0;
                // Point i sits at the i-th fifth and is scaled so that m_axisTop reaches the top
                // of the plot area.
                points << QPoint(left + int(w / 5.0 * i), bottom - int(h / m_axisTop * v));
            }
            painter->drawPolyline(points);
        }
    }
    painter->restore();
}

void Plot::print()
{
    // ScreenResolution keeps the fixed pixel margins in redraw measured as on screen rather than
    // in printer dots.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setCreator(QStringLiteral("Kelvarin Results"));
    printer.setColorMode(QPrinter::Color);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog setup(&printer, this);
    setup.setObjectName(QStringLiteral("PrinterSetup"));
    // If the print dialog is cancelled, or the painter cannot begin on the printer, nothing is
    // printed.
    if (Prompt::exec(&setup) != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog is repainted after the print dialog closes, before the painting holds the event
    // loop.
    repaint();
    QApplication::processEvents();
    redraw(&painter);
    painter.end();
    QApplication::restoreOverrideCursor();
}
