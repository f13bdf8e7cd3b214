#include "TestMain.h"

#include <QtTest>

class TestSalesClients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesClients)
#include "tst_salesclients.moc"
