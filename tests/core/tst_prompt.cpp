#include "TestMain.h"
#include <QTemporaryDir>
#include <QFile>

class Probe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bad() { Prompt::information(nullptr, QStringLiteral("TitleX"), QStringLiteral("TextY")); qDebug("after"); }
    void good() { QCOMPARE(1, 1); }
};

class T : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void a()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        Probe p;
        const QByteArray o = (path + QStringLiteral(",txt")).toLocal8Bit();
        const char* argv[] = {"probe", "-o", o.constData(), "bad"};
        int rc = QTest::qExec(&p, 4, const_cast<char**>(argv));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        qDebug() << rc << f.readAll();
        QCOMPARE(2, 2);
    }
    void b() { QCOMPARE(1, 2); }
    void c() { QCOMPARE(1, 1); }
};
KELVARIN_TEST_MAIN(T)
#include "tst_prompt.moc"
