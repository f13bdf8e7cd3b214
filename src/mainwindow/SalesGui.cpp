#include "mainwindow/SalesGui.h"

#include <QStatusBar>

SalesGui::SalesGui(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "SalesGui"));
    buildWidgets();
    buildActions();
    languageChange();
    resize(QSize(811, 712).expandedTo(minimumSizeHint()));
    connectSignals();
    setFocusOrder();
    setBuddies();
}

// Everything is owned through its parent.
SalesGui::~SalesGui() = default;

// The form's texts, through the translator installed now. Called once, by the constructor.
void SalesGui::languageChange()
{
    setWindowTitle(tr("Kelvarin"));
    widgetTexts();
    actionTexts();
}
