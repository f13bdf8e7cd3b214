#include "TestMain.h"

#include <QtTest>

class TestSalesItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesItems)
#include "tst_salesitems.moc"
