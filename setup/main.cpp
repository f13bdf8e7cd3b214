// dbsetup: the set-up wizard that makes the database and the connection settings of Kelvarin.
#include "GuiInstall.h"

#include "core/PromptScript.h"
#include "core/Settings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    PromptScript::installFromEnvironment();

    settings = Settings::open();
    // Database drivers installed with the system live in the install folder's lib.
    QCoreApplication::addLibraryPath(Settings::text(QStringLiteral("/Global/InstallDir")) + QStringLiteral("/lib"));

    // The wizard is the program's one window: the program ends when it closes, whatever the way.
    auto* wizard = new GUIInstall(nullptr, nullptr, false);
    QObject::connect(wizard, &QDialog::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    wizard->show();
    app.exec();

    delete wizard;
    delete settings;
    settings = nullptr;
    return 0;
}
