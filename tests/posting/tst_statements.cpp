#include "TestMain.h"
class T : public QObject { Q_OBJECT };
KELVARIN_TEST_MAIN(T)
#include "tst_statements.moc"
