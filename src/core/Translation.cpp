#include "core/Translation.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTranslator>
#include <QtEndian>

#include <cstring>

namespace {

// The start of every compiled language file, and the tag of its block of dependencies.
constexpr unsigned char kMagic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                      0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
constexpr unsigned char kDependenciesTag = 0x96;

// The file QTranslator::load(name, directory) reads: "<name>.qm", then "<name>", each in `directory`
// when the name is relative, then the same with the name cut at its last "_" or "." in turn. Empty
// when there is none.
QString locate(const QString& name, const QString& directory)
{
    QString prefix;
    if (QFileInfo(name).isRelative()) {
        prefix = directory;
        if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
    }
    QString stem = name;
    for (;;) {
        for (const QString& candidate : {prefix + stem + QStringLiteral(".qm"), prefix + stem}) {
            const QFileInfo info(candidate);
            if (info.isReadable() && info.isFile())
                return candidate;
        }
        const qsizetype cut = qMax(stem.lastIndexOf(QLatin1Char('_')), stem.lastIndexOf(QLatin1Char('.')));
        if (cut <= 0)
            return QString();
        stem.truncate(cut);
    }
}

// The dependency names the language file at `path` lists; empty for a file without them or one that
// is no language file (the translator refuses that one itself).
QStringList dependenciesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    const qsizetype size = data.size();
    if (size < qsizetype(sizeof kMagic) || std::memcmp(data.constData(), kMagic, sizeof kMagic) != 0)
        return {};
    QStringList names;
    qsizetype at = sizeof kMagic;
    while (at + 5 <= size) {
        const auto tag = static_cast<unsigned char>(data.at(at));
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at + 1);
        at += 5;
        if (tag == 0 || length == 0 || length > quint32(size - at))
            break;
        if (tag == kDependenciesTag) {
            QDataStream stream(data.mid(at, length));
            while (!stream.atEnd() && stream.status() == QDataStream::Ok) {
                QString name;
                stream >> name;
                if (stream.status() == QDataStream::Ok)
                    names << name;
            }
        }
        at += length;
    }
    return names;
}

// Whether loading `path` ends: none of its dependencies, followed as the translator follows them, comes
// back to a file already on the way there. `why` gets the chain of a refused file.
bool loadEnds(const QString& path, const QString& directory, QStringList& way, QSet<QString>& sound, QString* why)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (sound.contains(file))
        return true;
    if (way.contains(file)) {
        *why = (way + QStringList{file}).join(QStringLiteral(" -> "));
        return false;
    }
    way << file;
    for (const QString& name : dependenciesOf(path)) {
        const QString dependency = locate(name, directory);
        if (!dependency.isEmpty() && !loadEnds(dependency, directory, way, sound, why))
            return false;
    }
    way.removeLast();
    sound.insert(file);
    return true;
}

} // namespace

namespace Translation {

bool load(QTranslator& translator, const QString& fileName, const QString& directory)
{
    const QString path = locate(fileName, directory);
    // The translator looks for every dependency, at any depth, in `directory`, or without one in the
    // folder of the file it was asked for.
    const QString folder = directory.isEmpty() ? QFileInfo(path).path() : directory;
    QStringList way;
    QSet<QString> sound;
    QString why;
    if (!path.isEmpty() && !loadEnds(path, folder, way, sound, &why)) {
        qWarning("The language file %s depends on itself (%s): it is not loaded, the texts stay English",
                 qPrintable(path), qPrintable(why));
        clear(translator);
        return false;
    }
    return translator.load(fileName, directory);
}

void clear(QTranslator& translator)
{
    // Loading nothing empties the translator and tells the windows that the language changed.
    (void)translator.load(nullptr, 0);
}

} // namespace Translation
