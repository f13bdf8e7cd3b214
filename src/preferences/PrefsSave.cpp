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
    // toInt reports failure through ok for empty, decimal or out-of-range text, and that case goes
    // to SysInfo as 0. "-3" still gives -3.
    const int n = field->text().toInt(&ok);
    return ok ? n : 0;
}

QString general(double value)
{
    // Gives up to six significant digits for the log rows: 0.125 stays "0.125", and 1234567
    // becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}

} // namespace

void Prefs::logTextChange(const QString& key, const QString& now, const char* action)
{
    // A key that was never stored is logged even when the new text is empty, with an empty old
    // value. A stored key is logged only when its text differs.
    const bool stored = Settings::has(key);
    const QString before = stored ? Settings::text(key, QString()) : QString();
    if (!stored || before != now)
        utils->logAction(tr(action), tr("Old:'%1' New:'%2'").arg(before, now), QString(), '2');
}

bool Prefs::edited(const QVariantMap& form, const QString& key) const
{
    // Compares the value in form with the one captured when the dialog was shown or last stored. A
    // key missing from shown gives an invalid QVariant and so counts as edited.
    return form.value(key) != shown.value(key);
}

void Prefs::store(const QVariantMap& form, const QString& key, const QVariant& value)
{
    // The written value may differ from the form's, as with a parsed bank-note number. shown
    // records the form's value, so edited turns false for this key afterwards.
    Settings::write(key, value);
    shown.insert(key, form.value(key));
}

void Prefs::storeText(const QVariantMap& form, const QString& key, const char* action)
{
    // An unedited key is neither logged nor written, even if its stored text differs from what is
    // shown.
    if (!edited(form, key))
        return;
    const QString now = form.value(key).toString();
    logTextChange(key, now, action);
    store(form, key, now);
}

QVariantMap Prefs::formSettings() const
{
    QVariantMap f;
    f.insert(QStringLiteral("/Global/QtyCheck"), checkBox37_2->isChecked());
    f.insert(QStringLiteral("/Global/TakeOutChange"), checkBox40->isChecked());
    f.insert(QStringLiteral("/Global/FullScreen"), checkBox42->isChecked());
    f.insert(QStringLiteral("/Global/LogActions"), checkBox43->isChecked());
    f.insert(QStringLiteral("/Global/PrintReceipt"), checkBox45->isChecked());
    f.insert(QStringLiteral("/Global/SmtpServer"), SmtpServer->text());
    f.insert(QStringLiteral("/Global/SmtpPort"), SmtpPort->value());
    f.insert(QStringLiteral("/Global/FromEmail"), EmailAddress->text());
    f.insert(QStringLiteral("/Global/BackupCmd"), BackupEdit->text());
    const QList<SlipCode> slips = slipCodes();
    for (const SlipCode& c : slips) {
        f.insert(QStringLiteral("/SlipCodes/") + QLatin1String(c.key), c.slip80->text());
        f.insert(QStringLiteral("/Slip40Codes/") + QLatin1String(c.key), c.slip40->text());
    }
    f.insert(QStringLiteral("/SlipCodes/BitImage"), comboBox10->currentText());
    f.insert(QStringLiteral("/Slip40Codes/BitImage"), comboBox9->currentText());
    f.insert(QStringLiteral("/Global/TextColor"), swatchColour(TextColor).name());
    f.insert(QStringLiteral("/Global/RedBg"), swatchColour(RedBg).name());
    f.insert(QStringLiteral("/Global/BlueBg"), swatchColour(BlueBg).name());
    f.insert(QStringLiteral("/Global/DarkBlueBg"), swatchColour(DarkBlueBg).name());
    // -1 while no colour mode is chosen (a stored number the radios do not know).
    f.insert(QStringLiteral("/Global/ButtonColourMode"), buttonModeButtons->checkedId());

    // Index 0 takes the printer's own first word from printers(), so its slot here is nullptr. For
    // example, a label printer with radio 0 checked gives "off", radio 2 gives "slip", and none of
    // the first three gives "slip40".
    const char* const words[] = {nullptr, "page", "slip"};
    for (const Printer& p : printers()) {
        // The first of the three words that is checked; none of them is the 40-column slip.
        QString mode = QStringLiteral("slip40");
        for (int i = 0; i < 3; ++i) {
            if (p.radios[i]->isChecked()) {
                mode = QLatin1String(i == 0 ? p.firstWord : words[i]);
                break;
            }
        }
        f.insert(QLatin1String(p.group) + QStringLiteral("/Mode"), mode);
        if (p.preview)
            f.insert(QLatin1String(p.group) + QStringLiteral("/Preview"),
                     p.preview->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }
    // The logo comes from the member set at load, not from a widget.
    f.insert(QStringLiteral("/Global/PrintLogo"), logoPath);

    // Bank-note values enter as trimmed text, so spaces added around a value are not an edit. The
    // number saved for an edited note comes from readNumbers.
    for (int note = 1; note <= 6; ++note)
        f.insert(QStringLiteral("/Global/BankNote%1Value").arg(note), bankNoteValue(note)->text().trimmed());
    const struct {
        const char* key;
        QSpinBox* box;
    } sizes[] = {{"/Misc/PreviewFontSize", spinBox3},    {"/Misc/PreviewWidth", spinBox4},
                 {"/Misc/PreviewHeight", spinBox5},      {"/Misc/RichTextFontSize", spinBox3_2},
                 {"/Misc/RichTextWidth", spinBox4_2},    {"/Misc/RichTextHeight", spinBox5_2},
                 {"/Misc/RichTextZoom", spinBox9},       {"/Misc/RichTextLines", spinBox10}};
    for (const auto& s : sizes)
        f.insert(QLatin1String(s.key), s.box->value());
    f.insert(QStringLiteral("/Global/DisplayPole"), comboBox4->currentText());
    f.insert(QStringLiteral("/Global/DisplaySpeed"), comboBox6->currentText());
    f.insert(QStringLiteral("/Global/CashDraw"), comboBox5->currentText());
    f.insert(QStringLiteral("/Global/CashDrawSpeed"), comboBox7->currentText());
    f.insert(QStringLiteral("/Global/DisplayDSR"), checkBox30->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    f.insert(QStringLiteral("/Global/CashDrawDSR"), checkBox31->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    // The combo's language name is turned back into the file code that loadLists mapped, such as
    // "German" to "de".
    f.insert(QStringLiteral("/Global/i18n"), languages.value(LangComboBox->currentText()));

    f.insert(QStringLiteral("/Global/SnapScan/Enabled"), groupBoxSnapScan->isChecked());
    f.insert(QStringLiteral("/Global/SnapScan/Host"), snapScanServer->text());
    f.insert(QStringLiteral("/Global/SnapScan/MerchantId"), snapScanMerchantId->text());
    f.insert(QStringLiteral("/Global/Semper/Enabled"), groupBox27->isChecked());
    f.insert(QStringLiteral("/Global/Semper/Port"), semperPort->value());
    f.insert(QStringLiteral("/Global/Semper/Host"), semperServer->text());
    f.insert(QStringLiteral("/Global/Semper/Term"), semperTerm->text());
    f.insert(QStringLiteral("/Global/Semper/NewVersion"), semperVers->isChecked());
    return f;
}

bool Prefs::readNumbers(Numbers* n)
{
    using Kind = TypedNumber::Kind;
    // Every number field is parsed before anything is saved. Any refusal returns false at once, so
    // the fields after it, including later bank notes, are not checked.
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
        // Each bank note is read with its own call, in note order, into notes[note - 1] and capped
        // at FieldCheck::kMaxMoney.
        if (!FieldCheck::readAll(this, title,
                                 {{bankNoteValue(note), tr("The value of bank note %1").arg(note), Kind::Money, 2,
                                   FieldCheck::kMaxMoney, &n->notes[note - 1], false, true}}))
            return false;
    }
    return true;
}

QStringList Prefs::sysInfoTexts() const
{
    // The 28 texts follow loadSysInfo's column order, and a position in this list is the column
    // index handed to writeSysInfo. The tax mode appears as its combo index ("0" or "1") so that a
    // changed choice shows up as a changed entry.
    return {ALINE1->text(),           ALINE2->text(),           ALINE3->text(),
            ALINE4->text(),           ALINE5->text(),           ALINE6->text(),
            ALINE7->text(),           InvFooter1->text(),       InvFooter2->text(),
            RecFooter->text(),        StatementFooter1->text(), StatementFooter2->text(),
            StatementFooter3->text(), Tax1->text(),             Tax1Name->text(),
            Tax2->text(),             Tax2Name->text(),         HandOverFooter->text(),
            QString::number(TaxMode->currentIndex()), lineEdit55->text(), lineEdit56->text(),
            lineEdit57->text(),       lineEdit58->text(),       lineEdit59->text(),
            lineEdit60->text(),       RoundingEdit->text(),     ArrearsEdit->text(),
            MaxStatementDaysEdit->text()};
}

QVariantList Prefs::sysInfoValues(const Numbers& n) const
{
    // Same order and length as sysInfoTexts, but with the numbers parsed by readNumbers, the
    // handover footer upper-cased, the tax mode as "E" or "I", and rounding and statement days as
    // plain integers.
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

    // Only what the person changed is logged and written: a value left as the dialog showed it stays
    // as it is stored, or absent (its default in effect).
    const QVariantMap form = formSettings();

    // 1. The watched values, before anything is written.
    const QString smtpKey = QStringLiteral("/Global/SmtpPort");
    const struct {
        const char* key;
        const char* action;
    } watched[] = {
        {"/Global/SmtpServer", QT_TR_NOOP("Changed SMTP Server")},
        {"/Global/SmtpPort", QT_TR_NOOP("Changed SMTP Port")},
        {"/Global/FromEmail", QT_TR_NOOP("Changed Email Address")},
        {"/Global/BackupCmd", QT_TR_NOOP("Changed Backup Media App")},
        {"/SlipCodes/BOLD", QT_TR_NOOP("Changed slip printer Bold codes")},
        {"/SlipCodes/BOLDOFF", QT_TR_NOOP("Changed slip printer BoldOff codes")},
        {"/SlipCodes/EMP", QT_TR_NOOP("Changed slip printer Emp. codes")},
        {"/SlipCodes/EMPOFF", QT_TR_NOOP("Changed slip printer Emp. Off codes")},
        {"/Slip40Codes/BOLD", QT_TR_NOOP("Changed slip40 printer Bold codes")},
        {"/Slip40Codes/BOLDOFF", QT_TR_NOOP("Changed slip40 printer BoldOff codes")},
        {"/Slip40Codes/EMP", QT_TR_NOOP("Changed slip40 printer Emp. codes")},
        {"/Slip40Codes/EMPOFF", QT_TR_NOOP("Changed slip40 printer Emp. Off codes")},
        {"/Global/TextColor", QT_TR_NOOP("Changed printer black")},
        {"/Global/RedBg", QT_TR_NOOP("Changed printer Red")},
        {"/Global/BlueBg", QT_TR_NOOP("Changed printer Blue")},
        {"/Global/DarkBlueBg", QT_TR_NOOP("Changed printer DarkBlue")},
    };
    // Only keys edited since the dialog was shown are passed on. logTextChange then checks the
    // stored text, and it logs even an unchanged text when the key was never stored.
    for (const auto& w : watched) {
        const QString key = QLatin1String(w.key);
        if (!edited(form, key))
            continue;
        // The port's row shows the stored text as its old value.
        logTextChange(key, form.value(key).toString(), w.action);
    }

    // 2. The switches, e-mail, backup command, slip codes, colours and colour mode.
    QStringList first = {QStringLiteral("/Global/QtyCheck"),   QStringLiteral("/Global/TakeOutChange"),
                         QStringLiteral("/Global/FullScreen"), QStringLiteral("/Global/LogActions"),
                         QStringLiteral("/Global/PrintReceipt"), QStringLiteral("/Global/SmtpServer"),
                         smtpKey,                              QStringLiteral("/Global/FromEmail"),
                         QStringLiteral("/Global/BackupCmd")};
    // The slip keys are built from slipCodes() for both groups, plus each group's BitImage key,
    // which matches the keys formSettings filled.
    for (const char* group : {"/SlipCodes/", "/Slip40Codes/"}) {
        for (const SlipCode& c : slipCodes())
            first << QLatin1String(group) + QLatin1String(c.key);
        first << QLatin1String(group) + QStringLiteral("BitImage");
    }
    first << QStringLiteral("/Global/TextColor") << QStringLiteral("/Global/RedBg") << QStringLiteral("/Global/BlueBg")
          << QStringLiteral("/Global/DarkBlueBg");
    for (const QString& key : std::as_const(first)) {
        if (edited(form, key))
            store(form, key, form.value(key));
    }
    // With no colour mode chosen (a stored number the radios do not know) the stored one stays.
    const QString colourKey = QStringLiteral("/Global/ButtonColourMode");
    // For example, a stored 7 with no radio of id 7 shows no choice. checkedId gives -1, which
    // fails the test, so 7 stays stored.
    if (edited(form, colourKey) && form.value(colourKey).toInt() >= 0)
        store(form, colourKey, form.value(colourKey));

    // 3. and 4. Printer modes, the print logo after the receipt printer's, and the preview flags.
    const QList<Printer> all = printers();
    for (const Printer& p : all) {
        const QString key = QLatin1String(p.group) + QStringLiteral("/Mode");
        if (edited(form, key))
            store(form, key, form.value(key));
        const QString logoKey = QStringLiteral("/Global/PrintLogo");
        // The value written is the logoPath member, the same text formSettings put in form, so
        // shown and the stored value agree afterwards.
        if (QLatin1String(p.group) == QLatin1String("/ReceiptPrinter") && edited(form, logoKey))
            store(form, logoKey, logoPath);
    }
    for (const Printer& p : all) {
        const QString key = QLatin1String(p.group) + QStringLiteral("/Preview");
        // The mail printer has no preview key in form, so the p.preview test skips it before
        // edited is asked.
        if (p.preview && edited(form, key))
            store(form, key, form.value(key));
    }

    // 5. and 6. The business details; a failure keeps the dialog open and writes nothing more.
    const QStringList texts = sysInfoTexts();
    // Collects the SysInfo fields whose text differs from the loaded snapshot. Changing only the
    // second tax name, for example, gives [16]. sysInfoShown.value returns an empty string past
    // its end.
    QList<int> changed;
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i) != sysInfoShown.value(i))
            changed << i;
    }
    QSqlQuery q(utils->db());
    // With no changed column nothing is sent to the database, and the remaining steps still run.
    if (!changed.isEmpty()) {
        // On failure the error is shown and the dialog stays open. Steps 2 to 4 are already stored
        // and recorded in shown, so a second OK retries only what still differs.
        if (!PrefsData::writeSysInfo(q, sysInfoValues(numbers), changed)) {
            utils->showDBError(q);
            return;
        }
        // The snapshot moves forward only after a successful write, so a failed write keeps those
        // columns marked as changed.
        sysInfoShown = texts;
    }
    saveAfterSysInfo(numbers, form);
}

void Prefs::saveAfterSysInfo(const Numbers& numbers, const QVariantMap& form)
{
    // 7. Bank-note values.
    for (int note = 1; note <= 6; ++note) {
        // An edited note is written as the double parsed by readNumbers, not as the typed text.
        const QString key = QStringLiteral("/Global/BankNote%1Value").arg(note);
        if (edited(form, key))
            store(form, key, numbers.notes[note - 1]);
    }

    // 8. The three business numbers that are watched.
    const double newRounding = utils->strNum(RoundingEdit->text());
    if (double(rounding) != newRounding)
        utils->logAction(tr("Changed Rounding"),
                         tr("Old:'%1' New:'%2'").arg(QString::number(rounding), general(newRounding)), QString(), '2');
    // Arrears uses the number readNumbers parsed and compares it exactly, as a double, with the
    // loaded value.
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
    for (const char* key : {"/Misc/PreviewFontSize", "/Misc/PreviewWidth", "/Misc/PreviewHeight",
                            "/Misc/RichTextFontSize", "/Misc/RichTextWidth", "/Misc/RichTextHeight",
                            "/Misc/RichTextZoom", "/Misc/RichTextLines"}) {
        if (edited(form, QLatin1String(key)))
            store(form, QLatin1String(key), form.value(QLatin1String(key)));
    }

    // 10. Serial ports and speeds.
    storeText(form, QStringLiteral("/Global/DisplayPole"), QT_TR_NOOP("Display Pole Changed"));
    storeText(form, QStringLiteral("/Global/DisplaySpeed"), QT_TR_NOOP("Display Pole Speed Changed"));
    storeText(form, QStringLiteral("/Global/CashDraw"), QT_TR_NOOP("Cash Drawer Changed"));
    storeText(form, QStringLiteral("/Global/CashDrawSpeed"), QT_TR_NOOP("Cash Draw Speed Changed"));

    // 11. DTR-DSR flags: any stored text but "No" counts as on, and the row shows it as stored.
    const struct {
        const char* key;
        const char* action;
    } flags[] = {
        {"/Global/DisplayDSR", QT_TR_NOOP("Display Pole DTR-DSR Changed")},
        {"/Global/CashDrawDSR", QT_TR_NOOP("Cas Drawer DTR-DSR Changed")},
    };
    for (const auto& f : flags) {
        const QString key = QLatin1String(f.key);
        if (!edited(form, key))
            continue;
        const QString now = form.value(key).toString();
        // When the key is absent the old value logged is "No", whatever default the dialog showed.
        utils->logAction(tr(f.action), tr("Old:'%1' New:'%2'").arg(Settings::text(key, QStringLiteral("No")), now),
                         QString(), '2');
        store(form, key, now);
    }

    // 12. Language.
    const QString languageKey = QStringLiteral("/Global/i18n");
    // The old code is empty when the key is not stored. The action text gets the selected user's
    // name appended.
    if (edited(form, languageKey)) {
        const QString oldLanguage = Settings::has(languageKey) ? Settings::text(languageKey, QString()) : QString();
        const QString language = form.value(languageKey).toString();
        utils->logAction(tr("Changed Language") + QLatin1Char(' ') + currentUser(),
                         tr("Old:'%1' New:'%2'").arg(oldLanguage, language), QString(), '2');
        store(form, languageKey, language);
    }

    // 13. and 14. The payment links: the switch when changed, the details only while switched on.
    const QString snapKey = QStringLiteral("/Global/SnapScan/Enabled");
    // The switch is logged and stored whenever it was flipped, even when the details below are not
    // written.
    if (edited(form, snapKey)) {
        utils->logAction(groupBoxSnapScan->isChecked() ? tr("Enabled SnapScan interface")
                                                       : tr("Disabled SnapScan interface"),
                         QString(), QString(), '2');
        store(form, snapKey, groupBoxSnapScan->isChecked());
    }
    // Host and merchant id are written only while the switch is on. Edits made with the switch off
    // are not written.
    if (groupBoxSnapScan->isChecked()) {
        storeText(form, QStringLiteral("/Global/SnapScan/Host"), QT_TR_NOOP("Changed SnapScan Server"));
        storeText(form, QStringLiteral("/Global/SnapScan/MerchantId"), QT_TR_NOOP("Changed SnapScan Merchant Id"));
    }
    const QString semperKey = QStringLiteral("/Global/Semper/Enabled");
    if (edited(form, semperKey)) {
        utils->logAction(groupBox27->isChecked() ? tr("Enabled Semper interface") : tr("Disabled Semper interface"),
                         QString(), QString(), '2');
        store(form, semperKey, groupBox27->isChecked());
    }
    if (groupBox27->isChecked()) {
        const QString portKey = QStringLiteral("/Global/Semper/Port");
        if (edited(form, portKey)) {
            // The port's old value is the stored number, or 1600 when absent, regardless of the
            // default the dialog showed on load.
            utils->logAction(tr("Changed Semper port"),
                             tr("Old:'%1' New:'%2'")
                                 .arg(QString::number(Settings::number(portKey, 1600)),
                                      QString::number(semperPort->value())),
                             QString(), '2');
            store(form, portKey, semperPort->value());
        }
        storeText(form, QStringLiteral("/Global/Semper/Host"), QT_TR_NOOP("Changed Semper Server"));
        storeText(form, QStringLiteral("/Global/Semper/Term"), QT_TR_NOOP("Changed Semper Terminal Id"));
        const QString versionKey = QStringLiteral("/Global/Semper/NewVersion");
        if (edited(form, versionKey)) {
            utils->logAction(semperVers->isChecked() ? tr("Enabled New Semper Version")
                                                     : tr("Disabled New Semper Version"),
                             QString(), QString(), '2');
            store(form, versionKey, semperVers->isChecked());
        }
    }

    // 15. Done: the document engine is built again on the new printer settings and logo.
    utils->logAction(QStringLiteral("Config"), QStringLiteral("Settings saved"), QString(), '0');
    utils->newDocPrint();
    // The dialog closes only here, after every step has run. The early returns in saveSettings
    // leave it open.
    done(0);
}
