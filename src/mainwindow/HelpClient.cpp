#include "mainwindow/HelpClient.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>

namespace {

const QString kViewer = QStringLiteral("assistant");
// How long a viewer that refuses its arguments or its collection takes at most to end.
constexpr int kSettleMs = 1000;

} // namespace

QString HelpClient::viewerFolder(const QString& installed)
{
    for (const QString& folder : {installed, QLibraryInfo::path(QLibraryInfo::BinariesPath)}) {
        if (!folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + kViewer))
            return folder;
    }
    return QString();
}

QStringList HelpClient::guideArguments(const QString& helpFolder)
{
    return {QStringLiteral("-collectionFile"), helpFolder + QStringLiteral("/kelvarin.qhc"), QStringLiteral("-showUrl"),
            guideIndexUrl()};
}

QString HelpClient::guideIndexUrl()
{
    return QStringLiteral("qthelp://kelvarin.help/guide/index.html");
}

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
    return m_path.isEmpty() ? kViewer : m_path + QLatin1Char('/') + kViewer;
}

QStringList HelpClient::startArguments() const
{
    return m_arguments + QStringList{QStringLiteral("-enableRemoteControl")};
}

bool HelpClient::isOpen() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 HelpClient::processId() const
{
    return isOpen() ? m_process->processId() : 0;
}

bool HelpClient::openAssistant()
{
    if (isOpen())
        return true;
    if (!m_process) {
        m_process = new QProcess(this);
        // The viewer's error output says why it ended; its other output is of no use to the till.
        m_process->setStandardOutputFile(QProcess::nullDevice());
    }
    m_error.clear();
    m_process->start(program(), startArguments());
    if (!m_process->waitForStarted()) {
        m_error = m_process->errorString();
        return false;
    }
    // A viewer that refuses what it was given says so and ends at once; one that stays has opened.
    if (m_process->waitForFinished(kSettleMs)) {
        m_error = QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
        if (m_error.isEmpty())
            m_error = tr("it ended with status %1").arg(m_process->exitCode());
        return false;
    }
    return true;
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
