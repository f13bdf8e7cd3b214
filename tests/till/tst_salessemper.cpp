#include "TestMain.h"

#include <QtTest>

class TestSalesSemper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesSemper)
#include "tst_salessemper.moc"
