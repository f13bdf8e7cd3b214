#include "core/Settings.h"

#include <QFile>

QSettings* settings = nullptr;

namespace Settings {

const QList<Entry>& catalogue()
{
    static const QList<Entry> kCatalogue = {
        {QStringLiteral("/Global/InstallDir"), Form::Text, QStringLiteral("/opt/ondrema"), QStringLiteral("/opt/ondrema")},
        {QStringLiteral("/Global/DBDriver"), Form::Word, QVariant(), QStringLiteral("QMYSQL3")},
        {QStringLiteral("/Global/DBServer"), Form::Text, QVariant(), QStringLiteral("localhost")},
        {QStringLiteral("/Global/DBName"), Form::Text, QVariant(), QStringLiteral("Kelvarin")},
        {QStringLiteral("/Global/DBUser"), Form::Text, QVariant(), QStringLiteral("Kelvarin")},
        {QStringLiteral("/Global/DBPassword"), Form::Text, QVariant(), QStringLiteral("kqz")},
        {QStringLiteral("/Global/DBPport"), Form::Number, QVariant(), QVariant()},
    };
    return kCatalogue;
}

const Entry* find(const QString& key)
{
    for (const Entry& e : catalogue()) {
        if (e.key == key)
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
    store->sync();
    QFile::setPermissions(store->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

static QVariant readerDefault(const QString& key)
{
    const Entry* e = find(key);
    return e ? e->readerDefault : QVariant();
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
    return e->dialogDefault.isValid() ? e->dialogDefault : e->readerDefault;
}

void write(const QString& key, const QVariant& value)
{
    if (settings)
        settings->setValue(key, value);
}

} // namespace Settings
