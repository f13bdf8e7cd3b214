#include "TestMain.h"

#include <QtTest>

class TestSalesTouch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

KELVARIN_TEST_MAIN(TestSalesTouch)
#include "tst_salestouch.moc"
