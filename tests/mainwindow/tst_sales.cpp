#include "TestMain.h"

#include <QtTest>

class TestSales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSales)
#include "tst_sales.moc"
