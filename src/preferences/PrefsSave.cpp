// "OK" of the preferences dialog: the change log of the watched values, the settings that are always
// written, the SysInfo row, and only when that succeeded the rest of the settings.
#include "preferences/Prefs.h"

#include "core/FieldCheck.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "preferences/PrefsData.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The largest values of the business details' number columns: DECIMAL(10,4) taxes and markups,
// DECIMAL(10,3) interest; a bank note is an amount of money.
constexpr double kMaxRate = 999999.9999;
constexpr double kMaxInterest = 9999999.999;

// A whole number typed without locale; anything else (5.5 included) is 0.
int plainInteger(const QLineEdit* field)
{
    bool ok = false;
    const int n = field->text().toInt(&ok);
    return ok ? n : 0;
}

QString general(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

void Prefs::logTextChange(const QString& key, const QString& now, const char* action)
{
    const bool stored = Settings::has(key);
    const QString before = stored ? Settings::text(key, QString()) : QString();
    if (!stored || before != now)
        utils->logAction(tr(action), tr("Old:'%1' New:'%2'").arg(before, now), QString(), '2');
}

bool Prefs::readNumbers(Numbers* n)
{
    using Kind = TypedNumber::Kind;
    const QString title = tr("Kelvarin - Preferences");
    if (!FieldCheck::readAll(
            this, title,
            {{Tax1, tr("The first tax"), Kind::Rate, 4, kMaxRate, &n->tax1, false, true},
             {Tax2, tr("The second tax"), Kind::Rate, 4, kMaxRate, &n->tax2, false, true},
             {lineEdit56, tr("The markup of the base price"), Kind::Rate, 4, kMaxRate, &n->markups[0], false, true},
             {lineEdit58, tr("The markup of tier 1"), Kind::Rate, 4, kMaxRate, &n->markups[1], false, true},
             {lineEdit60, tr("The markup of tier 2"), Kind::Rate, 4, kMaxRate, &n->markups[2], false, true},
             {ArrearsEdit, tr("The interest on arrears"), Kind::Percent, 3, kMaxInterest, &n->arrears, false,
              true}}))
        return false;
    for (int note = 1; note <= 6; ++note) {
        if (!FieldCheck::readAll(this, title,
                                 {{bankNoteValue(note), tr("The value of bank note %1").arg(note), Kind::Money, 2,
                                   FieldCheck::kMaxMoney, &n->notes[note - 1], false, true}}))
            return false;
    }
    return true;
}

QVariantList Prefs::sysInfoValues(const Numbers& n) const
{
    return {
        ALINE1->text(),
        ALINE2->text(),
        ALINE3->text(),
        ALINE4->text(),
        ALINE5->text(),
        ALINE6->text(),
        ALINE7->text(),
        InvFooter1->text(),
        InvFooter2->text(),
        RecFooter->text(),
        StatementFooter1->text(),
        StatementFooter2->text(),
        StatementFooter3->text(),
        n.tax1,
        Tax1Name->text(),
        n.tax2,
        Tax2Name->text(),
        HandOverFooter->text().toUpper(),
        TaxMode->currentIndex() == 0 ? QStringLiteral("E") : QStringLiteral("I"),
        lineEdit55->text(),
        n.markups[0],
        lineEdit57->text(),
        n.markups[1],
        lineEdit59->text(),
        n.markups[2],
        plainInteger(RoundingEdit),
        n.arrears,
        plainInteger(MaxStatementDaysEdit),
    };
}

void Prefs::saveSettings()
{
    // The numbers first: a refused one keeps the dialog open with nothing written.
    Numbers numbers;
    if (!readNumbers(&numbers))
        return;

    // 1. The watched values, before anything is written.
    logTextChange(QStringLiteral("/Global/SmtpServer"), SmtpServer->text(), QT_TR_NOOP("Changed SMTP Server"));
    const QString smtpKey = QStringLiteral("/Global/SmtpPort");
    if (Settings::number(smtpKey, 0) != SmtpPort->value())
        utils->logAction(tr("Changed SMTP Port"),
                         tr("Old:'%1' New:'%2'")
                             .arg(Settings::has(smtpKey) ? Settings::text(smtpKey, QString()) : QString(),
                                  QString::number(SmtpPort->value())),
                         QString(), '2');
    logTextChange(QStringLiteral("/Global/FromEmail"), EmailAddress->text(), QT_TR_NOOP("Changed Email Address"));
    logTextChange(QStringLiteral("/Global/BackupCmd"), BackupEdit->text(), QT_TR_NOOP("Changed Backup Media App"));
    const struct {
        const char* key;
        QLineEdit* field;
        const char* action;
    } codes[] = {
        {"/SlipCodes/BOLD", boldEdit, QT_TR_NOOP("Changed slip printer Bold codes")},
        {"/SlipCodes/BOLDOFF", boldOffEdit, QT_TR_NOOP("Changed slip printer BoldOff codes")},
        {"/SlipCodes/EMP", empEdit, QT_TR_NOOP("Changed slip printer Emp. codes")},
        {"/SlipCodes/EMPOFF", empOffEdit, QT_TR_NOOP("Changed slip printer Emp. Off codes")},
        {"/Slip40Codes/BOLD", boldEdit_2, QT_TR_NOOP("Changed slip40 printer Bold codes")},
        {"/Slip40Codes/BOLDOFF", boldOffEdit_2, QT_TR_NOOP("Changed slip40 printer BoldOff codes")},
        {"/Slip40Codes/EMP", empEdit_2, QT_TR_NOOP("Changed slip40 printer Emp. codes")},
        {"/Slip40Codes/EMPOFF", empOffEdit_2, QT_TR_NOOP("Changed slip40 printer Emp. Off codes")},
    };
    for (const auto& c : codes)
        logTextChange(QLatin1String(c.key), c.field->text(), c.action);
    const struct {
        const char* key;
        QToolButton* button;
        const char* action;
    } colours[] = {
        {"/Global/TextColor", TextColor, QT_TR_NOOP("Changed printer black")},
        {"/Global/RedBg", RedBg, QT_TR_NOOP("Changed printer Red")},
        {"/Global/BlueBg", BlueBg, QT_TR_NOOP("Changed printer Blue")},
        {"/Global/DarkBlueBg", DarkBlueBg, QT_TR_NOOP("Changed printer DarkBlue")},
    };
    for (const auto& c : colours)
        logTextChange(QLatin1String(c.key), swatchColour(c.button).name(), c.action);

    // 2. Written every time.
    Settings::write(QStringLiteral("/Global/QtyCheck"), checkBox37_2->isChecked());
    Settings::write(QStringLiteral("/Global/TakeOutChange"), checkBox40->isChecked());
    Settings::write(QStringLiteral("/Global/FullScreen"), checkBox42->isChecked());
    Settings::write(QStringLiteral("/Global/LogActions"), checkBox43->isChecked());
    Settings::write(QStringLiteral("/Global/PrintReceipt"), checkBox45->isChecked());
    Settings::write(QStringLiteral("/Global/SmtpServer"), SmtpServer->text());
    Settings::write(smtpKey, SmtpPort->value());
    Settings::write(QStringLiteral("/Global/FromEmail"), EmailAddress->text());
    Settings::write(QStringLiteral("/Global/BackupCmd"), BackupEdit->text());
    const QList<SlipCode> slips = slipCodes();
    for (const SlipCode& c : slips)
        Settings::write(QStringLiteral("/SlipCodes/") + QLatin1String(c.key), c.slip80->text());
    Settings::write(QStringLiteral("/SlipCodes/BitImage"), comboBox10->currentText());
    for (const SlipCode& c : slips)
        Settings::write(QStringLiteral("/Slip40Codes/") + QLatin1String(c.key), c.slip40->text());
    Settings::write(QStringLiteral("/Slip40Codes/BitImage"), comboBox9->currentText());
    for (const auto& c : colours)
        Settings::write(QLatin1String(c.key), swatchColour(c.button).name());
    // With no colour mode chosen (a stored number the radios do not know) the stored one stays.
    if (buttonModeButtons->checkedId() >= 0)
        Settings::write(QStringLiteral("/Global/ButtonColourMode"), buttonModeButtons->checkedId());

    // 3. and 4. Printer modes, the print logo after the receipt printer's, and the preview flags.
    const char* const words[] = {nullptr, "page", "slip"};
    for (const Printer& p : printers()) {
        QString mode = QStringLiteral("slip40");
        for (int i = 0; i < 3; ++i) {
            if (p.radios[i]->isChecked()) {
                mode = QLatin1String(i == 0 ? p.firstWord : words[i]);
                break;
            }
        }
        Settings::write(QLatin1String(p.group) + QStringLiteral("/Mode"), mode);
        if (QLatin1String(p.group) == QLatin1String("/ReceiptPrinter"))
            Settings::write(QStringLiteral("/Global/PrintLogo"), logoPath);
    }
    for (const Printer& p : printers()) {
        if (p.preview)
            Settings::write(QLatin1String(p.group) + QStringLiteral("/Preview"),
                            p.preview->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }

    // 5. and 6. The business details; a failure keeps the dialog open and writes nothing more.
    QSqlQuery q(utils->db());
    if (!PrefsData::writeSysInfo(q, sysInfoValues(numbers))) {
        utils->showDBError(q);
        return;
    }
    saveAfterSysInfo(numbers);
}

void Prefs::saveAfterSysInfo(const Numbers& numbers)
{
    // 7. Bank-note values.
    for (int note = 1; note <= 6; ++note)
        Settings::write(QStringLiteral("/Global/BankNote%1Value").arg(note), numbers.notes[note - 1]);

    // 8. The three business numbers that are watched.
    const double newRounding = utils->strNum(RoundingEdit->text());
    if (double(rounding) != newRounding)
        utils->logAction(tr("Changed Rounding"),
                         tr("Old:'%1' New:'%2'").arg(QString::number(rounding), general(newRounding)), QString(), '2');
    const double newArrears = numbers.arrears;
    if (arrearsInterest != newArrears)
        utils->logAction(tr("Changed Arrears Interest"),
                         tr("Old:'%1' New:'%2'").arg(general(arrearsInterest), general(newArrears)), QString(), '2');
    const double newDays = utils->strNum(MaxStatementDaysEdit->text());
    if (double(maxStatementDays) != newDays)
        utils->logAction(tr("Changed Max Statement days"),
                         tr("Old:'%1' New:'%2'").arg(QString::number(maxStatementDays), general(newDays)), QString(),
                         '2');

    // 9. Preview and report sizes.
    const struct {
        const char* key;
        QSpinBox* box;
    } sizes[] = {{"/Misc/PreviewFontSize", spinBox3},    {"/Misc/PreviewWidth", spinBox4},
                 {"/Misc/PreviewHeight", spinBox5},      {"/Misc/RichTextFontSize", spinBox3_2},
                 {"/Misc/RichTextWidth", spinBox4_2},    {"/Misc/RichTextHeight", spinBox5_2},
                 {"/Misc/RichTextZoom", spinBox9},       {"/Misc/RichTextLines", spinBox10}};
    for (const auto& s : sizes)
        Settings::write(QLatin1String(s.key), s.box->value());

    // 10. Serial ports and speeds, written only when changed.
    const struct {
        const char* key;
        QComboBox* combo;
        const char* action;
    } devices[] = {
        {"/Global/DisplayPole", comboBox4, QT_TR_NOOP("Display Pole Changed")},
        {"/Global/DisplaySpeed", comboBox6, QT_TR_NOOP("Display Pole Speed Changed")},
        {"/Global/CashDraw", comboBox5, QT_TR_NOOP("Cash Drawer Changed")},
        {"/Global/CashDrawSpeed", comboBox7, QT_TR_NOOP("Cash Draw Speed Changed")},
    };
    for (const auto& d : devices) {
        const QString key = QLatin1String(d.key);
        if (Settings::has(key) && Settings::text(key, QString()) == d.combo->currentText())
            continue;
        logTextChange(key, d.combo->currentText(), d.action);
        Settings::write(key, d.combo->currentText());
    }

    // 11. DTR-DSR flags: any stored text but "No" counts as on.
    const struct {
        const char* key;
        QCheckBox* box;
        const char* action;
    } flags[] = {
        {"/Global/DisplayDSR", checkBox30, QT_TR_NOOP("Display Pole DTR-DSR Changed")},
        {"/Global/CashDrawDSR", checkBox31, QT_TR_NOOP("Cas Drawer DTR-DSR Changed")},
    };
    for (const auto& f : flags) {
        const QString key = QLatin1String(f.key);
        const QString stored = Settings::text(key, QStringLiteral("No"));
        if (f.box->isChecked() == (stored != QLatin1String("No")))
            continue;
        const QString now = f.box->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
        utils->logAction(tr(f.action), tr("Old:'%1' New:'%2'").arg(stored, now), QString(), '2');
        Settings::write(key, now);
    }

    // 12. Language.
    const QString languageKey = QStringLiteral("/Global/i18n");
    const QString language = languages.value(LangComboBox->currentText());
    const bool languageStored = Settings::has(languageKey);
    const QString oldLanguage = languageStored ? Settings::text(languageKey, QString()) : QString();
    if (!languageStored || oldLanguage != language) {
        utils->logAction(tr("Changed Language") + QLatin1Char(' ') + currentUser(),
                         tr("Old:'%1' New:'%2'").arg(oldLanguage, language), QString(), '2');
        Settings::write(languageKey, language);
    }

    // 13. and 14. The payment links: the switch when changed, the details only while switched on.
    const QString snapKey = QStringLiteral("/Global/SnapScan/Enabled");
    if (Settings::flag(snapKey, false) != groupBoxSnapScan->isChecked()) {
        utils->logAction(groupBoxSnapScan->isChecked() ? tr("Enabled SnapScan interface")
                                                       : tr("Disabled SnapScan interface"),
                         QString(), QString(), '2');
        Settings::write(snapKey, groupBoxSnapScan->isChecked());
    }
    const auto writeIfChanged = [this](const char* key, const QString& now, const char* action) {
        const QString k = QLatin1String(key);
        if (Settings::has(k) && Settings::text(k, QString()) == now)
            return;
        logTextChange(k, now, action);
        Settings::write(k, now);
    };
    if (groupBoxSnapScan->isChecked()) {
        writeIfChanged("/Global/SnapScan/Host", snapScanServer->text(), QT_TR_NOOP("Changed SnapScan Server"));
        writeIfChanged("/Global/SnapScan/MerchantId", snapScanMerchantId->text(),
                       QT_TR_NOOP("Changed SnapScan Merchant Id"));
    }
    const QString semperKey = QStringLiteral("/Global/Semper/Enabled");
    if (Settings::flag(semperKey, false) != groupBox27->isChecked()) {
        utils->logAction(groupBox27->isChecked() ? tr("Enabled Semper interface") : tr("Disabled Semper interface"),
                         QString(), QString(), '2');
        Settings::write(semperKey, groupBox27->isChecked());
    }
    if (groupBox27->isChecked()) {
        const QString portKey = QStringLiteral("/Global/Semper/Port");
        const int port = Settings::number(portKey, 1600);
        if (port != semperPort->value()) {
            utils->logAction(tr("Changed Semper port"),
                             tr("Old:'%1' New:'%2'").arg(QString::number(port), QString::number(semperPort->value())),
                             QString(), '2');
            Settings::write(portKey, semperPort->value());
        }
        writeIfChanged("/Global/Semper/Host", semperServer->text(), QT_TR_NOOP("Changed Semper Server"));
        writeIfChanged("/Global/Semper/Term", semperTerm->text(), QT_TR_NOOP("Changed Semper Terminal Id"));
        const QString versionKey = QStringLiteral("/Global/Semper/NewVersion");
        if (Settings::flag(versionKey, true) != semperVers->isChecked()) {
            utils->logAction(semperVers->isChecked() ? tr("Enabled New Semper Version")
                                                     : tr("Disabled New Semper Version"),
                             QString(), QString(), '2');
            Settings::write(versionKey, semperVers->isChecked());
        }
    }

    // 15. Done: the document engine is built again on the new printer settings and logo.
    utils->logAction(QStringLiteral("Config"), QStringLiteral("Settings saved"), QString(), '0');
    utils->newDocPrint();
    done(0);
}
