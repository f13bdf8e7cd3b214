#include "mainwindow/HelpClient.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

HelpClient::HelpClient(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
}

HelpClient::~HelpClient()
{
    closeAssistant();
}

QString HelpClient::program() const
{
    const QString name = QStringLiteral("assistant");
    return m_path.isEmpty() ? name : m_path + QLatin1Char('/') + name;
}

QStringList HelpClient::startArguments() const
{
    return m_arguments + QStringList{QStringLiteral("-enableRemoteControl")};
}

bool HelpClient::isOpen() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool HelpClient::openAssistant()
{
    if (isOpen())
        return true;
    if (!m_process) {
        m_process = new QProcess(this);
        // The viewer's own messages are of no use to the till.
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
    }
    m_process->start(program(), startArguments());
    return m_process->waitForStarted();
}

void HelpClient::showPage(const QString& page)
{
    if (!isOpen())
        return;
    const QUrl url = QFileInfo(page).isAbsolute() ? QUrl::fromLocalFile(page) : QUrl(page);
    m_process->write(QByteArray("setSource ") + url.toEncoded() + '\n');
}

void HelpClient::closeAssistant()
{
    if (!isOpen())
        return;
    m_process->closeWriteChannel();
    m_process->terminate();
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}
