#include "TestMain.h"

#include <QtTest>

class TestSalesEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesEditing)
#include "tst_salesediting.moc"
