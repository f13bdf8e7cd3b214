#include "TestMain.h"

#include <QtTest>

class TestSalesHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesHistory)
#include "tst_saleshistory.moc"
