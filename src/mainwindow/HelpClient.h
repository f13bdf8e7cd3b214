#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// The client of the help viewer (Qt's `assistant`): where the viewer program lives, the arguments it
// is started with, and the one viewer process it keeps. The viewer is started as a process with an
// argument list and steered through its standard input.
class HelpClient : public QObject
{
    Q_OBJECT

public:
    // `path` is the folder that holds the viewer; empty when the viewer is found on the search path.
    explicit HelpClient(const QString& path, QObject* parent = nullptr);
    // Closes a viewer that is still open.
    ~HelpClient() override;

    QString path() const { return m_path; }

    void setArguments(const QStringList& arguments) { m_arguments = arguments; }
    QStringList arguments() const { return m_arguments; }

    // The viewer program: "assistant" in `path`, or just "assistant" for the search path.
    QString program() const;
    // What the viewer is started with: the arguments, then the switch that lets showPage() steer it.
    QStringList startArguments() const;

    // Whether the viewer started here is running.
    bool isOpen() const;
    // Starts the viewer, unless it is open already. False when it could not be started.
    bool openAssistant();
    // Asks the open viewer to show `page`, a file name or a URL. Nothing when the viewer is not open.
    void showPage(const QString& page);
    // Ends the viewer, if it is open.
    void closeAssistant();

private:
    QString m_path;
    QStringList m_arguments;
    QProcess* m_process = nullptr;
};
