#include "TestMain.h"

#include <QtTest>

class TestSalesPurge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesPurge)
#include "tst_salespurge.moc"
