#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// The client of the help viewer (Qt 6's `assistant`): where the viewer program lives, the arguments it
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

    // The folder of the viewer: `installed` when it holds one, else Qt's own programs folder when it
    // holds one (Qt 6's viewer is not on the search path), else empty for the search path.
    static QString viewerFolder(const QString& installed);
    // The arguments that open the user's guide, a collection built in `helpFolder`, on its index page.
    static QStringList guideArguments(const QString& helpFolder);
    // The address of the guide's index page inside the collection.
    static QString guideIndexUrl();

    void setArguments(const QStringList& arguments) { m_arguments = arguments; }
    QStringList arguments() const { return m_arguments; }

    // The viewer program: "assistant" in `path`, or just "assistant" for the search path.
    QString program() const;
    // What the viewer is started with: the arguments, then the switch that lets it be steered through
    // its standard input.
    QStringList startArguments() const;

    // Whether the viewer started here is running, and its process id (0 when not).
    bool isOpen() const;
    qint64 processId() const;
    // Starts the viewer, unless it is open already. False when it could not be started or ended at
    // once (a viewer that refuses its arguments or its collection); errorText() then says why.
    bool openAssistant();
    QString errorText() const { return m_error; }
    // Ends the viewer, if it is open.
    void closeAssistant();

private:
    QString m_path;
    QStringList m_arguments;
    QProcess* m_process = nullptr;
    QString m_error;
};
