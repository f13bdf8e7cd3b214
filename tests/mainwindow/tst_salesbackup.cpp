#include "TestMain.h"

#include <QtTest>

class TestSalesBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesBackup)
#include "tst_salesbackup.moc"
