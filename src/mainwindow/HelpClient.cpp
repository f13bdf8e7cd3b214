#include "mainwindow/HelpClient.h"

HelpClient::HelpClient(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
}
