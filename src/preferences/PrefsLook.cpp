// How the program looks: the language and the style switched at once, the print logo, the bank-note
// pictures (stored at once) and the four page colours.
#include "preferences/Prefs.h"

#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Translation.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <QToolButton>
#include <QTranslator>

// Made by start-up: the installed translator and the station's default style name.
extern QTranslator* nls;
extern QString defStyle;

namespace {

const QString kImages = QStringLiteral("Images (*.png *.xpm *.jpg *.bmp)");

// Puts a new translator in place of the installed one, with `file` loaded when it is not empty (a
// file that does not load leaves it empty: the built-in texts apply). Qt 6 cannot empty a translator,
// so it is replaced; removing the old one tells every window that the language changed.
void replaceTranslator(const QString& file)
{
    auto* fresh = new QTranslator;
    if (!file.isEmpty())
        (void)Translation::load(*fresh, file);
    if (nls) {
        QCoreApplication::removeTranslator(nls);
        delete nls;
    }
    nls = fresh;
    QCoreApplication::installTranslator(nls);
}

} // namespace

void Prefs::applyLang(const QString& name)
{
    // The number fields are written again as the program writes figures; one that does not read
    // keeps its text, so that saving names it rather than storing 0.
    using Kind = TypedNumber::Kind;
    QLineEdit* const numbers[] = {Tax1, Tax2, LineEdit32, lineEdit56, lineEdit58, lineEdit60};
    const Kind kinds[] = {Kind::Rate, Kind::Rate, Kind::Percent, Kind::Rate, Kind::Rate, Kind::Rate};
    const int decimals[] = {4, 4, 2, 4, 4, 4};
    TypedNumber::Reading values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = TypedNumber::read(numbers[i]->text().trimmed(), kinds[i], QString(), false, decimals[i]);
    const QString bitImage80 = comboBox10->currentText();
    const QString bitImage40 = comboBox9->currentText();

    QString base = name;
    const auto found = languages.constFind(name);
    // A language chosen while another user is selected switches to the built-in texts only.
    const bool load = found == languages.constEnd() || currentUser() == utils->user;
    if (found != languages.constEnd())
        base = found.value();
    const QString folder = Settings::text(QStringLiteral("/Global/InstallDir")) + QStringLiteral("/i18n/Kelvarin/");
    replaceTranslator(load && !base.isEmpty() ? folder + base + QStringLiteral(".qm") : QString());
    languageChange();
    setComboText(comboBox10, bitImage80);
    setComboText(comboBox9, bitImage40);
    if (!load)
        return;

    const int mode = TaxMode->currentIndex();
    TaxMode->clear();
    TaxMode->addItems({tr("Exclusive"), tr("Inclusive")});
    TaxMode->setCurrentIndex(mode);
    for (int i = 0; i < 6; ++i) {
        if (values[i].ok)
            numbers[i]->setText(TypedNumber::write(values[i].value, kinds[i], decimals[i]));
    }
}

void Prefs::applyStyle(const QString&)
{
    if (currentUser() != utils->user)
        return;
    QString chosen = StyleComboBox->currentText();
    if (chosen == QLatin1String("Default"))
        chosen = defStyle;
    const QStringList keys = QStyleFactory::keys();
    for (const QString& key : keys) {
        if (chosen.contains(key)) {
            QApplication::setStyle(key);
            return;
        }
    }
    // A style of older toolkits that this one lacks ("Polymer", the default among them).
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void Prefs::logoBrowse()
{
    const QString file = Prompt::getOpenFileName(this, tr("Choose a logo"), QString(), kImages);
    if (file.isEmpty())
        return;
    utils->logAction(tr("Logo changed"), tr("Old %1 : New %2").arg(logoPath, file), QString(), '0');
    logoPath = file;
    FileDialogs::showPicture(PixmapLabel1, logoPath);
}

QString Prefs::getBankNotePath()
{
    return Prompt::getOpenFileName(this, tr("Choose a logo"), QStringLiteral("/opt/ondrema/share/BankNotes"), kImages);
}

void Prefs::noteBrowse(int note, bool askRemove)
{
    const QString path = getBankNotePath();
    if (path.isEmpty()) {
        if (!askRemove)
            return;
        if (Prompt::question(this, QStringLiteral("Kelvarin"), tr("Do you wish to remove the Bank Note ?"),
                             {tr("&Yes"), tr("&No")}, 1, 1) != 0)
            return;
    }
    utils->logAction(QStringLiteral("Config"), tr("BankNote%1 changed to %2").arg(note).arg(path), QString(), '0');
    FileDialogs::showPicture(bankNoteButton(note), path);
    Settings::write(QStringLiteral("/Global/BankNote%1Logo").arg(note), path);
}

void Prefs::note1Browse()
{
    noteBrowse(1, true);
}

void Prefs::note2Browse()
{
    noteBrowse(2, false);
}

void Prefs::note3Browse()
{
    noteBrowse(3, false);
}

void Prefs::note4Browse()
{
    noteBrowse(4, false);
}

void Prefs::note5Browse()
{
    noteBrowse(5, false);
}

void Prefs::note6Browse()
{
    noteBrowse(6, false);
}

void Prefs::colourSelect(QToolButton* button)
{
    QColorDialog dialog(swatchColour(button), nullptr);
    dialog.setObjectName(QStringLiteral("ColourDialog"));
    if (Prompt::exec(&dialog) != QDialog::Accepted)
        return;
    const QColor colour = dialog.currentColor();
    if (colour.isValid())
        paintSwatch(button, colour);
}

void Prefs::TextColorSelect()
{
    colourSelect(TextColor);
}

void Prefs::RedBgSelect()
{
    colourSelect(RedBg);
}

void Prefs::BlueBgSelect()
{
    colourSelect(BlueBg);
}

void Prefs::DarkBlueBgSelect()
{
    colourSelect(DarkBlueBg);
}
