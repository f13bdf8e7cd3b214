#include "TestMain.h"

#include <QtTest>

class TestSalesTender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesTender)
#include "tst_salestender.moc"
