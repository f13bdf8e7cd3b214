#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The client of the help viewer: where the viewer program lives and the arguments it is started
// with. The viewer itself is started by the Help command.
class HelpClient : public QObject
{
    Q_OBJECT

public:
    // `path` is the folder that holds the viewer; empty when the viewer is found on the search path.
    explicit HelpClient(const QString& path, QObject* parent = nullptr);

    QString path() const { return m_path; }

    void setArguments(const QStringList& arguments) { m_arguments = arguments; }
    QStringList arguments() const { return m_arguments; }

private:
    QString m_path;
    QStringList m_arguments;
};
