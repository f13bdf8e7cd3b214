// Edit > Preferences of the main window: the preferences dialog, then everything it may have changed
// taken up at once, whether it was confirmed or not.
#include "mainwindow/Sales.h"

#include "core/Prompt.h"
#include "core/Utility.h"
#include "preferences/Prefs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// The window's texts in the language now installed. What the till has changed since the form set
// its texts (the caption, the chosen entries, the captions of pages that follow the sale, the EFT
// button, the entry line's code and quantity) is kept as it is.
void retranslate(Sales* w)
{
    const QString title = w->windowTitle();
    const QString eft = w->EFTAssistPushButton->text();
    const QString code = w->codeLabel->text();
    const QString quantity = w->QtyLabel->text();
    const int category = w->TypeComboBox->currentIndex();
    const int period = w->comboBox5->currentIndex();
    const struct {
        QTabWidget* tabs;
        QWidget* page;
    } pages[] = {{w->TabWidget2, w->tab_4}, {w->TabWidget2, w->tab_6}, {w->tabWidget3, w->tab_2},
                 {w->tabWidget3, w->tab_3}};
    QStringList pageTexts;
    for (const auto& p : pages)
        pageTexts << p.tabs->tabText(p.tabs->indexOf(p.page));

    const QSignalBlocker quietCategory(w->TypeComboBox);
    const QSignalBlocker quietPeriod(w->comboBox5);
    w->languageChange();
    w->setWindowTitle(title);
    w->EFTAssistPushButton->setText(eft);
    w->codeLabel->setText(code);
    w->QtyLabel->setText(quantity);
    w->TypeComboBox->setCurrentIndex(category);
    w->comboBox5->setCurrentIndex(period);
    for (int i = 0; i < pageTexts.size(); ++i)
        pages[i].tabs->setTabText(pages[i].tabs->indexOf(pages[i].page), pageTexts.at(i));
}

} // namespace

void Sales::preferences()
{
    auto* dialog = new Prefs(this, nullptr);
    Prompt::exec(dialog);
    delete dialog;

    utils->initClass(true);
    pushButton23->setVisible(utils->hasCashDraw());
    checkPriceTiers();
    i18nInit();
    retranslate(this);
}
