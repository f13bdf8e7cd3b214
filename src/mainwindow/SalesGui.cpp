#include "mainwindow/SalesGui.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

SalesGui::SalesGui(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "SalesGui"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QVBoxLayout(central);
    userLabel = new QLabel(central);
    userLabel->setObjectName(QStringLiteral("userLabel"));
    layout->addWidget(userLabel);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    languageChange();
    resize(800, 600);
}

SalesGui::~SalesGui() = default;

void SalesGui::languageChange()
{
    setWindowTitle(tr("Kelvarin"));
}
