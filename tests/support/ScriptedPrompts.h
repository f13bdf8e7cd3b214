#pragma once

#include "core/Prompt.h"

#include <QList>
#include <QString>

#include <functional>

// A script of the prompts a test expects, with their answers. While it lives it answers every
// prompt of the program in order; a prompt it does not expect fails the test at once with its title
// and text (and gets the cancel answer), so nothing waits on a window. When it goes out of scope, an
// expected prompt that never came fails the test too.
//
//     ScriptedPrompts prompts;
//     prompts.expect(Prompt::Kind::Question, "Kelvarin", "Delete this item?").press("&Yes");
//     prompts.expect(Prompt::Kind::Text, "Reason").answer("Wrong item");
//     prompts.expectDialog("NumEntry", [](QDialog* d) { ...; return QDialog::Accepted; });
class ScriptedPrompts
{
public:
    class Expectation
    {
    public:
        // Message boxes: the button to press, by its text or its index.
        Expectation& press(const QString& buttonText);
        Expectation& press(int buttonIndex);
        // Inputs and file dialogs: the text given and confirmed.
        Expectation& answer(const QString& text);
        // Inputs and file dialogs: cancelled.
        Expectation& cancel();
        // Match the text by a part of it instead of all of it.
        Expectation& textContains(const QString& part);
        // Runs `action` while the prompt is up, before it is answered (another station acting
        // in the meantime, say).
        Expectation& then(std::function<void()> action);

    private:
        friend class ScriptedPrompts;
        Prompt::Kind kind = Prompt::Kind::Information;
        QString title;     // empty: any
        QString text;      // exact, unless `partial`
        bool partial = false;
        bool anyText = true;
        QString buttonText;
        int buttonIndex = -1;
        bool accepted = true;
        QString answerText;
        std::function<int(QDialog*)> dialogAction;
        std::function<void()> whileShown;
    };

    ScriptedPrompts();
    ~ScriptedPrompts();
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // Expects a prompt of `kind` titled `title` (empty: any title) whose text is `text` (omitted: any).
    Expectation& expect(Prompt::Kind kind, const QString& title = {});
    Expectation& expect(Prompt::Kind kind, const QString& title, const QString& text);
    // Expects a modal dialog whose object name is `objectName`; `action` may fill it in and returns
    // the dialog's result.
    Expectation& expectDialog(const QString& objectName, std::function<int(QDialog*)> action);

    // The prompts shown so far, expected or not.
    const QList<Prompt::Request>& seen() const { return m_seen; }
    // Expected prompts not yet shown.
    int pending() const { return m_expected.size(); }

private:
    Prompt::Answer handle(const Prompt::Request& request);

    QList<Expectation> m_expected;
    QList<Prompt::Request> m_seen;
    Prompt::Handler m_previous;
};

// The answer of a keypad (a NumEntry dialog): `code` entered and confirmed with OK or, when `escape`,
// closed by the Escape key.
std::function<int(QDialog*)> keypadAnswer(const QString& code, bool escape = false);

// Fails every prompt: installed for the whole test run, so a prompt nobody scripted fails the test
// instead of hanging it.
Prompt::Handler strictPromptHandler();

// A readable one-line description of a prompt for failure messages.
QString describePrompt(const Prompt::Request& request);
