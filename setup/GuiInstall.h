#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QWizard>

#include "Installer.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QToolButton;
class QWizardPage;

// The set-up wizard of dbsetup: driver and connection, administrator, tasks, the installation's
// progress and the closing notes. Entering a page runs its checks (checkSettings); the Progress page
// runs the installation (doInstall) and moves on or back by its outcome alone.
class GUIInstall : public QWizard
{
    Q_OBJECT

public:
    explicit GUIInstall(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags fl = {});
    ~GUIInstall() override;

public Q_SLOTS:
    virtual void init();
    // Runs the installation from the wizard's fields. True when the database is ready; false after
    // a fatal error, which the installation has shown with its reason; the wizard then goes back to
    // the tasks page with what was typed.
    virtual bool doInstall();
    // The checks of the page titled `title`, called each time a page is shown.
    virtual void checkSettings(const QString& title);
    virtual void dbDriverChange();
    virtual void sqliteBrowse();
    virtual void languageChange();

protected:
    // Next on the driver and administrator pages: a value that cannot be used is refused there, with
    // its reason, and the page stays.
    bool validateCurrentPage() override;

    QWizardPage* welcomePage = nullptr; // "page"
    QLabel* TextLabel6 = nullptr;

    QWizardPage* driverPage = nullptr; // "page_2"
    QGroupBox* ButtonGroup1 = nullptr;
    QButtonGroup* driverButtons = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QLabel* TextLabel3 = nullptr;
    QLineEdit* DBServerEdit = nullptr;
    QGroupBox* groupBox1 = nullptr;
    QLabel* TextLabel3_2 = nullptr;
    QLabel* textLabel1 = nullptr;
    QLabel* textLabel2 = nullptr;
    QLineEdit* DBNameEdit = nullptr;
    QLineEdit* DBUserEdit = nullptr;
    QLineEdit* DBPasswordEdit = nullptr;
    QToolButton* toolButton1 = nullptr;
    QLabel* TextLabel1 = nullptr;

    QWizardPage* adminPage = nullptr; // "page_3"
    QLabel* TextLabel2 = nullptr;
    QLabel* TextLabel4 = nullptr;
    QLineEdit* LineEdit2 = nullptr;
    QLabel* TextLabel5 = nullptr;
    QLineEdit* LineEdit3 = nullptr;

    QWizardPage* tasksPage = nullptr; // "page_4"
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* checkBox3 = nullptr;
    QLabel* TextLabel7 = nullptr;

    QWizardPage* progressPage = nullptr; // "page_5"
    QLabel* TextLabel1_2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    QWizardPage* finishPage = nullptr; // "page_6"
    QLabel* TextLabel1_3 = nullptr;

private:
    void buildPages();
    QFrame* pageFrame(QWizardPage* owner, const QString& name, const QPixmap& picture);
    QLineEdit* lineEdit(QWidget* parent, const QString& name);
    // The text of the checked driver radio, tested in the order "QMYSQL3", "QPSQL7", "QODBC3",
    // "QSQLITE3", "QTDS7", "QSQLITE"; empty when none is checked.
    QString chosenDriver() const;
    bool sqliteChosen() const;
    // Page changes: the checks of the page shown, the Progress page's buttons, the title font.
    void pageShown(int id);
    void updateButtons();
    void applyTitleFont();
    void checkAdministrator();
    void checkDatabase();
    void markNewDatabase();
    // The installation's request from the fields; the Server field's "host:port" split in two.
    InstallRequest request() const;
    void startInstall();
    // The closing page's title and notes: congratulations after an installation without a loss; after
    // one that lost statements or backup lines, what was lost and no congratulations.
    QString finishTitle() const;
    QString finishText() const;

    // The connection registered on the administrator page; replaced at each visit.
    QSqlDatabase db;
    // The page shown before the current one (-1 before the first).
    int shownBefore = -1;
    // The backup file chosen on entering the Progress page.
    QString backupFile;
    // What the last installation lost, as the closing page shows it (empty when nothing was lost), and
    // whether it was a restore.
    QString lost;
    bool restored = false;
    // The installation brought a database of an earlier version up to date, and made or restored nothing.
    bool upgradedOnly = false;
    // The login codes that apply after the last installation, as the closing page names them: the
    // sample Admin's, the restored backup's, or those of the database as it was.
    enum class Codes { Sample, Backup, Database };
    Codes codes = Codes::Sample;
};
