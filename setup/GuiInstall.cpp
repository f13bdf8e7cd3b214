/*
 * A Qt wizard that collects a database driver, server, database name, credentials, an
 * administrator login and a set of tasks, then runs the installation and shows how it ended.
 * buildPages creates six pages, each with a drawn picture. languageChange fills in their texts,
 * and init enables only the radios whose Qt driver is loaded and restores the stored settings.
 * Each page change reaches pageShown, which, keyed by page title, loads the driver on the
 * Administrator page, probes the database on the Tasks page and starts the installation on the
 * Progress page. request() gathers every field into one InstallRequest, used both for probing and
 * by the Installer, whose outcome sets the members the final page is built from.
 */
#include "GuiInstall.h"

#include "Installer.h"
#include "SetupCheck.h"
#include "core/DbConnection.h"
#include "core/Prompt.h"
#include "core/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// These ids are passed to setPage, so currentId() and the id given to pageShown compare against
// them; QWizard's default next page is the next higher id, which makes this order the page order.
enum PageId { WelcomeId, DriverId, AdminId, TasksId, ProgressId, FinishId };

// The Progress page is left only by the outcome of the installation, never by Next.
class ProgressPage : public QWizardPage
{
public:
    using QWizardPage::QWizardPage;
    // QWizard keeps Next disabled while this is false; startInstall moves on with next() or back()
    // itself.
    bool isComplete() const override { return false; }
};

// The installation's stage and count, shown on the Progress page (the installation processes the
// pending events before each statement, so the bar repaints).
class WizardProgress : public InstallProgress
{
public:
    // Both widgets belong to the Progress page; doInstall keeps this object on its stack only
    // while the installation runs, so the widgets outlive it.
    WizardProgress(QLabel* stage, QProgressBar* bar)
        : m_stage(stage)
        , m_bar(bar)
    {
    }
    void setStage(const QString& text) override { m_stage->setText(text); }
    // The bar shows done against this maximum, e.g. 30 statements done of 120 shows 25%.
    void setTotal(int total) override { m_bar->setMaximum(total); }
    void setProgress(int done) override { m_bar->setValue(done); }

private:
    QLabel* m_stage;
    QProgressBar* m_bar;
};

// Light blue used for every line edit's base, the fill of the smaller pictures and the lower end
// of the banner's gradient.
const QColor kEditBackground(200, 215, 231);

// Base colour of the pictures: darker(150) is every picture's pen and darker(180) the banner's
// top.
const QColor kBlue(16, 32, 255);

enum class Picture { Banner, Database, Administrator, Tasks, Folder };

// Draws a database drum in r: the lid is a fifth of the height, e.g. 76 high gives a lid of 15.2.
// The body path runs down the left side, along the lower half of the bottom ellipse (from 180
// degrees through 180 more) and up the right side; the lid ellipse is drawn last, so it lies over
// the body's top edge.
void drawCylinder(QPainter& p, const QRectF& r)
{
    const qreal lid = r.height() / 5;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + lid / 2);
    body.lineTo(r.left(), r.bottom() - lid / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    body.lineTo(r.right(), r.top() + lid / 2);
    p.drawPath(body);
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
}

// The wizard's pictures, drawn rather than shipped as files.
QPixmap drawPicture(Picture kind)
{
    // The banner is a tall strip beside the Welcome and Finish texts; the folder is a 16-pixel
    // tool-button icon; the rest are 96 by 96.
    const QSize size = kind == Picture::Banner   ? QSize(140, 360)
                       : kind == Picture::Folder ? QSize(16, 16)
                                                 : QSize(96, 96);
    QPixmap pixmap(size);
    // Transparent, so only the drawn shapes show on the page's white frame.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen for the 16-pixel folder, two pixels elsewhere.
    p.setPen(QPen(kBlue.darker(150), kind == Picture::Folder ? 1 : 2));
    switch (kind) {
    case Picture::Banner: {
        QLinearGradient fade(0, 0, 0, size.height());
        fade.setColorAt(0, kBlue.darker(180));
        fade.setColorAt(1, kEditBackground);
        p.fillRect(pixmap.rect(), fade);
        p.setBrush(QColor(255, 255, 255, 200));
        drawCylinder(p, QRectF(35, 230, 70, 90));
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Helvetica"), 22, QFont::Bold));
        // Translating before rotating by -90 makes the text run upwards from (95, 200), above the
        // drum that starts at y 230.
        p.translate(95, 200);
        p.rotate(-90);
        p.drawText(QPointF(0, 0), QStringLiteral("Kelvarin"));
        break;
    }
    case Picture::Database:
        p.setBrush(kEditBackground);
        drawCylinder(p, QRectF(18, 10, 60, 76));
        break;
    case Picture::Administrator:
        p.setBrush(kEditBackground);
        p.drawEllipse(QRectF(32, 8, 32, 32));
        p.drawRoundedRect(QRectF(18, 46, 60, 42), 14, 14);
        break;
    case Picture::Tasks:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(16, 8, 64, 80));
        for (int row = 0; row < 3; ++row) {
            // Three rows at y 24, 46 and 68, each with a box, a tick made of two lines and a line
            // standing for text.
            const qreal y = 24 + row * 22;
            p.drawRect(QRectF(24, y - 6, 12, 12));
            p.drawLine(QPointF(26, y), QPointF(30, y + 4));
            p.drawLine(QPointF(30, y + 4), QPointF(36, y - 8));
            p.drawLine(QPointF(44, y), QPointF(72, y));
        }
        break;
    case Picture::Folder:
        p.setBrush(QColor(240, 200, 80));
        // Half-pixel coordinates put the one-pixel outlines on pixel centres, so antialiasing
        // keeps them sharp.
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 6, 2));
        break;
    }
    return pixmap;
}

} // namespace

// Order matters: buildPages creates the widgets that languageChange, the connections and init use,
// and init runs last so the stored settings replace the defaults that languageChange typed in.
GUIInstall::GUIInstall(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QWizard(parent, fl)
{
    // Without a name the object is called "GuiInstall".
    setObjectName(QLatin1String(name ? name : "GuiInstall"));
    setModal(modal);
    setWizardStyle(QWizard::ClassicStyle);
    setWindowIcon(drawPicture(Picture::Database));
    buildPages();
    languageChange();
    // At least 663 by 540, larger if the layouts need it.
    resize(QSize(663, 540).expandedTo(minimumSizeHint()));

    connect(this, &QWizard::currentIdChanged, this, &GUIInstall::pageShown);
    // Every radio click refills the database name field through dbDriverChange.
    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        connect(radio, &QRadioButton::clicked, this, &GUIInstall::dbDriverChange);
    connect(toolButton1, &QToolButton::clicked, this, &GUIInstall::sqliteBrowse);
    init();
}

GUIInstall::~GUIInstall() = default;

// Gives a page a white panel with the picture on the left and returns the empty frame beside it,
// which takes all spare width; the caller puts its own layout on it. The object names come from
// name, e.g. "page_2" gives "page_2Frame", "page_2Picture" and "page_2Content".
QFrame* GUIInstall::pageFrame(QWizardPage* owner, const QString& name, const QPixmap& picture)
{
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(owner);
    frame->setObjectName(name + QStringLiteral("Frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    frame->setPalette(white);
    outer->addWidget(frame);

    auto* row = new QHBoxLayout(frame);
    auto* pictureLabel = new QLabel(frame);
    pictureLabel->setObjectName(name + QStringLiteral("Picture"));
    pictureLabel->setPixmap(picture);
    pictureLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(pictureLabel);
    auto* content = new QFrame(frame);
    content->setObjectName(name + QStringLiteral("Content"));
    row->addWidget(content, 1);
    return content;
}

// A line edit with the light blue base that every field of the wizard shares.
QLineEdit* GUIInstall::lineEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kEditBackground);
    edit->setPalette(palette);
    return edit;
}

// Every widget is created with a parent, so the wizard owns it; the member pointers set here are
// what the other methods read and write.
void GUIInstall::buildPages()
{
    const auto label = [](QWidget* parent, const char* name, bool rich = false) {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        if (rich) {
            l->setTextFormat(Qt::RichText);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        }
        return l;
    };
    // setPage registers the page under its PageId, the value currentId() later returns for it.
    const auto makePage = [this](QWizardPage* p, int id, const char* name) {
        p->setObjectName(QLatin1String(name));
        setPage(id, p);
        return p;
    };

    // Welcome.
    welcomePage = makePage(new QWizardPage(this), WelcomeId, "page");
    {
        QFrame* content = pageFrame(welcomePage, QStringLiteral("page"), drawPicture(Picture::Banner));
        auto* layout = new QVBoxLayout(content);
        TextLabel6 = label(content, "TextLabel6", true);
        layout->addWidget(TextLabel6, 1);
    }

    // Server and database.
    driverPage = makePage(new QWizardPage(this), DriverId, "page_2");
    {
        QFrame* content = pageFrame(driverPage, QStringLiteral("page_2"), drawPicture(Picture::Database));
        auto* layout = new QVBoxLayout(content);

        ButtonGroup1 = new QGroupBox(content);
        ButtonGroup1->setObjectName(QStringLiteral("ButtonGroup1"));
        auto* radios = new QGridLayout(ButtonGroup1);
        driverButtons = new QButtonGroup(ButtonGroup1);
        driverButtons->setObjectName(QStringLiteral("driverButtons"));
        // Radios start disabled; init enables only those whose driver is loaded. They fill a grid
        // of three rows by two columns, with RadioButton6 at row 1, column 0.
        const auto radio = [&](QRadioButton*& r, const char* name, int gridRow, int gridColumn) {
            r = new QRadioButton(ButtonGroup1);
            r->setObjectName(QLatin1String(name));
            r->setEnabled(false);
            radios->addWidget(r, gridRow, gridColumn);
            driverButtons->addButton(r);
        };
        radio(RadioButton1, "RadioButton1", 0, 0);
        radio(RadioButton2, "RadioButton2", 0, 1);
        radio(RadioButton6, "RadioButton6", 1, 0);
        radio(RadioButton3, "RadioButton3", 1, 1);
        radio(RadioButton4, "RadioButton4", 2, 0);
        radio(RadioButton5, "RadioButton5", 2, 1);
        // The first radio is checked by default; init may uncheck it.
        RadioButton1->setChecked(true);
        layout->addWidget(ButtonGroup1);

        auto* server = new QHBoxLayout;
        TextLabel3 = label(content, "TextLabel3");
        DBServerEdit = lineEdit(content, QStringLiteral("DBServerEdit"));
        server->addWidget(TextLabel3);
        server->addWidget(DBServerEdit, 1);
        layout->addLayout(server);

        groupBox1 = new QGroupBox(content);
        groupBox1->setObjectName(QStringLiteral("groupBox1"));
        auto* fields = new QGridLayout(groupBox1);
        TextLabel3_2 = label(groupBox1, "TextLabel3_2");
        textLabel1 = label(groupBox1, "textLabel1");
        textLabel2 = label(groupBox1, "textLabel2");
        DBNameEdit = lineEdit(groupBox1, QStringLiteral("DBNameEdit"));
        DBUserEdit = lineEdit(groupBox1, QStringLiteral("DBUserEdit"));
        DBPasswordEdit = lineEdit(groupBox1, QStringLiteral("DBPasswordEdit"));
        DBPasswordEdit->setEchoMode(QLineEdit::Password);
        toolButton1 = new QToolButton(groupBox1);
        toolButton1->setObjectName(QStringLiteral("toolButton1"));
        toolButton1->setIcon(drawPicture(Picture::Folder));
        toolButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
        fields->addWidget(TextLabel3_2, 0, 0);
        fields->addWidget(DBNameEdit, 0, 1);
        // Only the name row has the browse button; user and password span both remaining columns.
        fields->addWidget(toolButton1, 0, 2);
        fields->addWidget(textLabel1, 1, 0);
        fields->addWidget(DBUserEdit, 1, 1, 1, 2);
        fields->addWidget(textLabel2, 2, 0);
        fields->addWidget(DBPasswordEdit, 2, 1, 1, 2);
        layout->addWidget(groupBox1);

        TextLabel1 = label(content, "TextLabel1", true);
        layout->addWidget(TextLabel1, 1);
    }

    // Administrator.
    adminPage = makePage(new QWizardPage(this), AdminId, "page_3");
    {
        QFrame* content = pageFrame(adminPage, QStringLiteral("page_3"), drawPicture(Picture::Administrator));
        auto* layout = new QGridLayout(content);
        TextLabel2 = label(content, "TextLabel2", true);
        TextLabel4 = label(content, "TextLabel4");
        LineEdit2 = lineEdit(content, QStringLiteral("LineEdit2"));
        TextLabel5 = label(content, "TextLabel5");
        LineEdit3 = lineEdit(content, QStringLiteral("LineEdit3"));
        LineEdit3->setEchoMode(QLineEdit::Password);
        layout->addWidget(TextLabel2, 0, 0, 1, 2);
        layout->addWidget(TextLabel4, 1, 0);
        layout->addWidget(LineEdit2, 1, 1);
        layout->addWidget(TextLabel5, 2, 0);
        layout->addWidget(LineEdit3, 2, 1);
        // The empty stretching row keeps the fields at the top.
        layout->setRowStretch(3, 1);
    }

    // Tasks.
    tasksPage = makePage(new QWizardPage(this), TasksId, "page_4");
    {
        QFrame* content = pageFrame(tasksPage, QStringLiteral("page_4"), drawPicture(Picture::Tasks));
        auto* layout = new QVBoxLayout(content);
        const auto check = [content](const char* name, bool checked) {
            auto* box = new QCheckBox(content);
            box->setObjectName(QLatin1String(name));
            box->setChecked(checked);
            return box;
        };
        // Create and update start ticked, restore unticked; checkDatabase may change all three.
        CheckBox1 = check("CheckBox1", true);
        CheckBox2 = check("CheckBox2", true);
        checkBox3 = check("checkBox3", false);
        TextLabel7 = label(content, "TextLabel7", true);
        layout->addWidget(CheckBox1);
        layout->addWidget(CheckBox2);
        layout->addWidget(checkBox3);
        layout->addWidget(TextLabel7, 1);
    }

    // Progress.
    progressPage = makePage(new ProgressPage(this), ProgressId, "page_5");
    {
        QFrame* content = pageFrame(progressPage, QStringLiteral("page_5"), drawPicture(Picture::Database));
        auto* layout = new QVBoxLayout(content);
        TextLabel1_2 = label(content, "TextLabel1_2");
        ProgressBar1 = new QProgressBar(content);
        ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
        ProgressBar1->setValue(0);
        layout->addStretch(1);
        layout->addWidget(TextLabel1_2);
        layout->addWidget(ProgressBar1);
        layout->addStretch(1);
    }

    // Congratulations.
    finishPage = makePage(new QWizardPage(this), FinishId, "page_6");
    {
        QFrame* content = pageFrame(finishPage, QStringLiteral("page_6"), drawPicture(Picture::Banner));
        auto* layout = new QVBoxLayout(content);
        TextLabel1_3 = label(content, "TextLabel1_3", true);
        layout->addWidget(TextLabel1_3, 1);
    }
}

// Sets every visible text and also default field values (server, names, administrator), which init
// then replaces with the stored ones.
void GUIInstall::languageChange()
{
    setWindowTitle(tr("Kelvarin Database Setup"));

    welcomePage->setTitle(tr("Welcome"));
    TextLabel6->setText(
        tr("<p>\nThis wizard will assist you in getting your database and\ndatabase connection for <b>Kelvarin</b> up "
           "and running.\n<p>\nIn addition you will be able to install some sample data or <b><i>restore a "
           "backup</i></b>,\nand begin to experience <b>Kelvarin</b> right away.<br>\n"
           "<font color=\"#1020ff\"><i>You can also use this wizard to configure Kelvarin to use existing an existing "
           "database.</i></font>"
           "<hr><h2><font color=\"#ff0000\">RedHat</font> Issues</h2>"
           "If you are intending to use PosgreSQL you will need to enable tcp-socket connections in "
           "<i>/var/lib/pgsql/data/postgresql.conf</i>"));

    driverPage->setTitle(tr("Server and Database Selection"));
    ButtonGroup1->setTitle(tr("Server and Driver"));
    // The radio texts are driver names, not only labels: chosenDriver returns them, init maps them
    // with qtDriverName and compares them with the stored driver, and checkAdministrator matches
    // them.
    RadioButton1->setText(tr("QMYSQL3"));
    RadioButton1->setToolTip(tr("MySQL 3.x (Recomended Server)"));
    RadioButton2->setText(tr("QPSQL7"));
    RadioButton2->setToolTip(tr("PostgreSQL version 6 and 7"));
    RadioButton6->setText(tr("QSQLITE"));
    RadioButton3->setText(tr("QODBC3"));
    RadioButton3->setToolTip(tr("Open Database Connectivity (ODBC)"));
    RadioButton4->setText(tr("QSQLITE3"));
    RadioButton5->setText(tr("QTDS7"));
    RadioButton5->setToolTip(tr("Sybase Adaptive Server and Microsoft SQL Server"));
    TextLabel3->setText(tr("Server"));
    DBServerEdit->setText(tr("localhost"));
    groupBox1->setTitle(tr("Database"));
    TextLabel3_2->setText(tr("Name"));
    textLabel1->setText(tr("User"));
    textLabel2->setText(tr("Password"));
    DBNameEdit->setText(tr("Kelvarin"));
    DBUserEdit->setText(tr("Kelvarin"));
    DBPasswordEdit->setText(tr("kqz"));
    toolButton1->setText(QString());
    TextLabel1->setText(
        tr("<p>\nChoose the datasbase server type you will be using\nwith <b>Kelvarin</b>, and enter the "
           "hostname or IP running this server. (Not used for QSQLITE)\n<p>"
           "<font color=\"#ff0000\">\nOnly MySQL, PostgreSQL, and SQLite have been tested.\n</font>"));

    adminPage->setTitle(tr("Administrator Details"));
    TextLabel2->setText(
        tr("<p>\nYou now need to enter the <b>Name</b> and\n<b>Password</b> of your database "
           "administrator.\n<p>\nThe Kelvarin database and tables will be created\nusing the "
           "administrator details you provide here.\n<p>\nThese fields are ignored when using SQLite."));
    TextLabel4->setText(tr("Administrator Name"));
    LineEdit2->setText(tr("root"));
    TextLabel5->setText(tr("Administrator Password"));
    LineEdit3->setText(QString());

    // checkSettings identifies pages by their titles, so these titles must stay distinct from one
    // another.
    tasksPage->setTitle(tr("Finish"));
    CheckBox1->setText(tr("Create the Kelvarin Database"));
    CheckBox2->setText(tr("Update  configuration files"));
    checkBox3->setText(tr("Restore data from backup"));
    TextLabel7->setText(tr("<p>\nYou must now select the tasks you would like the wizard\nto perform.\n<p>\nAfter this "
                           "your <b>Kelvarin</b> installation is complete"));

    progressPage->setTitle(tr("Progress"));
    TextLabel1_2->setText(QString());

    // Until an installation has run, lost is empty and this gives the congratulating title and
    // text; doInstall sets them again from its outcome.
    finishPage->setTitle(finishTitle());
    TextLabel1_3->setText(finishText());
}

// "Congratulations" when nothing was lost, otherwise a title that names a restore or an
// installation according to restored.
QString GUIInstall::finishTitle() const
{
    if (lost.isEmpty())
        return tr("Congratulations");
    return restored ? tr("Restore incomplete") : tr("Installation incomplete");
}

QString GUIInstall::finishText() const
{
    // The login hint follows codes: sample data, a restored backup, or the codes already in the
    // database.
    const QString login =
        codes == Codes::Sample
            ? tr("When you first run <b>Kelvarin</b> you  must use the default <b>admin</b> password "
                 "of <b><i>kqz</i></b>\n<p>\n")
        : codes == Codes::Backup
            ? tr("When you first run <b>Kelvarin</b> you log in with the codes of your backup: the <b>admin</b> "
                 "password is the one that was in use when the backup was made\n<p>\n")
            : tr("When you first run <b>Kelvarin</b> you log in with the codes already in the database\n<p>\n");
    const QString next = login + tr("<font color=\"#ff0000\">Select <b><u>E</u>dit , Preferences</b> to add Personel "
                                    "and  fine tune your Kelvarin instalation.</font>\n<p>\nClick Finish to close "
                                    "this dialog.");
    // Nothing lost and only an upgrade of an existing database gives the up-to-date text; nothing
    // lost otherwise gives the installed text.
    if (lost.isEmpty() && upgradedOnly)
        return tr("<p>\nYou have successfully brought your <b>Kelvarin</b>\ndatabase up to date for this version.\n<p>\n")
               + next;
    if (lost.isEmpty())
        return tr("<p>\nYou have succesfully Installed your <b>Kelvarin</b>\ndatabase.\n<p>\n") + next;
    // Something was lost: a headline chosen by restored, then the problems doInstall collected,
    // then the common closing lines.
    const QString what = restored ? tr("<p>\n<b>The restore of your backup is incomplete.</b> Not all of its data is "
                                       "in the <b>Kelvarin</b> database.\n")
                                  : tr("<p>\n<b>The installation of your <b>Kelvarin</b> database is incomplete.</b>\n");
    return what + lost + tr("<p>\n") + next;
}

void GUIInstall::init()
{
    setOption(QWizard::HaveHelpButton, false);
    finishPage->setFinalPage(true);

    DBNameEdit->setText(Installer::defaultSqliteFile());

    QDir home = QDir::home();
    if (home.exists()) {
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // Creates the two nested folders under home with owner-only permissions; a folder that
        // already exists is left as it is.
        home.mkdir(QStringLiteral(".Ondrema"), owner);
        home.mkdir(QStringLiteral(".Ondrema/Kelvarin"), owner);
    }

    const QString stored = Settings::text(QStringLiteral("/Global/DBDriver"));
    // A radio of an unavailable stored driver must not leave another one checked, which an exclusive
    // group would refuse to undo.
    driverButtons->setExclusive(false);
    const QList<QRadioButton*> radios{RadioButton1, RadioButton2, RadioButton3,
                                      RadioButton4, RadioButton5, RadioButton6};
    // For each loaded Qt driver, every radio mapping to it is enabled and checked only if its text
    // equals the stored driver. E.g. stored "QPSQL7" with the MySQL and PostgreSQL drivers loaded
    // leaves RadioButton1 unchecked and RadioButton2 checked; a stored driver matching no loaded
    // radio leaves every enabled radio unchecked.
    for (const QString& available : QSqlDatabase::drivers()) {
        for (QRadioButton* radio : radios) {
            if (DbConnection::qtDriverName(radio->text()) != available)
                continue;
            radio->setEnabled(true);
            radio->setChecked(radio->text() == stored);
            // Sets the name field and browse button to fit the checks made so far; the stored name
            // replaces the field further down.
            dbDriverChange();
        }
    }
    // Exclusive again, so a click checks one radio and clears the others; until then none may be
    // checked.
    driverButtons->setExclusive(true);

    DBNameEdit->setToolTip(
        tr("<p>When using SQLite this is the absolute pathname of the database file. In most other cases it is the "
           "name of the database to use. By default the user will be <b>Kelvarin</b> and the password "
           "<b>kqz</b><p>When using ODBC3 this must be the DSN, a DSN filename or a connection string.<br>For "
           "example..<p>DRIVER={Microsoft Access Driver (*.mdb)};FIL={MS Access};DBQ=kelvarinmdb<p>If using a DSN "
           "filename, the file must have a .dsn extension"));

    // A server on a port of its own shows as host:port, the form in which it is typed.
    const int port = Settings::number(QStringLiteral("/Global/DBPport"), -1);
    DBServerEdit->setText(SetupCheck::joinServer(Settings::text(QStringLiteral("/Global/DBServer")), port));
    DBNameEdit->setText(Settings::text(QStringLiteral("/Global/DBName")));
    DBPasswordEdit->setText(Settings::text(QStringLiteral("/Global/DBPassword")));
    DBUserEdit->setText(Settings::text(QStringLiteral("/Global/DBUser")));
}

// The text of the first checked radio, in the order 1 to 6, or an empty string when none is
// checked.
QString GUIInstall::chosenDriver() const
{
    for (const QRadioButton* radio :
         {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6}) {
        if (radio->isChecked())
            return radio->text();
    }
    return QString();
}

// The QSQLITE and QSQLITE3 radios.
bool GUIInstall::sqliteChosen() const
{
    return RadioButton6->isChecked() || RadioButton4->isChecked();
}

// For SQLite the name is a file path, filled with the default file, read-only and changed only
// through the browse button; for a server it becomes a fixed default and is editable. Any name
// typed earlier is replaced on every radio click.
void GUIInstall::dbDriverChange()
{
    const bool sqlite = sqliteChosen();
    DBNameEdit->setText(sqlite ? Installer::defaultSqliteFile() : QStringLiteral("Kelvarin"));
    toolButton1->setEnabled(sqlite);
    DBNameEdit->setReadOnly(sqlite);
}

void GUIInstall::sqliteBrowse()
{
    // A file that is there is used as the database, never replaced: the dialog asks nothing about it.
    const QString file =
        Prompt::getSaveFileName(this, QString(), DBNameEdit->text(), tr("Sqlite db file (*.db)"), false);
    // A cancelled dialog returns an empty name and keeps the field as it was.
    if (!file.isEmpty())
        DBNameEdit->setText(file);
}

// Reacts to every page change: fixes the title font and buttons, then runs the check that belongs
// to the page now shown.
void GUIInstall::pageShown(int id)
{
    QWizardPage* shown = page(id);
    // The previous id is recorded before the null check, so it stays current even when no page is
    // shown.
    const int before = shownBefore;
    shownBefore = id;
    if (!shown)
        return;
    applyTitleFont();
    updateButtons();
    // Back from a failed or cancelled installation, which left the database as it found it: the tasks
    // stay as the person ticked them.
    if (id == TasksId && before == ProgressId)
        return;
    // The check is chosen by the title of the page now shown.
    checkSettings(shown->title());
}

// The Progress page hides Back and Next: only the installation's outcome moves the wizard.
void GUIInstall::updateButtons()
{
    // On the Progress page only Cancel is left; every other page gets the full set of buttons.
    if (currentId() == ProgressId)
        setButtonLayout({QWizard::Stretch, QWizard::CancelButton});
    else
        setButtonLayout(
            {QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton});
}

// The wizard makes its title label when it is first shown; the page titles are Helvetica at 16 points.
void GUIInstall::applyTitleFont()
{
    // Finds labels whose text is the current page's title but that sit in no QWizardPage, i.e. the
    // wizard's own header, and sets their font; a page's own label with the same text is left
    // alone. It runs on each page change, as the header text changes.
    const QString title = currentPage() ? currentPage()->title() : QString();
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() != title)
            continue;
        bool onPage = false;
        // Walks up the parents until the wizard itself, noting whether any of them is a page.
        for (QObject* o = l->parent(); o && o != this; o = o->parent())
            onPage = onPage || qobject_cast<QWizardPage*>(o);
        if (!onPage)
            l->setFont(QFont(QStringLiteral("Helvetica"), 16));
    }
}

// Dispatches by page title: the administrator check, the database probe, or the installation.
void GUIInstall::checkSettings(const QString& title)
{
    if (title == adminPage->title())
        checkAdministrator();
    else if (title == tasksPage->title())
        checkDatabase();
    else if (title == progressPage->title())
        startInstall();
}

void GUIInstall::checkAdministrator()
{
    // The administrator password is the field most likely still empty here.
    LineEdit3->setFocus();
    const QString driver = chosenDriver();
    // MySQL and PostgreSQL get their usual administrator name; for other drivers the field keeps
    // what it holds.
    if (driver == QLatin1String("QMYSQL3"))
        LineEdit2->setText(QStringLiteral("root"));
    else if (driver == QLatin1String("QPSQL7"))
        LineEdit2->setText(QStringLiteral("postgres"));

    // Dropping the previous handle first means a driver change never leaves the old connection in
    // db.
    db = QSqlDatabase();
    db = DbConnection::add(driver, QString());
    // A driver that cannot be loaded sends the wizard back to the Driver page with a message.
    if (!db.isValid()) {
        Prompt::critical(this, QStringLiteral("Kelvarin"), tr("Could not load the database driver %1").arg(driver));
        back();
        return;
    }

    // SQLite needs no administrator, so both fields are disabled for it.
    LineEdit2->setEnabled(!sqliteChosen());
    LineEdit3->setEnabled(!sqliteChosen());
}

// A new database: all three tasks ticked, Create made usable again.
void GUIInstall::markNewDatabase()
{
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(true);
    CheckBox2->setChecked(true);
    checkBox3->setChecked(true);
}

// A database that cannot be opened, or an SQLite file without tables, is new: all three tasks.
// An existing one is used as it is, unless the person would rather leave. On a server the
// administrator looks, as the program's account may not see a database that is there; an SQLite file
// is only read, never opened for writing, here. A database or file that is not a Kelvarin one is
// installed into only when the person says so.
void GUIInstall::checkDatabase()
{
    const InstallRequest wanted = request();
    // An Installer without progress is used only to probe; known tells whether the probe could
    // decide.
    const Installer::ExistingDatabase found = Installer(wanted, nullptr).findDatabase();
    // Known to be absent: a new database, no question asked.
    if (found.known && !found.exists) {
        db.close();
        markNewDatabase();
        return;
    }
    // There, but not one of this program's databases: installing into it needs the person's
    // consent.
    if (found.known && !found.shop) {
        db.close();
        QString question =
            (sqliteChosen()
                 ? tr("The database %1 exists already, and it is not a Kelvarin database: it holds %n table(s) of its "
                      "own.\nShould Kelvarin be installed into it ? Or should we go back and choose another name ?",
                      nullptr, found.tables)
                 : tr("The database %1 exists already on the server, and it is not a Kelvarin database: it holds %n "
                      "table(s) of its own.\nShould Kelvarin be installed into it ? Or should we go back and choose "
                      "another name ?",
                      nullptr, found.tables))
                .arg(wanted.database);
        // Its users keep the file: the installation leaves its mode as it is.
        if (found.openToOthers)
            question += tr("\nIts permissions stay as they are: the other users who may read or change it now may "
                           "read or change the shop's data in it too.");
        // Kelvarin's tills share the file in WAL mode, which is kept in the file itself.
        if (sqliteChosen() && !found.walMode)
            question += tr("\nIt will be switched to WAL (write-ahead logging) mode, and it stays in that mode: an "
                           "older SQLite, a read-only copy of it or a network share may then no longer open it.");
        // The buttons are answered by index: 0 is Continue, 1 is Back.
        const int answer =
            Prompt::information(this, tr("Create Database"), question, {tr("Continue"), tr("Back")}, 1, 1);
        if (answer == 0) {
            markNewDatabase();
        } else {
            // To the driver page, where the name is typed.
            back();
            // Two steps back, Tasks to Administrator to Driver, where the name is typed.
            back();
        }
        return;
    }

    // When the probe could not decide, the program's own credentials try to open the database;
    // success means it already exists.
    bool opened = found.known;
    if (!found.known && db.isValid()) {
        db.setHostName(wanted.server);
        db.setDatabaseName(wanted.database);
        db.setUserName(wanted.user);
        db.setPassword(wanted.password);
        db.setPort(wanted.port);
        QString error;
        // An SQLite file without tables is a new database.
        opened = DbConnection::reopen(db, &error) && !(sqliteChosen() && db.tables().isEmpty());
    }
    // Not opened, or an empty SQLite file: treated as new.
    if (!opened) {
        db.close();
        markNewDatabase();
        return;
    }

    // Answer 0 is Continue, 1 is Exit.
    const int answer = Prompt::information(
        this, tr("Create Database"),
        tr("The Kelvarin database already exists, should we\ncontinue and use it ? Or should we exit this wizard ?"),
        {tr("Continue"), tr("Exit")}, 0, 1);
    db.close();
    if (answer == 1) {
        // Exit closes the whole wizard.
        reject();
        return;
    }
    // The existing database is kept: Create and Restore are unticked, Update stays as the person
    // left it.
    CheckBox1->setChecked(false);
    checkBox3->setChecked(false);
}

// Runs on entering the Progress page. With Restore ticked it first asks for the backup file,
// starting in the install folder only when a database is being created; a cancelled choice returns
// to the Tasks page with the ticks kept.
void GUIInstall::startInstall()
{
    if (checkBox3->isChecked()) {
        const QString folder =
            CheckBox1->isChecked() ? Settings::text(QStringLiteral("/Global/InstallDir")) : QString();
        backupFile = Prompt::getOpenFileName(this, QString(), folder, tr("Kelvarin Backup (*.qbk)"));
        if (backupFile.isEmpty()) {
            back();
            return;
        }
    }
    // Success moves on to the closing page; failure returns to Tasks, where pageShown leaves the
    // ticks as they were.
    if (doInstall())
        next();
    else
        back();
}

// Reads every field into one request. A server text that splitServer accepts is split into host
// and port; for SQLite, or when it does not parse, the text is passed as typed.
InstallRequest GUIInstall::request() const
{
    InstallRequest request;
    request.driver = chosenDriver();
    SetupCheck::ServerAddress server;
    if (SetupCheck::splitServer(DBServerEdit->text(), &server).isEmpty() && !sqliteChosen()) {
        request.server = server.host;
        request.port = server.port;
    } else {
        request.server = DBServerEdit->text();
    }
    request.database = DBNameEdit->text();
    request.user = DBUserEdit->text();
    request.password = DBPasswordEdit->text();
    request.adminUser = LineEdit2->text();
    request.adminPassword = LineEdit3->text();
    request.create = CheckBox1->isChecked();
    request.updateSettings = CheckBox2->isChecked();
    request.restore = checkBox3->isChecked();
    request.backupFile = backupFile;
    return request;
}

// Blocks Next on the Driver and Administrator pages while a field breaks its rule; only the first
// problem found is shown and focused. Other pages, and the Administrator page for SQLite, fall
// through to QWizard's own check.
bool GUIInstall::validateCurrentPage()
{
    QLineEdit* field = nullptr;
    QString problem;
    const auto check = [&](QLineEdit* edit, const QString& why) {
        // Keeps the first non-empty problem, so the fields are reported in the order they are
        // checked.
        if (problem.isEmpty() && !why.isEmpty()) {
            field = edit;
            problem = why;
        }
    };
    const QString driver = chosenDriver();
    const DbFamily family = DbConnection::familyOfDriver(driver);
    if (currentId() == DriverId) {
        // SQLite checks only the file; a server checks the address, then the database and user
        // names for MySQL and PostgreSQL only, then the password.
        if (sqliteChosen()) {
            check(DBNameEdit, SetupCheck::sqliteFileProblem(DBNameEdit->text()));
        } else {
            check(DBServerEdit, SetupCheck::splitServer(DBServerEdit->text(), nullptr));
            if (family == DbFamily::MySql || family == DbFamily::PostgreSql) {
                check(DBNameEdit,
                      SetupCheck::serverNameProblem(family, SetupCheck::NameKind::Database, DBNameEdit->text()));
                check(DBUserEdit, SetupCheck::serverNameProblem(family, SetupCheck::NameKind::User, DBUserEdit->text()));
            }
            check(DBPasswordEdit, SetupCheck::credentialProblem(tr("password"), DBPasswordEdit->text()));
        }
    } else if (currentId() == AdminId && !sqliteChosen()) {
        check(LineEdit2, SetupCheck::credentialProblem(tr("administrator name"), LineEdit2->text()));
        check(LineEdit3, SetupCheck::credentialProblem(tr("administrator password"), LineEdit3->text()));
        // A login the server refuses is found here, where the name and password are typed, not at Finish.
        if (problem.isEmpty())
            check(LineEdit3, Installer(request(), nullptr).administratorProblem());
    }
    if (problem.isEmpty())
        return QWizard::validateCurrentPage();
    // The warning is titled with the page title, and focus goes to the field the problem belongs
    // to.
    Prompt::warning(this, currentPage()->title(), problem);
    field->setFocus();
    return false;
}

// Runs the installation with the Progress page showing its stages. It returns false only when the
// run failed; otherwise it records the outcome for the closing page.
bool GUIInstall::doInstall()
{
    const InstallRequest request = this->request();
    WizardProgress progress(TextLabel1_2, ProgressBar1);
    Installer installer(request, &progress);
    // A failure was shown with its reason; the wizard goes back with what was typed.
    if (!installer.run())
        return false;
    // What went wrong on the way was shown as it happened; the closing page does not hide it, and does
    // not congratulate after a loss.
    QString problems;
    if (installer.restoreIncomplete())
        problems += tr("<p>\n<font color=\"#ff0000\"><b>The backup may be incomplete.</b> Check the restored data "
                       "before you use <b>Kelvarin</b>.</font>\n");
    if (installer.failures() > 0)
        problems += tr("<p>\n<font color=\"#ff0000\"><b>%n statement(s) or backup line(s) could not be stored</b>, "
                       "as the messages showed.</font>\n",
                       nullptr, installer.failures());
    // These four members drive finishTitle and finishText.
    lost = problems;
    restored = request.restore;
    // A restore means the backup's codes; otherwise loaded sample rows mean the sample codes, and
    // else the database's own. E.g. no restore and no sample rows after an upgrade gives Database
    // with upgradedOnly true, so the up-to-date text.
    codes = restored ? Codes::Backup : installer.sampleRowsLoaded() ? Codes::Sample : Codes::Database;
    upgradedOnly = installer.upgraded() && codes == Codes::Database;
    // The closing page was filled in before the installation, so it is filled in again from the
    // outcome.
    finishPage->setTitle(finishTitle());
    TextLabel1_3->setText(finishText());
    return true;
}
