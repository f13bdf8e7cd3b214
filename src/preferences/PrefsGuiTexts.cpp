// The preferences form's texts, through the translator installed now.
#include "preferences/PrefsGui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

void PrefsGui::languageChange()
{
    setWindowTitle(tr("Kelvarin Preferences"));
    // Tabs are found by page with indexOf on every call, so their order in the tab widget does not
    // matter.
    TabWidget3->setTabText(TabWidget3->indexOf(tab), tr("&SysInfo"));
    TabWidget3->setTabText(TabWidget3->indexOf(tab_2), tr("&Personnel"));
    TabWidget3->setTabText(TabWidget3->indexOf(tab_3), tr("Printers && &Email"));
    TabWidget3->setTabText(TabWidget3->indexOf(TabPage), tr("&Misc"));
    tabWidget3->setTabText(tabWidget3->indexOf(tab_4), tr("Slip40 Codes"));
    tabWidget3->setTabText(tabWidget3->indexOf(tab_5), tr("Slip80 Codes"));

    // std::as_const keeps the range-for from detaching the shared QList.
    for (const Caption& c : std::as_const(m_captions)) {
        const QString text = tr(c.source);
        if (c.kind == TextKind::ToolTip) {
            if (auto* w = qobject_cast<QWidget*>(c.target))
                w->setToolTip(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(c.target)) {
            group->setTitle(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(c.target)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(c.target)) {
            label->setText(text);
        }
    }
    // The combos come last because clearing them loses the selection, which callers such as
    // Prefs::applyLang restore afterwards.
    fillBitImageCombos();
}

void PrefsGui::fillBitImageCombos()
{
    for (QComboBox* combo : {comboBox9, comboBox10}) {
        combo->clear();
        // The one item is a source text too, so it follows the language like the captions.
        combo->addItem(tr("ESC * m nL nH d1...dk"));
    }
}
