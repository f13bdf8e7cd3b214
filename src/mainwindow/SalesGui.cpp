#include "mainwindow/SalesGui.h"

#include <QEvent>
#include <QStatusBar>
#include <QTabWidget>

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
    for (int i = 0; i < TabWidget2->count(); ++i)
        TabWidget2->widget(i)->installEventFilter(this);
}

bool SalesGui::pageOpen(const QWidget* page) const
{
    return TabWidget2->isTabEnabled(TabWidget2->indexOf(page));
}

bool SalesGui::eventFilter(QObject* watched, QEvent* event)
{
    // The tab's own switch turns the page on and off together with its widget; any other change
    // that would enable the widget of a shut page is taken back.
    if (event->type() == QEvent::EnabledChange) {
        auto* page = qobject_cast<QWidget*>(watched);
        const int index = page ? TabWidget2->indexOf(page) : -1;
        if (index >= 0 && page->isEnabled() && !TabWidget2->isTabEnabled(index))
            page->setEnabled(false);
    }
    return QMainWindow::eventFilter(watched, event);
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
