// The opening of the preferences dialog: fixed lists, the SysInfo row, the cash accounts, every
// setting with the dialog's defaults, the language and style lists, the bank notes and the users.
#include "preferences/Prefs.h"

#include "core/FileDialogs.h"
#include "core/Settings.h"
#include "core/TypedNumberValidator.h"
#include "core/Utility.h"
#include "preferences/PrefsData.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QToolButton>

namespace {

// Reads with the default the preferences dialog gives for the key.
QString dialogText(const QString& key)
{
    // Settings::dialogDefault returns a QVariant that is turned into text with toString, so a
    // default held as a number comes back as its decimal text.
    return Settings::text(key, Settings::dialogDefault(key).toString());
}

// A tax or markup of the business details as its field shows it, with the four decimals its column keeps.
QString rate(const QVariant& stored)
{
    // The column value is read as a double first, so a null or non-numeric value becomes 0 before
    // it is written with four decimals.
    return TypedNumber::write(stored.toDouble(), TypedNumber::Kind::Rate, 4);
}

// Integer version of dialogText, used for the ports, the colour mode and the preview sizes. The
// dialog default is converted with toInt, which gives 0 for a default that is not a number.
int dialogNumber(const QString& key)
{
    return Settings::number(key, Settings::dialogDefault(key).toInt());
}

// Flag version of dialogText. A default that cannot be converted becomes false through
// QVariant::toBool.
bool dialogFlag(const QString& key)
{
    return Settings::flag(key, Settings::dialogDefault(key).toBool());
}

// The speeds offered in both the display and cash-drawer speed combos, lowest first. A stored
// speed that is not in this list still shows, because setComboText renames the current item to it.
const QStringList kSpeeds = {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                             QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
                             QStringLiteral("57600"), QStringLiteral("115200")};

} // namespace

Prefs::Prefs(QWidget* parent, const char* name)
    : PrefsGui(parent, name, false, {})
{
    // Nothing may be saved over the stored values until everything has been loaded.
    PushButton12->setEnabled(false);
    // If load fails, because of a database error or a missing SysInfo row, PushButton12 stays
    // disabled.
    if (load())
        PushButton12->setEnabled(true);
}

Prefs::~Prefs() = default;

bool Prefs::load()
{
    // applyLang gets the stored language code, or a null string when none is stored, before any of
    // the tr() texts below are added to the combos.
    applyLang(Settings::text(QStringLiteral("/Global/i18n"), QString()));

    pushButton17->setPalette(utils->redPalette);
    PushButton14->setPalette(utils->redPalette);
    PushButton16->setPalette(utils->greenPalette);
    PushButton15->setPalette(utils->yellowPalette);

    // Each list is cleared before it is filled, so a second call to load does not append a second
    // copy of the items.
    for (QComboBox* c : {TaxMode, comboBox4, comboBox6, comboBox5, comboBox7})
        c->clear();
    // The item order is the index that SysInfo depends on: index 0 is written back as "E" and any
    // other index as "I".
    TaxMode->addItems({tr("Exclusive"), tr("Inclusive")});
    comboBox4->addItems({tr("None"), tr("COM1"), tr("COM2")});
    comboBox5->addItems({tr("None"), tr("COM1"), tr("COM2"), tr("SLIP40"), tr("SLIP80")});
    for (QComboBox* speed : {comboBox6, comboBox7}) {
        for (const QString& s : kSpeeds)
            speed->addItem(tr(s.toLatin1().constData()));
    }
    textLabel1_10->setText(tr("Speed"));
    textLabel2_7->setText(tr("Speed"));

    // The SysInfo row is read first. If that fails, the cash accounts, settings and lists are
    // never loaded and the snapshots are never taken.
    if (!loadSysInfo())
        return false;

    QSqlQuery q(utils->db());
    QStringList accounts;
    CashAccComboBox->clear();
    // On a query failure the database error is shown and loading stops with the account combo left
    // empty.
    if (!PrefsData::cashAccounts(q, &accounts)) {
        utils->showDBError(q);
        return false;
    }
    CashAccComboBox->addItems(accounts);

    loadSettings();
    loadLists();
    loadBankNotes();

    groupBoxSnapScan->setChecked(dialogFlag(QStringLiteral("/Global/SnapScan/Enabled")));
    snapScanServer->setText(dialogText(QStringLiteral("/Global/SnapScan/Host")));
    snapScanMerchantId->setText(dialogText(QStringLiteral("/Global/SnapScan/MerchantId")));
    groupBox27->setChecked(dialogFlag(QStringLiteral("/Global/Semper/Enabled")));
    semperServer->setText(dialogText(QStringLiteral("/Global/Semper/Host")));
    semperPort->setValue(dialogNumber(QStringLiteral("/Global/Semper/Port")));
    semperTerm->setText(dialogText(QStringLiteral("/Global/Semper/Term")));
    semperVers->setChecked(dialogFlag(QStringLiteral("/Global/Semper/NewVersion")));

    // reloadData runs after every widget holds its stored value, and both snapshots are taken
    // after it, so anything it sets counts as shown rather than as an edit.
    reloadData();
    // "OK" writes only what has been changed from here.
    shown = formSettings();
    // Holds the 28 field texts as they are displayed. saveSettings compares against it entry by
    // entry and sends only the changed columns.
    sysInfoShown = sysInfoTexts();
    return true;
}

bool Prefs::loadSysInfo()
{
    QSqlQuery q(utils->db());
    QVariantList v;
    if (!PrefsData::readSysInfo(q, &v)) {
        utils->showDBError(q);
        return false;
    }
    // An empty result or a null first column means there is no usable row. This returns false
    // without the error dialog that a failed query shows.
    if (v.isEmpty() || v.at(0).isNull())
        return false;
    // The first 13 columns are plain texts in this order. Columns 13 to 27 follow in the fixed
    // order below, which sysInfoTexts and sysInfoValues repeat.
    QLineEdit* texts[] = {ALINE1,    ALINE2,           ALINE3,           ALINE4,           ALINE5,
                          ALINE6,    ALINE7,           InvFooter1,       InvFooter2,       RecFooter,
                          StatementFooter1, StatementFooter2, StatementFooter3};
    for (int i = 0; i < 13; ++i)
        texts[i]->setText(v.at(i).toString());
    Tax1->setText(rate(v.at(13)));
    Tax1Name->setText(v.at(14).toString());
    Tax2->setText(rate(v.at(15)));
    Tax2Name->setText(v.at(16).toString());
    HandOverFooter->setText(v.at(17).toString());
    // Only "E", after surrounding spaces are trimmed, selects Exclusive, so "E " also gives index
    // 0. "I", an empty text or a null column give Inclusive.
    TaxMode->setCurrentIndex(v.at(18).toString().trimmed() == QLatin1String("E") ? 0 : 1);
    lineEdit55->setText(v.at(19).toString());
    lineEdit56->setText(rate(v.at(20)));
    lineEdit57->setText(v.at(21).toString());
    lineEdit58->setText(rate(v.at(22)));
    lineEdit59->setText(v.at(23).toString());
    lineEdit60->setText(rate(v.at(24)));
    // Rounding and statement days are truncated to int, so a stored 2.75 shows as 2. The members
    // keep the loaded values, together with the exact arrears double, for the change log written
    // on save.
    rounding = int(v.at(25).toDouble());
    RoundingEdit->setText(QString::number(rounding));
    arrearsInterest = v.at(26).toDouble();
    ArrearsEdit->setText(TypedNumber::write(arrearsInterest, TypedNumber::Kind::Percent, 3));
    maxStatementDays = int(v.at(27).toDouble());
    MaxStatementDaysEdit->setText(QString::number(maxStatementDays));
    return true;
}

void Prefs::loadSettings()
{
    // The logo path is kept in a member because formSettings and the save step read it instead of
    // any widget. The label only previews the picture.
    logoPath = dialogText(QStringLiteral("/Global/PrintLogo"));
    FileDialogs::showPicture(PixmapLabel1, logoPath);

    const QList<Printer> all = printers();
    for (const Printer& p : all)
        p.name->setText(Settings::text(QLatin1String(p.group) + QStringLiteral("/PrinterName"), QString()));
    for (const Printer& p : all) {
        // The printing follows the exact words; any other (none, a misspelt one) prints pages.
        const QString mode = Settings::text(QLatin1String(p.group) + QStringLiteral("/Mode"), QString());
        // 1 is the page radio. For example, a stored "off" checks radio 0 for the label printer,
        // but the receipt printer (first word "logo") falls back to page. A stored "slip40" checks
        // radio 3 for every printer.
        int checked = 1;
        if (mode == QLatin1String(p.firstWord))
            checked = 0;
        else if (mode == QLatin1String("slip"))
            checked = 2;
        else if (mode == QLatin1String("slip40"))
            checked = 3;
        // Every radio is set explicitly, so exactly one of the four ends up checked, whatever the
        // form held before.
        for (int i = 0; i < 4; ++i)
            p.radios[i]->setChecked(i == checked);
        // The mail printer has no preview box. For the others only the exact text "ON" checks the
        // box.
        if (p.preview)
            p.preview->setChecked(Settings::text(QLatin1String(p.group) + QStringLiteral("/Preview"), QString()) ==
                                  QLatin1String("ON"));
    }

    SmtpServer->setText(dialogText(QStringLiteral("/Global/SmtpServer")));
    SmtpPort->setValue(dialogNumber(QStringLiteral("/Global/SmtpPort")));
    EmailAddress->setText(dialogText(QStringLiteral("/Global/FromEmail")));
    checkBox37_2->setChecked(dialogFlag(QStringLiteral("/Global/QtyCheck")));
    checkBox40->setChecked(dialogFlag(QStringLiteral("/Global/TakeOutChange")));
    checkBox42->setChecked(dialogFlag(QStringLiteral("/Global/FullScreen")));
    checkBox43->setChecked(dialogFlag(QStringLiteral("/Global/LogActions")));
    checkBox45->setChecked(dialogFlag(QStringLiteral("/Global/PrintReceipt")));
    BackupEdit->setText(dialogText(QStringLiteral("/Global/BackupCmd")));

    const QList<SlipCode> codes = slipCodes();
    // The same code keys are read for both groups. The group decides which edit of each pair is
    // filled and which combo gets the BitImage text.
    for (const char* group : {"/SlipCodes/", "/Slip40Codes/"}) {
        const bool slip40 = QLatin1String(group) == QLatin1String("/Slip40Codes/");
        for (const SlipCode& c : codes)
            (slip40 ? c.slip40 : c.slip80)->setText(dialogText(QLatin1String(group) + QLatin1String(c.key)));
        setComboText(slip40 ? comboBox9 : comboBox10, dialogText(QLatin1String(group) + QStringLiteral("BitImage")));
    }

    const struct {
        QToolButton* button;
        const char* key;
    } colours[] = {{TextColor, "/Global/TextColor"},
                   {RedBg, "/Global/RedBg"},
                   {BlueBg, "/Global/BlueBg"},
                   {DarkBlueBg, "/Global/DarkBlueBg"}};
    // The palette colour set by paintSwatch is what swatchColour later reads back when the form is
    // collected for saving.
    for (const auto& c : colours)
        paintSwatch(c.button, QColor(dialogText(QLatin1String(c.key))));

    // Any other number leaves no colour mode chosen.
    const int colourMode = dialogNumber(QStringLiteral("/Global/ButtonColourMode"));
    // An exclusive group will not uncheck its checked button, so exclusivity is lifted while the
    // states are set. With a number that matches no id, every button ends unchecked and checkedId
    // later gives -1.
    buttonModeButtons->setExclusive(false);
    for (QAbstractButton* b : buttonModeButtons->buttons())
        b->setChecked(buttonModeButtons->id(b) == colourMode);
    buttonModeButtons->setExclusive(true);

    // A stored port or speed missing from the list renames the selected item. For example, a
    // stored "COM3" replaces the text of the selected "None".
    setComboText(comboBox4, dialogText(QStringLiteral("/Global/DisplayPole")));
    setComboText(comboBox6, dialogText(QStringLiteral("/Global/DisplaySpeed")));
    // The DTR-DSR boxes are checked unless the text is exactly "No". formSettings writes back
    // "Yes" or "No".
    checkBox30->setChecked(dialogText(QStringLiteral("/Global/DisplayDSR")) != QLatin1String("No"));
    setComboText(comboBox5, dialogText(QStringLiteral("/Global/CashDraw")));
    setComboText(comboBox7, dialogText(QStringLiteral("/Global/CashDrawSpeed")));
    checkBox31->setChecked(dialogText(QStringLiteral("/Global/CashDrawDSR")) != QLatin1String("No"));
}

void Prefs::loadLists()
{
    StyleComboBox->clear();
    // Lists the Qt styles available on this system, with a literal "Default" entry last.
    StyleComboBox->addItems(QStyleFactory::keys());
    StyleComboBox->addItem(QStringLiteral("Default"));

    // Translation files are looked up in the install directory's i18n/Kelvarin folder and sorted
    // by name, ignoring case.
    const QDir folder(Settings::text(QStringLiteral("/Global/InstallDir")) + QStringLiteral("/i18n/Kelvarin"));
    const QStringList files =
        folder.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Each file name without ".qm" is taken as a locale name. For example, "de.qm" gives "de",
    // which is listed as "German" and mapped back to "de". Two files of the same language give two
    // equal entries in the combo.
    for (QString code : files) {
        code.remove(QStringLiteral(".qm"));
        const QString language = QLocale::languageToString(QLocale(code).language());
        LangComboBox->addItem(language);
        languages.insert(language, code);
    }
    // English is offered last, and its code is the word "English" itself, which is what
    // formSettings stores when it is chosen.
    languages.insert(QStringLiteral("English"), QStringLiteral("English"));
    LangComboBox->addItem(QStringLiteral("English"));
}

void Prefs::loadBankNotes()
{
    // Validators go on all six value fields, including the notes whose picture is skipped below.
    for (int note = 1; note <= 6; ++note)
        TypedNumberValidator::attach(bankNoteValue(note), TypedNumber::Kind::Money,
                                     tr("The value of bank note %1").arg(note));
    for (int note = 1; note <= 6; ++note) {
        // A note whose picture does not load keeps the form's button, to choose one with.
        const QString file = Settings::text(QStringLiteral("/Global/BankNote%1Logo").arg(note), QString());
        bool refused = false;
        // The note is skipped only when no picture came back and it was not refused. A refused
        // file still goes to showPicture and gets its value shown.
        if (FileDialogs::readPicture(file, &refused).isNull() && !refused)
            continue;
        FileDialogs::showPicture(bankNoteButton(note), file);
        // The value is written with two decimals from the stored amount, or 0.0 when absent.
        // Skipped notes keep whatever text the form had.
        bankNoteValue(note)->setText(TypedNumber::write(
            Settings::amount(QStringLiteral("/Global/BankNote%1Value").arg(note), 0.0), TypedNumber::Kind::Money, 2));
    }

    // These eight sizes use the dialog defaults. formSettings reads them back under the same keys.
    spinBox3->setValue(dialogNumber(QStringLiteral("/Misc/PreviewFontSize")));
    spinBox4->setValue(dialogNumber(QStringLiteral("/Misc/PreviewWidth")));
    spinBox5->setValue(dialogNumber(QStringLiteral("/Misc/PreviewHeight")));
    spinBox3_2->setValue(dialogNumber(QStringLiteral("/Misc/RichTextFontSize")));
    spinBox4_2->setValue(dialogNumber(QStringLiteral("/Misc/RichTextWidth")));
    spinBox5_2->setValue(dialogNumber(QStringLiteral("/Misc/RichTextHeight")));
    spinBox9->setValue(dialogNumber(QStringLiteral("/Misc/RichTextZoom")));
    spinBox10->setValue(dialogNumber(QStringLiteral("/Misc/RichTextLines")));
}

QList<Prefs::Printer> Prefs::printers() const
{
    // Each printer's radios are in the order first word, page, slip, slip40, and loadSettings and
    // formSettings both depend on this order. Receipt, mail and invoice printers use "logo" as
    // their first word, label and kitchen printers use "off", and the mail printer has no preview
    // box.
    return {
        {"/ReceiptPrinter", ReceiptPr, {radioButton6, radioButton7, radioButton8, radioButton28}, "logo", checkBox28},
        {"/MailPrinter", MailPr, {radioButton6_2, radioButton7_2, radioButton8_2, radioButton29}, "logo", nullptr},
        {"/InvoicePrinter", InvoicePr, {radioButton3, radioButton4, radioButton5, radioButton27}, "logo", checkBox27},
        {"/LabelPrinter", LabelPr, {radioButton21, radioButton7_2_2, radioButton8_2_2, radioButton29_2}, "off",
         checkBox28_2},
        {"/KitchenPrinter", KitchenPr, {radioButton21_2, radioButton7_2_2_2, radioButton8_2_2_2, radioButton29_2_2},
         "off", checkBox28_2_2},
    };
}

QList<Prefs::SlipCode> Prefs::slipCodes() const
{
    // Each entry pairs a key suffix with its two line edits. The same list drives loading,
    // formSettings and the save keys, so a code added here is handled in all three places.
    return {
        {"BOLD", boldEdit, boldEdit_2},
        {"BOLDOFF", boldOffEdit, boldOffEdit_2},
        {"EMP", empEdit, empEdit_2},
        {"EMPOFF", empOffEdit, empOffEdit_2},
        {"INIT", printerInitEdit, printerInitEdit_2},
        {"EOP", endOfPageEdit, endOfPageEdit_2},
        {"DOUBLE", doubleEdit, doubleEdit_2},
        {"DOUBLEOFF", doubleOffEdit, doubleOffEdit_2},
        {"KICK", lineEdit97, lineEdit96},
        {"CUT", lineEdit69, lineEdit67},
        {"LOGO", lineEdit70, lineEdit68},
    };
}

void Prefs::paintSwatch(QToolButton* button, const QColor& colour)
{
    // A 20-by-20 pixmap filled with the colour becomes the icon. The colour also goes into the
    // button's palette, which is where swatchColour reads it from.
    QPixmap swatch(20, 20);
    swatch.fill(colour);
    button->setIcon(swatch);
    QPalette p = button->palette();
    p.setColor(QPalette::Button, colour);
    button->setPalette(p);
}

QColor Prefs::swatchColour(const QToolButton* button)
{
    return button->palette().color(QPalette::Button);
}

void Prefs::setComboText(QComboBox* combo, const QString& text)
{
    // The match is exact and case-sensitive, so "com1" does not select "COM1". With no match the
    // current item's text is replaced instead, and an empty combo is left unchanged.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->currentIndex() >= 0)
        combo->setItemText(combo->currentIndex(), text);
}

QPushButton* Prefs::bankNoteButton(int note) const
{
    QPushButton* const buttons[] = {bankNoteButton1, bankNoteButton2, bankNoteButton3,
                                    bankNoteButton4, bankNoteButton5, bankNoteButton6};
    // note must be 1 to 6. It is used as a 1-based index into the six buttons.
    return buttons[note - 1];
}

QLineEdit* Prefs::bankNoteValue(int note) const
{
    QLineEdit* const values[] = {Value1Edit, Value2Edit, Value3Edit, Value4Edit, Value5Edit, Value6Edit};
    // note must be 1 to 6, the same 1-based index as bankNoteButton.
    return values[note - 1];
}

QString Prefs::currentUser() const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // With no selected user the result is a null string, so the language log action then ends in a
    // single space.
    return item ? item->text() : QString();
}
