#include "TestMain.h"

#include <QtTest>

class TestSalesLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesLogin)
#include "tst_saleslogin.moc"
