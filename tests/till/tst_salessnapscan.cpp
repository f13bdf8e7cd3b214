#include "TestMain.h"

#include <QtTest>

class TestSalesSnapScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesSnapScan)
#include "tst_salessnapscan.moc"
