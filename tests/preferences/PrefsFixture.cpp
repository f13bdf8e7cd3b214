#include "PrefsFixture.h"

#include "TestSql.h"

#include "core/Settings.h"
#include "core/Utility.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QStyle>
#include <QTranslator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Made by start-up: the installed translator and the station's default style name.
extern QTranslator* nls;
extern QString defStyle;

namespace PrefsFixture {

namespace {

// The style the test program started with; empty until installLook().
QString& testStyle()
{
    static QString style;
    return style;
}

} // namespace

void installLook()
{
    nls = new QTranslator;
    QApplication::installTranslator(nls);
    defStyle = QStringLiteral("Polymer");
    testStyle() = QApplication::style()->name();
}

void start(const QString& installDir, const QString& user)
{
    settings = Settings::open();
    settings->clear();
    settings->setValue(QStringLiteral("/Global/InstallDir"), installDir);
    settings->setValue(QStringLiteral("/Global/LogActions"), true);
    utils = new Utility;
    utils->initClass(false);
    utils->user = user;
}

void stop()
{
    delete utils;
    utils = nullptr;
    if (settings)
        settings->clear();
    delete settings;
    settings = nullptr;
    if (!testStyle().isEmpty()) {
        (void)nls->load(QString());
        QApplication::setStyle(testStyle());
    }
}

bool makeTranslation(const QString& installDir, const QString& base, const QList<Message>& messages, QString* error)
{
    QTemporaryDir work;
    const QString ts = work.filePath(base + QStringLiteral(".ts"));
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    const auto escape = [](const char* text) { return QString::fromUtf8(text).toHtmlEscaped(); };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                 "<TS version=\"2.1\" language=\"%1\">\n")
                      .arg(base);
    for (const Message& m : messages) {
        xml += QStringLiteral("<context><name>%1</name><message><source>%2</source>"
                              "<translation>%3</translation></message></context>\n")
                   .arg(escape(m.context), escape(m.source), escape(m.translation));
    }
    xml += QStringLiteral("</TS>\n");
    file.write(xml.toUtf8());
    file.close();

    const QString folder = installDir + QStringLiteral("/i18n/Kelvarin");
    QDir().mkpath(folder);
    QProcess lrelease;
    lrelease.start(QStringLiteral(KELVARIN_LRELEASE),
                   {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), folder + QLatin1Char('/') + base + QStringLiteral(".qm")});
    if (!lrelease.waitForFinished(30000) || lrelease.exitCode() != 0) {
        *error = QStringLiteral("lrelease: ") + QString::fromLocal8Bit(lrelease.readAllStandardError());
        return false;
    }
    return true;
}

bool choose(QComboBox* combo, const QString& text)
{
    const int index = combo ? combo->findText(text) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    emit combo->textActivated(text);
    return true;
}

QStringList actionLog(const QSqlDatabase& db)
{
    return TestSql::rows(db, QStringLiteral("SELECT Action, Info FROM Actions ORDER BY id"));
}

} // namespace PrefsFixture
