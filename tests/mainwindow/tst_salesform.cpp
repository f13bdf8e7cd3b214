#include "TestMain.h"

#include <QtTest>

class TestSalesForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesForm)
#include "tst_salesform.moc"
