#include "TestMain.h"

#include <QtTest>

class TestSalesMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesMenus)
#include "tst_salesmenus.moc"
