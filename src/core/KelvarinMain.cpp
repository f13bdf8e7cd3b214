/*
 * Creates the Qt application object and returns 0 without running its event loop.
 */
#include "core/KelvarinMain.h"

#include <QApplication>

int kelvarinMain(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return 0;
}
