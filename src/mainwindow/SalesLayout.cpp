// Each user's window as that user left it (geometry, sale-list columns, pane split, style), kept in
// the settings store under "/Personal/<key>/<name>", and the station's language.
#include "mainwindow/Sales.h"

#include "core/Settings.h"
#include "core/Translation.h"
#include "core/Utility.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTranslator>
#include <QTreeWidget>

// Made by start-up: the installed translator.
extern QTranslator* nls;

namespace {

// The settings keys of the widths of the sale list's four visible columns, in column order.
const char* const kWidthKeys[] = {"QtyWidth/", "DescriptionWidth/", "DiscWidth/", "AmountWidth/"};
const int kDiscountColumn = 2;

QString personal(const char* key, const QString& name)
{
    return QStringLiteral("/Personal/") + QLatin1String(key) + name;
}

} // namespace

void Sales::doSizeChanges(int, int, int)
{
    storeLayout(utils->user, true);
}

void Sales::storeLayout(const QString& name, bool collapseNarrow)
{
    const QRect frame = geometry();
    Settings::write(personal("left/", name), frame.x());
    Settings::write(personal("top/", name), frame.y());
    Settings::write(personal("width/", name), frame.width());
    Settings::write(personal("height/", name), frame.height());

    QHeaderView* header = VendListView->header();
    for (int column = 0; column < 4; ++column) {
        int width = header->sectionSize(column);
        if (collapseNarrow && width <= 9)
            width = 0;
        Settings::write(personal(kWidthKeys[column], name), width);
        // A discount column dragged (nearly) shut is closed at once and stays hidden.
        if (collapseNarrow && column == kDiscountColumn) {
            const QSignalBlocker quiet(header);
            header->resizeSection(column, width);
        }
    }

    const QList<int> panes = splitter1->sizes();
    for (int i = 0; i < panes.size(); ++i)
        Settings::write(QStringLiteral("/Personal/split/") + name + QString::number(i), panes.at(i));
}

void Sales::applySizes()
{
    const QString name = utils->user;
    const QString style = Settings::text(QStringLiteral("/Personal/GUIStyle/") + name);
    if (style != QLatin1String("Default"))
        setStyleByName(style);

    // Widths set here are not stored again; the login lifts the block.
    QHeaderView* header = VendListView->header();
    header->blockSignals(true);

    i18nInit();

    for (int column = 0; column < 4; ++column)
        header->resizeSection(column, Settings::number(personal(kWidthKeys[column], name)));

    setGeometry(Settings::number(personal("left/", name)), Settings::number(personal("top/", name)),
                Settings::number(personal("width/", name)), Settings::number(personal("height/", name)));

    QList<int> panes;
    for (int i = 0;; ++i) {
        const int size = Settings::number(QStringLiteral("/Personal/split/") + name + QString::number(i));
        if (size == -1)
            break;
        panes << size;
    }
    if (!panes.isEmpty())
        splitter1->setSizes(panes);
}

void Sales::i18nInit()
{
    const QString language = Settings::text(QStringLiteral("/Global/i18n"));
    if (!language.isEmpty()) {
        const QString folder = Settings::text(QStringLiteral("/Global/InstallDir")) + QStringLiteral("/i18n/Kelvarin/");
        utils->setLocale(language);
        // A missing, unreadable or refused file leaves the translator empty: the built-in texts apply.
        if (nls)
            (void)Translation::load(*nls, folder + language + QStringLiteral(".qm"));
    }

    typeTables.clear();
    typeTables.insert(tr("Inventory"), QStringLiteral("Inventory"));
    typeTables.insert(tr("Remarks"), QStringLiteral("Remarks"));
    typeTables.insert(tr("Pvt. Notes"), QStringLiteral("Pvt. Notes"));

    EFTAssistPushButton->setText(Settings::flag(QStringLiteral("/Global/Semper/Enabled")) ? tr("On Acc") : tr("EFT"));
}

void Sales::setStyleByName(const QString& name)
{
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) == 0)
        return;
    // Styles of older toolkits ("Polymer" among them) are not built for this one.
    if (!QApplication::setStyle(name) &&
        QApplication::style()->name().compare(QLatin1String("Fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
}
