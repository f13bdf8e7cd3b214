#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVector>

class QFrame;
class QGridLayout;
class QPushButton;
class ZqCanvas;

// The chart dialog: series of six monthly values drawn as lines, or the first value of each series
// as a bar, under a title and beside a legend in the series' colours.
class Plot : public QDialog
{
    Q_OBJECT

public:
    explicit Plot(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = {});

    // The highest value of the value axis for these values: 1, 2, 5 or 10 times a power of ten at
    // or above the largest value (never below 1).
    static double axisTop(const QVector<double>& values);
    // The colour of series k (black, red, green, blue, magenta, cyan, then again).
    static QColor seriesColour(int k);

    double axisTopValue() const { return m_axisTop; }
    const QString& type() const { return m_type; }
    const QDate& startDate() const { return m_start; }
    const QVector<double>& values() const { return m_values; }

public Q_SLOTS:
    virtual void print();
    virtual void redraw(QPainter* painter);
    virtual void setValues(const QVector<double>& values);
    virtual void setLegends(const QStringList& legends);
    virtual void setStartDate(const QDate& date);
    virtual void setTitle(const QString& title);
    virtual void setType(const QString& type);
    virtual void init();
    virtual void languageChange();

protected:
    QGridLayout* PlotLayout = nullptr;
    ZqCanvas* Canvas = nullptr;
    QFrame* Frame3 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;

private:
    QVector<double> m_values;
    QStringList m_legends;
    QDate m_start;
    QString m_title;
    double m_axisTop = 5;
    QString m_type;
};
