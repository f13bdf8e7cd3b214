/*
 * The script file is read into a list of steps, and a Prompt handler is installed that uses them
 * up one per prompt. Each request is checked against the first step by kind name and title. A
 * mismatch, or an empty list, is logged and ends the process with status 97. The script is held by
 * a shared_ptr captured in the handler, so it lives as long as the handler does.
 */
#include "core/PromptScript.h"

#include "core/Prompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace PromptScript {

namespace {

struct Step {
    QString kind;
    QString title;
    QString answer;
};

struct Script {
    QList<Step> steps;
    QString logPath;
};

void logLine(const Script& script, const QString& line)
{
    if (script.logPath.isEmpty())
        return;
    QFile log(script.logPath);
    if (log.open(QIODevice::Append | QIODevice::Text)) {
        QString text = line;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // Newlines are escaped so each prompt takes one log line. The file is opened and closed on
        // each call, so lines already written are on disk before an exit.
        log.write(text.toUtf8() + '\n');
    }
}

Prompt::Answer answer(const Step& step, const Prompt::Request& r)
{
    Prompt::Answer a;
    switch (r.kind) {
    case Prompt::Kind::Information:
    case Prompt::Kind::Warning:
    case Prompt::Kind::Critical:
    case Prompt::Kind::Question:
        a.accepted = true;
        // A button text that is not among the request's buttons gives -1 from indexOf.
        a.button = step.answer.isEmpty() ? r.defaultButton : int(r.buttons.indexOf(step.answer));
        break;
    case Prompt::Kind::Dialog:
        if (step.answer == QLatin1String("<reject>")) {
            a.button = QDialog::Rejected;
            break;
        }
        // In "price=12,name=a=b", the value of "name" is "a=b", because the value runs to the end
        // of the pair. A value cannot hold ",". Names that match no line edit are skipped.
        for (const QString& pair : step.answer.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            if (auto* edit = r.dialog ? r.dialog->findChild<QLineEdit*>(name) : nullptr)
                edit->setText(pair.section(QLatin1Char('='), 1));
        }
        a.button = QDialog::Accepted;
        a.accepted = true;
        break;
    default:
        // Text, item and file prompts all fall here. Any answer other than "<cancel>", even an
        // empty one, counts as accepted.
        a.accepted = step.answer != QLatin1String("<cancel>");
        a.text = a.accepted ? step.answer : QString();
        break;
    }
    return a;
}

} // namespace

bool installFromEnvironment()
{
    const QString path = qEnvironmentVariable("KELVARIN_PROMPT_SCRIPT");
    if (path.isEmpty())
        return false;
    auto script = std::make_shared<Script>();
    script->logPath = qEnvironmentVariable("KELVARIN_PROMPT_LOG");
    QFile file(path);
    bool quit = false;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // A "quit" line may stand anywhere and takes no prompt's place in the order.
            if (line.trimmed() == QLatin1String("quit")) {
                quit = true;
                continue;
            }
            const QStringList parts = line.split(QLatin1Char('|'));
            // "question|Delete?|&Yes" becomes kind "question", title "Delete?", answer "&Yes".
            // Parts after the second bar are joined again so the answer may contain "|". Shorter
            // lines are ignored. An unreadable file leaves no steps, so the first prompt ends the
            // program.
            if (parts.size() >= 3)
                script->steps.append({parts.at(0), parts.at(1), parts.mid(2).join(QLatin1Char('|'))});
        }
    }
    if (quit) {
        // Start-up processes events before its event loop runs; quit once that loop is running.
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, QCoreApplication::instance(), [] {
            // The timer keeps firing every 50 ms and quits only once an event loop is running.
            if (QThread::currentThread()->loopLevel() > 0)
                QCoreApplication::quit();
        });
        timer->start(50);
    }

    Prompt::setHandler([script](const Prompt::Request& r) {
        const QString seen = QStringLiteral("%1|%2|%3").arg(Prompt::kindName(r.kind), r.title, r.text);
        const bool expected = !script->steps.isEmpty() && script->steps.first().kind == Prompt::kindName(r.kind)
                              && (script->steps.first().title == QLatin1String("*")
                                  || script->steps.first().title == r.title);
        if (!expected) {
            logLine(*script, QStringLiteral("UNEXPECTED|") + seen);
            // The process ends at once with status 97, without returning to the caller.
            std::exit(97);
        }
        logLine(*script, seen);
        // A step is used up only when it matched, so the next prompt is checked against the
        // following line.
        return answer(script->steps.takeFirst(), r);
    });
    return true;
}

} // namespace PromptScript
