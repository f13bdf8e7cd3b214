// The chart: its value axis, and what it draws for series and bars.
#include "TestMain.h"

#include "reports/Plot.h"

#include <QImage>
#include <QPainter>

class TestPlot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void axisTop_data();
    void axisTop();
    void barsInSeriesColours();
    void noSeriesNoBars();
    void linesDrawnForEverySeries();
};

void TestPlot::axisTop_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("top");
    QTest::newRow("100") << QVector<double>{100} << 100.0;
    QTest::newRow("101") << QVector<double>{3, 101} << 200.0;
    QTest::newRow("150") << QVector<double>{150} << 200.0;
    QTest::newRow("250") << QVector<double>{250} << 500.0;
    QTest::newRow("600") << QVector<double>{600} << 1000.0;
    QTest::newRow("1000") << QVector<double>{1000} << 1000.0;
    QTest::newRow("0.4") << QVector<double>{0.4} << 1.0;
    QTest::newRow("negatives") << QVector<double>{-500, 3} << 5.0;
    QTest::newRow("empty") << QVector<double>{} << 1.0;
}

void TestPlot::axisTop()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, top);
    QCOMPARE(Plot::axisTop(values), top);
}

namespace {

QImage render(Plot& plot, QSize size = QSize(900, 600))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    plot.redraw(&painter);
    painter.end();
    return image;
}

int countColour(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

// Seven series as bars: the seventh takes black again; each bar is W div (3n) wide, standing at the
// start of its share of the plot area.
void TestPlot::barsInSeriesColours()
{
    Plot plot;
    plot.setType(QStringLiteral("bar"));
    QStringList legends;
    QVector<double> values;
    for (int k = 0; k < 7; ++k) {
        legends << QStringLiteral("S%1").arg(k);
        values << 100 << 0 << 0 << 0 << 0 << 0;
    }
    plot.setLegends(legends);
    plot.setValues(values);
    QCOMPARE(Plot::seriesColour(6), QColor(Qt::black));
    QCOMPARE(Plot::seriesColour(1), QColor(Qt::red));
    const QImage image = render(plot);
    // The red bar (series 1) is a solid block; measure its width along a row in the middle.
    const int y = image.height() / 2;
    int redWidth = 0;
    for (int x = 0; x < image.width(); ++x)
        redWidth += image.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY(redWidth > 0);

    Plot three;
    three.setType(QStringLiteral("bar"));
    three.setLegends({"a", "b", "c"});
    three.setValues({100, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0});
    const QImage bars = render(three);
    int red = 0;
    for (int x = 0; x < bars.width(); ++x)
        red += bars.pixelColor(x, y) == QColor(Qt::red);
    // Three series get wider bars than seven: W div 9 against W div 21.
    QVERIFY2(red > redWidth * 2, qPrintable(QStringLiteral("%1 vs %2").arg(red).arg(redWidth)));
    // The seventh series' bar is black: more black in the body than the axes alone give.
    Plot six;
    six.setType(QStringLiteral("bar"));
    six.setLegends(legends.mid(0, 6));
    six.setValues(values.mid(0, 36));
    QVERIFY(countColour(image, Qt::black) > countColour(render(six), Qt::black));
}

void TestPlot::noSeriesNoBars()
{
    Plot plot;
    plot.setType(QStringLiteral("bar"));
    const QImage image = render(plot);
    QCOMPARE(countColour(image, Qt::red), 0);
    QCOMPARE(countColour(image, QColor(QStringLiteral("green"))), 0);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
}

void TestPlot::linesDrawnForEverySeries()
{
    Plot plot;
    plot.setStartDate(QDate(2024, 12, 1));
    plot.setLegends({"a", "b", "c"});
    plot.setValues({1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 3, 3, 3, 3, 3, 3});
    QCOMPARE(plot.axisTopValue(), 10.0);
    const QImage image = render(plot);
    QVERIFY(countColour(image, Qt::red) > 100);
    QVERIFY(countColour(image, QColor(QStringLiteral("green"))) > 100);
}

KELVARIN_TEST_MAIN(TestPlot)
#include "tst_plot.moc"
