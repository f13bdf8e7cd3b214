#include "TestMain.h"

#include <QtTest>

class TestSalesTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesTables)
#include "tst_salestables.moc"
