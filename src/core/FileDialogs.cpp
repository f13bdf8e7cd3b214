#include "core/FileDialogs.h"

#include "core/DbConnection.h"
#include "core/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSqlDatabase>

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
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString& name : names) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || DbConnection::family(db) != DbFamily::Sqlite || db.databaseName().isEmpty())
            continue;
        const QString file = canonical(db.databaseName());
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            if (wanted == file + QLatin1String(suffix))
                return true;
        }
    }
    return false;
}

bool refuseDatabaseFile(QWidget* parent, const QString& title, const QString& path)
{
    if (!isOpenDatabaseFile(path))
        return false;
    Prompt::warning(parent, title.isEmpty() ? QStringLiteral("Kelvarin") : title,
                    QCoreApplication::translate("FileDialogs",
                                                "%1 is a file of the shop's database, which only the database "
                                                "itself may read or write.\nNothing was read from it or written "
                                                "to it; choose another file.")
                        .arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace FileDialogs
