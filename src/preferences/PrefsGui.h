/*
 * Declares the preferences form as a QDialog whose widget members start null and are created by
 * the private build steps, one per tab, with connectSignals wiring them to the slots. Widget texts
 * are not set where widgets are made: caption() appends each source string to m_captions, and
 * languageChange() replays the whole list through tr(), so installing another translator and
 * calling languageChange() again retranslates the form. The slots are virtual, so a subclass such
 * as Prefs supplies their bodies while the wiring stays here.
 */
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The form of the preferences dialog: every widget on four tabs, their texts and the wiring of their
// signals to the dialog's slots, which do nothing here. `Prefs` fills the widgets and overrides the
// slots. Members are named after the widgets' object names.
//
// Built in two files: PrefsGui.cpp (widgets, layouts, connections) and PrefsGuiTexts.cpp (texts).
class PrefsGui : public QDialog
{
    Q_OBJECT

public:
    explicit PrefsGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});
    ~PrefsGui() override;

    // --- frame
    QTabWidget* TabWidget3 = nullptr;
    QPushButton* PushButton12 = nullptr; // "OK"
    QWidget* tab = nullptr;              // "&SysInfo"
    QWidget* tab_2 = nullptr;            // "&Personnel"
    QWidget* tab_3 = nullptr;            // "Printers && &Email"
    QWidget* TabPage = nullptr;          // "&Misc"

    // --- "&SysInfo"
    QGroupBox* groupBox20 = nullptr;
    QLineEdit* ALINE1 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLineEdit* ALINE2 = nullptr;
    QLineEdit* ALINE3 = nullptr;
    QLineEdit* ALINE4 = nullptr;
    QLineEdit* ALINE5 = nullptr;
    QLineEdit* ALINE6 = nullptr;
    QLineEdit* ALINE7 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QLineEdit* RecFooter = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLineEdit* InvFooter1 = nullptr;
    QLineEdit* InvFooter2 = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QLineEdit* StatementFooter1 = nullptr;
    QLineEdit* StatementFooter2 = nullptr;
    QLineEdit* StatementFooter3 = nullptr;
    QGroupBox* groupBox14 = nullptr;
    QLineEdit* HandOverFooter = nullptr;
    QGroupBox* groupBox18_3 = nullptr;
    QComboBox* LangComboBox = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    // Holds "Exclusive" then "Inclusive"; Prefs::applyLang clears and refills it in that order
    // after a language change and restores the previous index, so readers should go by
    // currentIndex, not by the text, which changes with the language.
    QComboBox* TaxMode = nullptr;
    // Prefs::applyLang reads this as a rate with four decimals before the translator changes and
    // writes it back in the program's figure format afterwards; a text that does not read stays as
    // typed, so saving can name it instead of storing 0. Tax2, lineEdit56, lineEdit58 and
    // lineEdit60 are handled the same way.
    QLineEdit* Tax1 = nullptr;
    QLineEdit* Tax1Name = nullptr;
    QLineEdit* Tax2 = nullptr;
    QLineEdit* Tax2Name = nullptr;
    QGroupBox* groupBox21 = nullptr;
    QGroupBox* groupBox22 = nullptr;
    QLineEdit* lineEdit55 = nullptr;
    QLineEdit* lineEdit56 = nullptr;
    QGroupBox* groupBox22_2 = nullptr;
    QLineEdit* lineEdit57 = nullptr;
    QLineEdit* lineEdit58 = nullptr;
    QGroupBox* groupBox22_3 = nullptr;
    QLineEdit* lineEdit59 = nullptr;
    QLineEdit* lineEdit60 = nullptr;

    // --- "&Personnel"
    QGroupBox* GroupBox10 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* LineEdit30 = nullptr; // S/P
    QLineEdit* LineEdit31 = nullptr; // a new login code; never shows a stored one
    QPushButton* PushButton14 = nullptr; // "Delete"
    QPushButton* PushButton15 = nullptr; // "Update"
    QPushButton* PushButton16 = nullptr; // "New"
    QGroupBox* GroupBox11 = nullptr;
    // Rewritten by Prefs::applyLang like Tax1, but as a percentage with two decimals.
    QLineEdit* LineEdit32 = nullptr; // commission
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QGroupBox* groupBox16 = nullptr;
    QComboBox* CashAccComboBox = nullptr;
    QGroupBox* groupBox17 = nullptr;
    // Prefs::applyStyle reads this text: "Default" becomes the station's default style, then the
    // first toolkit style key contained in the text is applied, so "Windows XP" applies "Windows"
    // where that key exists, and a text matching no key falls back to Fusion.
    QComboBox* StyleComboBox = nullptr;
    QCheckBox* checkBox34 = nullptr;
    QPushButton* pushButton17 = nullptr; // "Unlock"
    QGroupBox* GroupB12 = nullptr;       // "Permissions"
    QButtonGroup* GroupB12Buttons = nullptr; // the 32 rights, one clicked(int) for all
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* checkBox29 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* checkBox32 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
    QCheckBox* CheckBox22 = nullptr;
    QCheckBox* checkBox33 = nullptr;
    QCheckBox* CheckBox27 = nullptr;
    QCheckBox* CheckBox12 = nullptr;
    QCheckBox* checkBox38 = nullptr;
    QCheckBox* CheckBox13 = nullptr;
    QCheckBox* CheckBox14 = nullptr;
    QCheckBox* CheckBox15 = nullptr;
    QCheckBox* CheckBox21 = nullptr;
    QCheckBox* CheckBox16 = nullptr;
    QCheckBox* CheckBox24 = nullptr;
    QCheckBox* CheckBox25 = nullptr;
    QCheckBox* CheckBox26 = nullptr;
    QCheckBox* checkBox37 = nullptr;
    QCheckBox* CheckBox28 = nullptr;
    QCheckBox* CheckBox29 = nullptr;
    QCheckBox* CheckBox23 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* checkBox35 = nullptr;
    QCheckBox* checkBox36 = nullptr;
    QCheckBox* checkBox39 = nullptr;

    // --- "Printers && &Email": the five printers
    QGroupBox* InvoiceGroupBox = nullptr;
    QLineEdit* InvoicePr = nullptr;
    QPushButton* PushButton20_2 = nullptr;
    QRadioButton* radioButton3 = nullptr;
    QRadioButton* radioButton4 = nullptr;
    QRadioButton* radioButton5 = nullptr;
    QRadioButton* radioButton27 = nullptr;
    QCheckBox* checkBox27 = nullptr;
    QGroupBox* GroupBox13 = nullptr;
    QLineEdit* ReceiptPr = nullptr;
    QPushButton* PushButton20 = nullptr;
    QRadioButton* radioButton6 = nullptr;
    QRadioButton* radioButton7 = nullptr;
    QRadioButton* radioButton8 = nullptr;
    QRadioButton* radioButton28 = nullptr;
    QCheckBox* checkBox28 = nullptr;
    QGroupBox* GroupBox14 = nullptr;
    QLineEdit* MailPr = nullptr;
    QPushButton* PushButton21_2 = nullptr;
    QRadioButton* radioButton6_2 = nullptr;
    QRadioButton* radioButton7_2 = nullptr;
    QRadioButton* radioButton8_2 = nullptr;
    QRadioButton* radioButton29 = nullptr;
    QGroupBox* GroupBox15 = nullptr;
    QLineEdit* LabelPr = nullptr;
    QPushButton* PushButton22 = nullptr;
    QRadioButton* radioButton21 = nullptr;
    QRadioButton* radioButton7_2_2 = nullptr;
    QRadioButton* radioButton8_2_2 = nullptr;
    QRadioButton* radioButton29_2 = nullptr;
    QCheckBox* checkBox28_2 = nullptr;
    QGroupBox* GroupBox15_2 = nullptr;
    QLineEdit* KitchenPr = nullptr;
    QPushButton* PushButton22_2 = nullptr;
    QRadioButton* radioButton21_2 = nullptr;
    QRadioButton* radioButton7_2_2_2 = nullptr;
    QRadioButton* radioButton8_2_2_2 = nullptr;
    QRadioButton* radioButton29_2_2 = nullptr;
    QCheckBox* checkBox28_2_2 = nullptr;
    // e-mail, logo, colours
    QGroupBox* groupBox15 = nullptr;
    QLineEdit* SmtpServer = nullptr;
    QSpinBox* SmtpPort = nullptr;
    QLineEdit* EmailAddress = nullptr;
    QGroupBox* GroupBox16 = nullptr;
    // Shows the file picked by Prefs::logoBrowse, which logs the old and new path before storing
    // the new one in logoPath; cancelling the picker changes nothing.
    QLabel* PixmapLabel1 = nullptr;
    QPushButton* PushButton23 = nullptr;
    QGroupBox* groupBox13 = nullptr;
    // With RedBg, BlueBg and DarkBlueBg, a colour swatch: Prefs::colourSelect opens a colour
    // dialog seeded with the swatch's colour and repaints the swatch only when the dialog is
    // accepted with a valid colour.
    QToolButton* TextColor = nullptr;
    QToolButton* RedBg = nullptr;
    QToolButton* BlueBg = nullptr;
    QToolButton* DarkBlueBg = nullptr;
    // slip codes: "Slip40 Codes" (fields ending "_2" and the odd-numbered ones) and "Slip80 Codes"
    QTabWidget* tabWidget3 = nullptr;
    QWidget* tab_4 = nullptr;
    QWidget* tab_5 = nullptr;
    QLineEdit* boldEdit = nullptr;
    QLineEdit* boldOffEdit = nullptr;
    QLineEdit* doubleEdit = nullptr;
    QLineEdit* doubleOffEdit = nullptr;
    QLineEdit* empEdit = nullptr;
    QLineEdit* empOffEdit = nullptr;
    QLineEdit* printerInitEdit = nullptr;
    QLineEdit* endOfPageEdit = nullptr;
    QLineEdit* lineEdit97 = nullptr;
    QLineEdit* lineEdit69 = nullptr;
    QLineEdit* lineEdit70 = nullptr;
    // Prefs::applyLang saves this choice as bitImage80 and sets it back after fillBitImageCombos
    // has cleared and refilled the list.
    QComboBox* comboBox10 = nullptr;
    QLineEdit* boldEdit_2 = nullptr;
    QLineEdit* boldOffEdit_2 = nullptr;
    QLineEdit* doubleEdit_2 = nullptr;
    QLineEdit* doubleOffEdit_2 = nullptr;
    QLineEdit* empEdit_2 = nullptr;
    QLineEdit* empOffEdit_2 = nullptr;
    QLineEdit* printerInitEdit_2 = nullptr;
    QLineEdit* endOfPageEdit_2 = nullptr;
    QLineEdit* lineEdit96 = nullptr;
    QLineEdit* lineEdit67 = nullptr;
    QLineEdit* lineEdit68 = nullptr;
    // The Slip40 counterpart of comboBox10, saved and restored by Prefs::applyLang as bitImage40.
    QComboBox* comboBox9 = nullptr;

    // --- "&Misc"
    QCheckBox* checkBox37_2 = nullptr;
    QCheckBox* checkBox40 = nullptr;
    QCheckBox* checkBox42 = nullptr;
    QCheckBox* checkBox43 = nullptr;
    QCheckBox* checkBox45 = nullptr;
    QLineEdit* BackupEdit = nullptr;
    QLineEdit* RoundingEdit = nullptr;
    QLineEdit* ArrearsEdit = nullptr;
    QLineEdit* MaxStatementDaysEdit = nullptr;
    QGroupBox* groupBox17_2_2 = nullptr;
    QSpinBox* spinBox3_2 = nullptr;
    QSpinBox* spinBox9 = nullptr;
    QSpinBox* spinBox4_2 = nullptr;
    QSpinBox* spinBox5_2 = nullptr;
    QSpinBox* spinBox10 = nullptr;
    QGroupBox* groupBox17_2 = nullptr;
    QSpinBox* spinBox3 = nullptr;
    QSpinBox* spinBox4 = nullptr;
    QSpinBox* spinBox5 = nullptr;
    QGroupBox* buttonModeGroup = nullptr;
    QButtonGroup* buttonModeButtons = nullptr; // ids 0, 1, 2
    QRadioButton* butColRadio0 = nullptr;
    QRadioButton* butColRadio1 = nullptr;
    QRadioButton* butColRadio2 = nullptr;
    QGroupBox* periphGroupBox = nullptr;
    QComboBox* comboBox4 = nullptr;
    QComboBox* comboBox6 = nullptr;
    QLabel* textLabel1_10 = nullptr;
    QCheckBox* checkBox30 = nullptr;
    QGroupBox* groupBox19 = nullptr;
    QComboBox* comboBox5 = nullptr;
    QComboBox* comboBox7 = nullptr;
    QLabel* textLabel2_7 = nullptr;
    QCheckBox* checkBox31 = nullptr;
    QGroupBox* groupBoxSnapScan = nullptr;
    QLineEdit* snapScanServer = nullptr;
    QLineEdit* snapScanMerchantId = nullptr;
    QGroupBox* groupBox27 = nullptr;
    QLineEdit* semperServer = nullptr;
    QSpinBox* semperPort = nullptr;
    QLineEdit* semperTerm = nullptr;
    QCheckBox* semperVers = nullptr;
    QGroupBox* groupBox18_2 = nullptr;
    // Buttons 1 to 6 show bank-note pictures; Prefs::noteBrowse writes the picked path straight to
    // /Global/BankNote<n>Logo, n being the button number. On a cancelled pick only note 1 asks
    // whether to remove its picture, and a "Yes" stores an empty path.
    QPushButton* bankNoteButton1 = nullptr;
    QPushButton* bankNoteButton2 = nullptr;
    QPushButton* bankNoteButton3 = nullptr;
    QPushButton* bankNoteButton4 = nullptr;
    QPushButton* bankNoteButton5 = nullptr;
    QPushButton* bankNoteButton6 = nullptr;
    QLineEdit* Value1Edit = nullptr;
    QLineEdit* Value2Edit = nullptr;
    QLineEdit* Value3Edit = nullptr;
    QLineEdit* Value4Edit = nullptr;
    QLineEdit* Value5Edit = nullptr;
    QLineEdit* Value6Edit = nullptr;

    // The company-logo placeholder shown until the opening loads the configured logo.
    QPixmap image0;

public Q_SLOTS:
    virtual void receiptPrinterSetup();
    virtual void saveSettings();
    virtual void updateUser();
    virtual void newUser();
    virtual void mailPrinterSetup();
    // Prefs ignores the passed text, reads StyleComboBox instead, and does nothing unless the
    // selected user is the current one.
    virtual void applyStyle(const QString& text);
    // Sets every text of the form through the translator installed now.
    virtual void languageChange();
    virtual void invoicePrinterSetup();
    // In Prefs, name is looked up in languages; the found value, or name itself when absent, is
    // the base of a .qm file under InstallDir/i18n/Kelvarin/, so a base "xx" loads ".../xx.qm" and
    // an empty base loads none. The file loads, and TaxMode and the number fields are refreshed,
    // only when the name is absent or the selected user is the current one; otherwise the built-in
    // texts return.
    virtual void applyLang(const QString& name);
    virtual void note1Browse();
    virtual void note2Browse();
    virtual void note3Browse();
    virtual void note4Browse();
    virtual void note5Browse();
    virtual void note6Browse();
    virtual void unlockLogin();
    virtual void TextColorSelect();
    virtual void RedBgSelect();
    virtual void BlueBgSelect();
    virtual void DarkBlueBgSelect();
    virtual void kitchenPrinterSetup();
    virtual void deleteUser();
    virtual void labelPrinterSetup();
    virtual void logoBrowse();
    virtual void userSelected(const QString& name);

private:
    // A widget's text, title or tooltip kept with its untranslated source, for languageChange().
    enum class TextKind { Text, Title, ToolTip };
    // Title and Text are not told apart: languageChange picks setTitle, setText or nothing by the
    // target's runtime type, so a title recorded for a label still sets its text, and only ToolTip
    // changes the path.
    struct Caption {
        // Apart from tooltips, only group boxes, buttons (any QAbstractButton) and labels receive
        // a text; any other target is skipped without notice.
        QObject* target;
        // Only the pointer is kept and tr() reads it on every language change, so it must stay
        // valid as long as the dialog, as a string literal does.
        const char* source;
        TextKind kind;
    };

    // Each build step fills the member pointers of its tab, which stay null until then;
    // languageChange dereferences TabWidget3, tabWidget3 and both bit-image combos, so it can only
    // run once those exist.
    void buildSysInfoTab();
    void buildPersonnelTab();
    void buildPrintersTab();
    void buildSlipCodes(QWidget* page, QLineEdit** fields, QComboBox** bitImage, const char* suffix);
    void buildMiscTab();
    // Because the slots are virtual, a connection to one of them calls the subclass override.
    void connectSignals();
    // Clears comboBox9 and comboBox10 and adds their one translated item, which drops any
    // selection; a caller that must keep the choice saves currentText first, as Prefs::applyLang
    // does.
    void fillBitImageCombos();

    // Creates a child of `parent` with the given object name.
    template <typename W>
    W* make(QWidget* parent, const char* name);
    // Records the source text of a widget; languageChange() sets it through tr().
    void caption(QObject* target, const char* source, TextKind kind = TextKind::Text);
    // A label with a source text (not a member: only two labels are reached by name).
    QLabel* label(QWidget* parent, const char* source, const char* name = nullptr);

    // Filled in creation order and replayed in that order; a target recorded twice ends with the
    // text of its later entry.
    QList<Caption> m_captions;
};
