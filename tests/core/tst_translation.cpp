// Language files with dependencies: a file whose dependencies lead back to itself is refused with a
// log line and leaves the translator empty; every other file loads with its dependencies. The files
// are made with Qt's own tool from translation sources that list dependencies.
#include "TestMain.h"
#include "TestTranslation.h"

#include "core/Translation.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

class TestTranslationLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
};

using Files = QMap<QString, QStringList>; // language file name -> its dependencies
Q_DECLARE_METATYPE(Files)

void TestTranslationLoad::load_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("translated"); // the files whose texts are in force afterwards

    QTest::newRow("no dependencies") << Files{{"nl", {}}} << "nl" << true << QStringList{"nl"};
    QTest::newRow("a dependency") << Files{{"nl_BE", {"nl"}}, {"nl", {}}} << "nl_BE" << true
                                  << QStringList{"nl_BE", "nl"};
    QTest::newRow("a dependency shared by two")
        << Files{{"top", {"a", "b"}}, {"a", {"base"}}, {"b", {"base"}}, {"base", {}}} << "top" << true
        << QStringList{"top", "a", "b", "base"};
    QTest::newRow("names itself") << Files{{"self", {"self"}}} << "self" << false << QStringList();
    QTest::newRow("names its own file") << Files{{"self", {"self.qm"}}} << "self" << false << QStringList();
    QTest::newRow("names its own path") << Files{{"self", {"@/self.qm"}}} << "self" << false << QStringList();
    // "de_AT" is not there: the translator tries "de", the file itself.
    QTest::newRow("names a longer name of itself") << Files{{"de", {"de_AT"}}} << "de" << false << QStringList();
    QTest::newRow("through another file")
        << Files{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}} << "a" << false << QStringList();
    QTest::newRow("a dependency that is not there") << Files{{"nl_BE", {"gone"}}} << "nl_BE" << false << QStringList();
}

void TestTranslationLoad::load()
{
    QFETCH(Files, files);
    QFETCH(QString, loaded);
    QFETCH(bool, accepted);
    QFETCH(QStringList, translated);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString error;
    QVERIFY2(TestTranslation::make(folder.filePath(QStringLiteral("earlier.qm")), QStringLiteral("earlier"),
                                   {{"Test", "earlier", "earlier text"}}, {}, &error),
             qPrintable(error));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QStringList dependencies = it.value();
        dependencies.replaceInStrings(QStringLiteral("@"), folder.path());
        const QByteArray name = it.key().toUtf8();
        const QByteArray text = name + " text";
        QVERIFY2(TestTranslation::make(folder.filePath(it.key() + QStringLiteral(".qm")), it.key(),
                                       {{"Test", name.constData(), text.constData()}}, dependencies, &error),
                 qPrintable(error));
    }

    // The translator holds an earlier language, which a refused file does not leave in force.
    QTranslator translator;
    QVERIFY(Translation::load(translator, folder.filePath(QStringLiteral("earlier.qm"))));
    QCOMPARE(translator.translate("Test", "earlier"), QStringLiteral("earlier text"));
    const bool circular = !accepted && !files.value(loaded).contains(QStringLiteral("gone"));
    if (circular)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The language file .*/") + loaded +
                                                              QStringLiteral("\\.qm depends on itself")));
    QCOMPARE(Translation::load(translator, folder.filePath(loaded + QStringLiteral(".qm"))), accepted);

    QCOMPARE(translator.isEmpty(), translated.isEmpty());
    QCOMPARE(translator.translate("Test", "earlier"), QString());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString expected = translated.contains(it.key()) ? it.key() + QStringLiteral(" text") : QString();
        QCOMPARE(translator.translate("Test", it.key().toUtf8().constData()), expected);
    }

    // The same through a folder given apart from the name, as start-up asks for the system's language.
    QTranslator byName;
    if (circular)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("depends on itself")));
    QCOMPARE(Translation::load(byName, loaded, folder.path()), accepted);
    QCOMPARE(byName.isEmpty(), translated.isEmpty());
}

KELVARIN_TEST_MAIN(TestTranslationLoad)
#include "tst_translation.moc"
