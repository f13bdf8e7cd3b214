#include "core/FileDialogs.h"

#include "core/DbConnection.h"
#include "core/Prompt.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QSqlDatabase>

#include <optional>
#include <utility>

#include <sys/stat.h>

namespace FileDialogs {

namespace {

// Qt's provider asks the MIME database for each file's type by content, opening every file whose
// name is not enough (the database's "-wal" and "-shm" among them); this one goes by the name alone.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QCoreApplication::translate("FileDialogs", "Folder");
        const QMimeType mime = m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mimes;
};

QAbstractFileIconProvider* nameOnlyIcons()
{
    static NameOnlyIconProvider provider;
    return &provider;
}

// The path as the file system knows it: links resolved, also for a file not (yet) there.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// What a file is, whatever its name: stat() reads it from the folder entry without opening the file.
using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> fileId(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

QString notOursToRead(const QString& path)
{
    return QCoreApplication::translate("FileDialogs",
                                       "%1 is a file of the shop's database, which only the database itself may "
                                       "read or write.")
        .arg(QDir::toNativeSeparators(path));
}

QString notRead()
{
    return QCoreApplication::translate("FileDialogs", "Picture not read");
}

} // namespace

QFileDialog* make(QWidget* parent, const QString& title, const QString& folder, const QStringList& filters)
{
    // Made without a folder, the dialog lists the current one at once; the provider is in place
    // before the event loop delivers that listing.
    auto* dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog->setIconProvider(nameOnlyIcons());
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    return dialog;
}

bool isOpenDatabaseFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString wanted = canonical(path);
    const std::optional<FileId> wantedId = fileId(path);
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString& name : names) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || DbConnection::family(db) != DbFamily::Sqlite || db.databaseName().isEmpty())
            continue;
        // SQLite names its files after the database's resolved path.
        const QString file = canonical(db.databaseName());
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString own = file + QLatin1String(suffix);
            if (wanted == own || (wantedId && fileId(own) == wantedId))
                return true;
        }
    }
    return false;
}

QPixmap readPicture(const QString& path, bool* refused)
{
    const bool ours = isOpenDatabaseFile(path);
    if (refused)
        *refused = ours;
    return ours ? QPixmap() : QPixmap(path);
}

void showPicture(QAbstractButton* button, const QString& path)
{
    bool refused = false;
    const QPixmap picture = readPicture(path, &refused);
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
    button->setText(refused ? notRead() : QString());
    button->setToolTip(refused ? notOursToRead(path) : QString());
    button->setFixedSize(refused ? button->sizeHint() : picture.size());
}

void showPicture(QLabel* label, const QString& path)
{
    bool refused = false;
    const QPixmap picture = readPicture(path, &refused);
    if (refused)
        label->setText(notRead());
    else
        label->setPixmap(picture);
    label->setToolTip(refused ? notOursToRead(path) : QString());
}

bool refuseDatabaseFile(QWidget* parent, const QString& title, const QString& path)
{
    if (!isOpenDatabaseFile(path))
        return false;
    Prompt::warning(parent, title.isEmpty() ? QStringLiteral("Kelvarin") : title,
                    notOursToRead(path) + QLatin1Char('\n')
                        + QCoreApplication::translate("FileDialogs",
                                                      "Nothing was read from it or written to it; choose another "
                                                      "file."));
    return true;
}

} // namespace FileDialogs
