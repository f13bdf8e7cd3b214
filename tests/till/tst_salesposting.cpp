#include "TestMain.h"

#include <QtTest>

class TestSalesPosting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesPosting)
#include "tst_salesposting.moc"
