#pragma once

#include "preferences/PrefsGui.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The preferences dialog: the settings store and the SysInfo row of business details, the users and
// their rights, the printers, languages, styles, pictures and colours. The constructor fills every
// widget (PrefsOpen.cpp); "OK" stores settings and SysInfo (PrefsSave.cpp); the printer set-ups
// (PrefsPrinters.cpp), the user commands (PrefsUsers.cpp) and the picture and bank-note choices
// (PrefsLook.cpp) store at once.
class Prefs : public PrefsGui
{
    Q_OBJECT

public:
    explicit Prefs(QWidget* parent = nullptr, const char* name = nullptr);
    ~Prefs() override;

    // Display name of a language -> the base name of its translation file ("English" -> "English").
    QHash<QString, QString> languages;
    // The print logo's file.
    QString logoPath;
    // SysInfo values as loaded, for the change log of the save.
    int rounding = 0;
    double arrearsInterest = 0;
    int maxStatementDays = 0;

    // Refills the user list from Personel, selects the user again and the stored language.
    virtual void reloadData();
    // The chosen bank-note picture; empty when the chooser was cancelled.
    QString getBankNotePath();

public Q_SLOTS:
    void receiptPrinterSetup() override;
    void mailPrinterSetup() override;
    void invoicePrinterSetup() override;
    void labelPrinterSetup() override;
    void kitchenPrinterSetup() override;
    void saveSettings() override;
    void updateUser() override;
    void newUser() override;
    void deleteUser() override;
    void unlockLogin() override;
    void userSelected(const QString& name) override;
    void applyStyle(const QString& text) override;
    void applyLang(const QString& name) override;
    void logoBrowse() override;
    void note1Browse() override;
    void note2Browse() override;
    void note3Browse() override;
    void note4Browse() override;
    void note5Browse() override;
    void note6Browse() override;
    void TextColorSelect() override;
    void RedBgSelect() override;
    void BlueBgSelect() override;
    void DarkBlueBgSelect() override;

public:
    // One printer kind of the "Printers && &Email" tab: its settings group, name field, mode radios
    // (first word, "page", "slip", "slip40") and preview box (none for the mail printer).
    struct Printer {
        const char* group;
        QLineEdit* name;
        QRadioButton* radios[4];
        const char* firstWord;
        QCheckBox* preview;
    };
    // In the order the opening and the save go through them: Receipt, Mail, Invoice, Label, Kitchen.
    QList<Printer> printers() const;

    // A slip code key (under "/SlipCodes/" or "/Slip40Codes/") with its 80- and 40-column fields.
    struct SlipCode {
        const char* key;
        QLineEdit* slip80;
        QLineEdit* slip40;
    };
    QList<SlipCode> slipCodes() const;

    // Shows `colour` on a colour button: its background, and a 20 x 20 swatch.
    static void paintSwatch(QToolButton* button, const QColor& colour);
    // The colour a colour button holds.
    static QColor swatchColour(const QToolButton* button);
    // A combo box takes `text`: the equal item is chosen, else the current item reads `text`.
    static void setComboText(QComboBox* combo, const QString& text);

private:
    // The opening's steps; false where it stopped early (and "OK" stays disabled).
    bool load();
    // The SysInfo row into the widgets; false when there was none or the query failed (shown).
    bool loadSysInfo();
    void loadSettings();
    void loadLists();
    void loadBankNotes();

    // The printer set-up of the kind with settings group `group`: runs the print dialog on the stored choice and stores the
    // accepted one at once.
    void printerSetup(const char* group, const QString& action, const QString& info);
    // The picture choice of bank note `note` (1 to 6); `askRemove` asks whether to remove the picture
    // when the chooser is cancelled.
    void noteBrowse(int note, bool askRemove);
    void colourSelect(QToolButton* button);
    // Writes a change-log row when the stored text of `key` differs from `now` (a key never written
    // differs from every text).
    void logTextChange(const QString& key, const QString& now, const char* action);
    // The dialog's numbers as read, all of them before anything is saved.
    struct Numbers {
        double tax1 = 0;
        double tax2 = 0;
        double markups[3] = {0, 0, 0};
        double arrears = 0;
        double notes[6] = {0, 0, 0, 0, 0, 0};
    };
    // False after a message naming the first field that is refused; an empty field is 0.
    bool readNumbers(Numbers* numbers);
    // The save's steps after the SysInfo row.
    void saveAfterSysInfo(const Numbers& numbers, const QVariantMap& form);
    // Every settings key the save writes, with the value the form holds for it now, as the save
    // writes it (a bank note's value as its field's text).
    QVariantMap formSettings() const;
    // Whether the form's value of `key` differs from what the dialog showed.
    bool edited(const QVariantMap& form, const QString& key) const;
    // Writes `value` under `key`; the form's value counts as shown from now on, so another "OK" after
    // a failed save does not log it again.
    void store(const QVariantMap& form, const QString& key, const QVariant& value);
    // Logs and stores a text value (and the like) that the form has changed.
    void storeText(const QVariantMap& form, const QString& key, const char* action);
    // formSettings() as the dialog opened: the stored values as the form shows them, an absent key as
    // the default in effect. "OK" writes a key only when its field differs from this, so a dialog
    // confirmed unchanged changes nothing the program reads and adds no key to the settings.
    QVariantMap shown;
    QVariantList sysInfoValues(const Numbers& numbers) const;
    // The SysInfo fields' texts, one per column of PrefsData::sysInfoColumns(): a column is written only
    // when its field's text differs from the one shown as the dialog opened, so a dialog confirmed
    // unchanged leaves the row (and another station's change to it meanwhile) as it is.
    QStringList sysInfoTexts() const;
    QStringList sysInfoShown;
    QPushButton* bankNoteButton(int note) const;
    QLineEdit* bankNoteValue(int note) const;
    QString currentUser() const;
};
