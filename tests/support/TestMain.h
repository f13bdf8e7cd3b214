#pragma once

#include "ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTest>

// The arguments a test program runs with. A long program is registered as several tests, each with
// KELVARIN_TEST_SHARD=k/n in its environment: that one runs the k-th of every n test functions, in the
// order they are declared, so that together they run each function once and each stays well inside
// its time-out. Functions named on the command line run as named.
inline QStringList kelvarinTestArguments(const QObject& test, int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString shard = qEnvironmentVariable("KELVARIN_TEST_SHARD");
    const auto named = std::find_if(arguments.cbegin() + 1, arguments.cend(),
                                    [](const QString& a) { return !a.startsWith(QLatin1Char('-')); });
    if (shard.isEmpty() || named != arguments.cend())
        return arguments;
    const int k = shard.section(QLatin1Char('/'), 0, 0).toInt();
    const int n = shard.section(QLatin1Char('/'), 1, 1).toInt();
    if (n < 1 || k < 1 || k > n)
        qFatal("KELVARIN_TEST_SHARD=%s is not k/n with 1 <= k <= n", qPrintable(shard));
    static const QStringList fixtures = {QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
                                         QStringLiteral("init"), QStringLiteral("cleanup")};
    const QMetaObject* meta = test.metaObject();
    int index = 0;
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0 || fixtures.contains(name) || name.endsWith(QLatin1String("_data")))
            continue;
        if (index++ % n == k - 1)
            arguments << name;
    }
    return arguments;
}

// The main() of every test: offscreen widgets, a private home and settings folder, and prompts that
// fail the test unless a script expects them. A test program that also runs as another process of its
// own (a till, a station) names the first argument that starts it as that process, and its main.
#define KELVARIN_TEST_MAIN(TestClass) KELVARIN_TEST_MAIN_WITH_CHILD(TestClass, nullptr, nullptr)
#define KELVARIN_TEST_MAIN_WITH_CHILD(TestClass, childFlag, childMain)                    \
    int main(int argc, char* argv[])                                                      \
    {                                                                                     \
        int (*child_)(int, char**) = childMain;                                           \
        const char* flag_ = childFlag;                                                    \
        if (child_ && flag_ && argc > 1 && qstrcmp(argv[1], flag_) == 0)                  \
            return child_(argc, argv);                                                    \
        QTemporaryDir home_;                                                              \
        qputenv("HOME", home_.path().toLocal8Bit());                                      \
        /* Every temporary file and folder of the test, its children's too, is its own: a */ \
        /* folder as the machine's /tmp is (programs of other accounts the test starts reach it). */ \
        QFile::setPermissions(home_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | \
                                                QFileDevice::ExeOwner | QFileDevice::ExeGroup |  \
                                                QFileDevice::ExeOther);                        \
        QDir(home_.path()).mkdir(QStringLiteral("tmp"));                                  \
        ::chmod(QFile::encodeName(home_.path() + QStringLiteral("/tmp")).constData(), 01777); \
        qputenv("TMPDIR", (home_.path() + QStringLiteral("/tmp")).toLocal8Bit());         \
        qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toLocal8Bit()); \
        qputenv("KELVARIN_TEST_NO_SERIAL", "1");                                          \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                               \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                      \
        QApplication app(argc, argv);                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                          \
        Prompt::setHandler(strictPromptHandler());                                        \
        TestClass tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                        \
        return QTest::qExec(&tc, kelvarinTestArguments(tc, argc, argv));                  \
    }

// The main() of a test that also plays other stations (StationProcess.h): a run started with
// "--station" is the station's, `stationMain(argc, argv)`.
#define KELVARIN_TEST_MAIN_WITH_STATIONS(TestClass, stationMain) \
    KELVARIN_TEST_MAIN_WITH_CHILD(TestClass, "--station", stationMain)
