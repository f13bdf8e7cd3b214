#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QSettings* settings = nullptr;

namespace Settings {

namespace {

// The install folder that every install-relative default starts from until "/Global/InstallDir"
// says otherwise.
const QString kInstallDir = QStringLiteral("/opt/ondrema");
const QString kInstallDirKey = QStringLiteral("/Global/InstallDir");

// Public host of the SnapScan payment service, for the payment check and the QR link when the
// preferences name none.
const QString kSnapScanHost = QStringLiteral("pos.snapscan.io");

// The form of the picture command of the slip engine; it is the one form on offer.
const QString kBitImage = QStringLiteral("ESC * m nL nH d1...dk");

QList<Entry> build()
{
    QList<Entry> c;
    const QVariant notRead;
    const auto add = [&c](const QString& key, Form form, const QVariant& dialog, const QVariant& reader) {
        c.append({key, form, dialog, reader});
    };
    const auto addPerUser = [&c](const QString& prefix, Form form, const QVariant& dialog, const QVariant& reader) {
        c.append({prefix, form, dialog, reader, true, false});
    };

    // Installation and database. The set-up program reads the five connection keys with the
    // defaults of start-up.
    add(kInstallDirKey, Form::Text, kInstallDir, kInstallDir);
    add(QStringLiteral("/Global/DBDriver"), Form::Word, notRead, QStringLiteral("QMYSQL3"));
    add(QStringLiteral("/Global/DBServer"), Form::Text, notRead, QStringLiteral("localhost"));
    add(QStringLiteral("/Global/DBName"), Form::Text, notRead, QStringLiteral("Kelvarin"));
    add(QStringLiteral("/Global/DBUser"), Form::Text, notRead, QStringLiteral("Kelvarin"));
    add(QStringLiteral("/Global/DBPassword"), Form::Text, notRead, QStringLiteral("kqz"));
    // No default of its own: start-up passes the port that the opened driver reports.
    add(QStringLiteral("/Global/DBPport"), Form::Number, notRead, QVariant());

    // Language, printing switches and colours.
    // The dialog applies the language with an empty default; its language list selects the stored
    // entry with "English".
    add(QStringLiteral("/Global/i18n"), Form::Text, QString(), QStringLiteral("English"));
    // Install-relative: follows "/Global/InstallDir". The business services' construction passes an
    // empty default, to find a logo that was never set.
    const QString logo = kInstallDir + QStringLiteral("/powerlogo.png");
    add(QStringLiteral("/Global/PrintLogo"), Form::Text, logo, logo);
    add(QStringLiteral("/Global/TextColor"), Form::Colour, QStringLiteral("#000000"), QStringLiteral("#000000"));
    // The three backgrounds are read by the dialog only.
    add(QStringLiteral("/Global/RedBg"), Form::Colour, QStringLiteral("#f8bfbf"), QStringLiteral("#f8bfbf"));
    add(QStringLiteral("/Global/BlueBg"), Form::Colour, QStringLiteral("#98bff0"), QStringLiteral("#98bff0"));
    add(QStringLiteral("/Global/DarkBlueBg"), Form::Colour, QStringLiteral("#e0e8f8"), QStringLiteral("#e0e8f8"));
    add(QStringLiteral("/Global/ButtonColourMode"), Form::Number, 2, 2);
    add(QStringLiteral("/Global/PrintReceipt"), Form::Switch, true, true);
    add(QStringLiteral("/Global/TakeOutChange"), Form::Switch, false, false);
    add(QStringLiteral("/Global/QtyCheck"), Form::Switch, true, true);
    add(QStringLiteral("/Global/FullScreen"), Form::Switch, false, false);
    add(QStringLiteral("/Global/LogActions"), Form::Switch, false, false);
    // Install-relative: follows "/Global/InstallDir". Stored empty, the backup copies to no medium.
    const QString backup = kInstallDir + QStringLiteral("/bin/backup");
    add(QStringLiteral("/Global/BackupCmd"), Form::Text, backup, backup);

    // E-mail. "/Global/Email0" to "/Global/Email9": the last ten recipients, read from 0 up to the
    // first empty one.
    add(QStringLiteral("/Global/SmtpServer"), Form::Text, QString(), QString());
    add(QStringLiteral("/Global/SmtpPort"), Form::Number, 25, 25);
    add(QStringLiteral("/Global/FromEmail"), Form::Text, QString(), QString());
    c.append({QStringLiteral("/Global/Email"), Form::Text, notRead, QString(), false, true});

    // Serial devices of the pole display and the cash drawer. An empty port opens no port.
    add(QStringLiteral("/Global/DisplayPole"), Form::Word, QStringLiteral("None"), QString());
    add(QStringLiteral("/Global/DisplaySpeed"), Form::Word, QStringLiteral("1200"), QStringLiteral("1200"));
    add(QStringLiteral("/Global/DisplayDSR"), Form::Word, QStringLiteral("No"), QStringLiteral("No"));
    add(QStringLiteral("/Global/CashDraw"), Form::Word, QStringLiteral("None"), QString());
    add(QStringLiteral("/Global/CashDrawSpeed"), Form::Word, QStringLiteral("1200"), QStringLiteral("1200"));
    add(QStringLiteral("/Global/CashDrawDSR"), Form::Word, QStringLiteral("No"), QStringLiteral("No"));

    // Bank notes 1 to 6: an empty picture means no note.
    for (int n = 1; n <= 6; ++n)
        add(QStringLiteral("/Global/BankNote%1Logo").arg(n), Form::Text, QString(), QString());
    for (int n = 1; n <= 6; ++n)
        add(QStringLiteral("/Global/BankNote%1Value").arg(n), Form::Amount, 0.0, 0.0);

    // Fonts and list sizes; the table picker writes its own size.
    add(QStringLiteral("/Global/TouchFont"), Form::Text, notRead, QStringLiteral("Veranda"));
    add(QStringLiteral("/Global/TouchFontSize"), Form::Number, notRead, 9);
    add(QStringLiteral("/Global/TouchFontWeight"), Form::Number, notRead, 75);
    add(QStringLiteral("/Global/ListFont"), Form::Text, notRead, QStringLiteral("Arial"));
    add(QStringLiteral("/Global/ListFontSize"), Form::Number, notRead, 10);
    add(QStringLiteral("/Global/ListFontWeight"), Form::Number, notRead, 50);
    add(QStringLiteral("/Global/TableSelectWidth"), Form::Number, notRead, 800);
    add(QStringLiteral("/Global/TableSelectHeight"), Form::Number, notRead, 600);

    // Payment links.
    add(QStringLiteral("/Global/Semper/Enabled"), Form::Switch, false, false);
    add(QStringLiteral("/Global/Semper/Host"), Form::Text, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    add(QStringLiteral("/Global/Semper/Port"), Form::Number, 1600, 1600);
    // The batch message of the newer interface reads an absent terminal id as "0101," (the comma
    // before the waiter included); the transaction message, and the dialog, as "0101".
    add(QStringLiteral("/Global/Semper/Term"), Form::Text, QStringLiteral("0101"), QStringLiteral("0101"));
    add(QStringLiteral("/Global/Semper/NewVersion"), Form::Switch, false, false);
    add(QStringLiteral("/Global/SnapScan/Enabled"), Form::Switch, false, false);
    add(QStringLiteral("/Global/SnapScan/Host"), Form::Text, kSnapScanHost, kSnapScanHost);
    add(QStringLiteral("/Global/SnapScan/MerchantId"), Form::Text, QString(), QString());
    // Where the payment check sends its request; empty means "https://" and the host above.
    add(QStringLiteral("/Global/SnapScan/BaseUrl"), Form::Text, QString(), QString());

    // Printers. The mail printer has no preview switch: its output always goes straight out.
    // Dialog defaults of the page-printer keys are those of the printer set-up.
    const char* const printers[] = {"/ReceiptPrinter", "/InvoicePrinter", "/MailPrinter", "/LabelPrinter",
                                    "/KitchenPrinter"};
    for (const char* group : printers) {
        const QString g = QString::fromLatin1(group);
        add(g + QStringLiteral("/PrinterName"), Form::Text, QString(), QString());
        add(g + QStringLiteral("/Orientation"), Form::Number, 0, 0);
        add(g + QStringLiteral("/PageSize"), Form::Number, 0, 0);
        add(g + QStringLiteral("/ColorMode"), Form::Number, 0, 0);
        add(g + QStringLiteral("/NumCopies"), Form::Number, 0, 0);
        add(g + QStringLiteral("/Margin"), Form::Amount, notRead, 0.6);
        // Any word but the group's first one, "slip" and "slip40" prints pages without the logo: the
        // dialog shows it on the "Page" radio.
        add(g + QStringLiteral("/Mode"), Form::Word, QString(), QString());
        if (g != QStringLiteral("/MailPrinter"))
            add(g + QStringLiteral("/Preview"), Form::Word, QString(), QString());
        // A folder instead of a printer: each document becomes a file of its own there (a PDF page,
        // or the slip's bytes). Empty prints to the printer. Not in the preferences dialog.
        add(g + QStringLiteral("/OutputFolder"), Form::Text, notRead, QString());
    }

    // Escape codes of the 80-column ("slip") and the 40-column ("slip40") slip modes. The dialog and
    // the slip engine share every default; ICUT has no editor and is never written.
    struct SlipCode {
        const char* name;
        const char* slip80;
        const char* slip40;
    };
    static const SlipCode slipCodes[] = {
        {"BOLD", "27,69", "27,71,33"},
        {"BOLDOFF", "27,70", "27,71,32"},
        {"EMP", "27,52", "27,69,33"},
        {"EMPOFF", "27,53", "27,69,32"},
        {"DOUBLE", "27,119,1,14", "27,104,1,14"},
        {"DOUBLEOFF", "27,119,48,20", "27,104,48,20"},
        {"INIT", "27,120,48,27,67,33,27,106,216,27,106,216,26,106,85", ""},
        {"EOP", "12", ""},
        {"KICK", "27,112,48,55,121", "27,112,48,55,121"},
        {"CUT", "", "29,86,66,6"},
        {"LOGO", "", "28,112,1,48"},
        {"BitImage", nullptr, nullptr},
        {"ICUT", "", "29,86,66,6"},
    };
    for (const bool slip40 : {false, true}) {
        const QString group = slip40 ? QStringLiteral("/Slip40Codes/") : QStringLiteral("/SlipCodes/");
        for (const SlipCode& code : slipCodes) {
            if (!code.slip80) {
                add(group + QString::fromLatin1(code.name), Form::Word, kBitImage, kBitImage);
                continue;
            }
            const QString value = QString::fromLatin1(slip40 ? code.slip40 : code.slip80);
            add(group + QString::fromLatin1(code.name), Form::CodeList, value, value);
        }
    }

    // Preview and report viewer sizes.
    add(QStringLiteral("/Misc/PreviewFontSize"), Form::Number, 8, 8);
    add(QStringLiteral("/Misc/PreviewWidth"), Form::Number, 525, 525);
    add(QStringLiteral("/Misc/PreviewHeight"), Form::Number, 790, 790);
    add(QStringLiteral("/Misc/RichTextFontSize"), Form::Number, 22, 22);
    add(QStringLiteral("/Misc/RichTextWidth"), Form::Number, 652, 652);
    add(QStringLiteral("/Misc/RichTextHeight"), Form::Number, 702, 702);
    add(QStringLiteral("/Misc/RichTextZoom"), Form::Number, 2, 2);
    add(QStringLiteral("/Misc/RichTextLines"), Form::Number, 36, 36);
    add(QStringLiteral("/Misc/RichTextFont"), Form::Text, notRead, QStringLiteral("Sans Serif"));

    // Per-user values: the user's name, as stored, follows the prefix without a separator.
    addPerUser(QStringLiteral("/Personal/GUIStyle/"), Form::Text, QStringLiteral("Default"), QStringLiteral("Default"));
    addPerUser(QStringLiteral("/Personal/VendPage/"), Form::Switch, true, true);
    addPerUser(QStringLiteral("/Personal/CashAcc/"), Form::Text, notRead, QStringLiteral("CASH"));
    addPerUser(QStringLiteral("/Personal/left/"), Form::Number, notRead, 30);
    addPerUser(QStringLiteral("/Personal/top/"), Form::Number, notRead, 46);
    addPerUser(QStringLiteral("/Personal/width/"), Form::Number, notRead, 800);
    addPerUser(QStringLiteral("/Personal/height/"), Form::Number, notRead, 600);
    addPerUser(QStringLiteral("/Personal/QtyWidth/"), Form::Number, notRead, 75);
    addPerUser(QStringLiteral("/Personal/DescriptionWidth/"), Form::Number, notRead, 195);
    addPerUser(QStringLiteral("/Personal/DiscWidth/"), Form::Number, notRead, 50);
    addPerUser(QStringLiteral("/Personal/AmountWidth/"), Form::Number, notRead, 50);
    // The user's name, then the section number from 0; -1 marks the end of the sizes.
    c.append({QStringLiteral("/Personal/split/"), Form::Number, notRead, -1, true, true});

    // Current login and debug. "/Ulmar/Debug" is on only as "ON".
    add(QStringLiteral("/Volatile/Initials"), Form::Text, notRead, QString());
    add(QStringLiteral("/Ulmar/Debug"), Form::Word, notRead, QString());

    return c;
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Whether `key` is a per-user or numbered key of `e`: the prefix followed by a user's name (any
// text), a number in decimal, or both.
bool extends(const Entry& e, const QString& key)
{
    if ((!e.perUser && !e.numbered) || key.size() <= e.key.size() || !key.startsWith(e.key))
        return false;
    const QStringView rest = QStringView(key).mid(e.key.size());
    if (!e.numbered)
        return true;
    if (!e.perUser)
        return allDigits(rest);
    return allDigits(rest.right(1));
}

} // namespace

// Keys are written with their leading "/" as the rest of the program does; QSettings drops it when it
// stores them, so "/Global/DBName" and "Global/DBName" are the same entry.
const QList<Entry>& catalogue()
{
    static const QList<Entry> kCatalogue = build();
    return kCatalogue;
}

const Entry* find(const QString& key)
{
    const QList<Entry>& all = catalogue();
    for (const Entry& e : all) {
        if (e.key == key)
            return &e;
    }
    for (const Entry& e : all) {
        if (extends(e, key))
            return &e;
    }
    return nullptr;
}

QSettings* open()
{
    return new QSettings(QSettings::UserScope, QStringLiteral("Ondrema"), QStringLiteral("Kelvarin"));
}

void secure(QSettings* store)
{
    if (!store)
        return;
    const QString path = store->fileName();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A file made here is private from its first byte; QSettings keeps the mode of the file it
    // replaces on every later write.
    if (!QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly, ownerOnly))
            file.close();
    }
    store->sync();
    QFile::setPermissions(path, ownerOnly);
}

// A text default inside the default install folder follows "/Global/InstallDir" once the
// installation lives elsewhere.
static QVariant rebased(const Entry& e, const QVariant& def)
{
    if (e.key == kInstallDirKey || def.typeId() != QMetaType::QString)
        return def;
    const QString path = def.toString();
    if (!path.startsWith(kInstallDir + QLatin1Char('/')))
        return def;
    return text(kInstallDirKey) + path.mid(kInstallDir.size());
}

static QVariant readerDefault(const QString& key)
{
    const Entry* e = find(key);
    return e ? rebased(*e, e->readerDefault) : QVariant();
}

static QVariant value(const QString& key, const QVariant& def)
{
    return settings ? settings->value(key, def) : def;
}

QString text(const QString& key)
{
    return text(key, readerDefault(key).toString());
}

QString text(const QString& key, const QString& defaultValue)
{
    return value(key, defaultValue).toString();
}

int number(const QString& key)
{
    return number(key, readerDefault(key).toInt());
}

int number(const QString& key, int defaultValue)
{
    bool ok = false;
    const int n = value(key, defaultValue).toInt(&ok);
    return ok ? n : defaultValue;
}

bool flag(const QString& key)
{
    return flag(key, readerDefault(key).toBool());
}

bool flag(const QString& key, bool defaultValue)
{
    return value(key, defaultValue).toBool();
}

double amount(const QString& key)
{
    return amount(key, readerDefault(key).toDouble());
}

double amount(const QString& key, double defaultValue)
{
    bool ok = false;
    const double d = value(key, defaultValue).toDouble(&ok);
    return ok ? d : defaultValue;
}

QVariant dialogDefault(const QString& key)
{
    const Entry* e = find(key);
    if (!e)
        return QVariant();
    return rebased(*e, e->dialogDefault.isValid() ? e->dialogDefault : e->readerDefault);
}

void write(const QString& key, const QVariant& value)
{
    if (settings)
        settings->setValue(key, value);
}

bool has(const QString& key)
{
    return settings && settings->contains(key);
}

} // namespace Settings
