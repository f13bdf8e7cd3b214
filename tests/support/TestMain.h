#pragma once

#include "ScriptedPrompts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// The main() of every test: offscreen widgets, a private home and settings folder, and prompts that
// fail the test unless a script expects them.
#define KELVARIN_TEST_MAIN(TestClass)                                                     \
    int main(int argc, char* argv[])                                                      \
    {                                                                                     \
        QTemporaryDir home_;                                                              \
        qputenv("HOME", home_.path().toLocal8Bit());                                      \
        qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toLocal8Bit()); \
        qputenv("KELVARIN_TEST_NO_SERIAL", "1");                                          \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                               \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                      \
        QApplication app(argc, argv);                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                          \
        Prompt::setHandler(strictPromptHandler());                                        \
        TestClass tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                        \
        return QTest::qExec(&tc, argc, argv);                                             \
    }
