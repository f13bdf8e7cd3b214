/*
 * Each ScriptedPrompts installs handle() as the program's prompt handler when it is built and puts
 * the earlier handler back when it is destroyed, so it answers prompts only while it lives.
 * expect() and expectDialog() append to a queue, and handle() compares each request with the head
 * of that queue only, so prompts must arrive in the scripted order. A matching request takes the
 * head off the queue and is answered from its press, answer, cancel or dialog settings. A
 * mismatch, or a button the prompt lacks, fails the test and gets the cancel answer. Expectations
 * still queued at destruction are reported as failures.
 */
#include "ScriptedPrompts.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace {

// The answer that closes a prompt without agreeing to anything.
Prompt::Answer cancelAnswer(const Prompt::Request& r)
{
    Prompt::Answer a;
    a.accepted = false;
    // This is the index of the last button, floored at 0: three buttons give 2, and an empty
    // button list gives 0.
    const int last = qMax(0, int(r.buttons.size()) - 1);
    // A dialog is rejected. A message box gets its escape button when that is a valid index,
    // otherwise its last button: with escapeButton -1 and [&Yes | &No] the answer is 1.
    a.button = r.kind == Prompt::Kind::Dialog ? QDialog::Rejected
               : (r.escapeButton >= 0 && r.escapeButton <= last ? r.escapeButton : last);
    return a;
}

void fail(const QString& message)
{
    // qFail only records the failure in the running test function and returns, so every caller
    // still has to return an answer.
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

// Code that asks again after a refused prompt (the login loop) would ask for ever: stop the test
// program once unexpected prompts pile up.
void failUnexpected(const QString& message)
{
    // This counter is shared by every script and the strict handler for the whole test program and
    // is never reset, so the 25th unexpected prompt of the run aborts it.
    static int unexpected = 0;
    fail(message);
    if (++unexpected >= 25)
        qFatal("Too many unexpected prompts; the code under test keeps asking");
}

} // namespace

QString describePrompt(const Prompt::Request& r)
{
    // Builds text such as: Question titled "Kelvarin" with text "Delete this item?" [&Yes | &No].
    // The text and buttons parts are left out when they are empty.
    QString d = QStringLiteral("%1 titled \"%2\"").arg(Prompt::kindName(r.kind), r.title);
    if (!r.text.isEmpty())
        d += QStringLiteral(" with text \"%1\"").arg(r.text);
    if (!r.buttons.isEmpty())
        d += QStringLiteral(" [%1]").arg(r.buttons.join(QStringLiteral(" | ")));
    return d;
}

Prompt::Handler strictPromptHandler()
{
    return [](const Prompt::Request& r) {
        failUnexpected(QStringLiteral("Unexpected prompt: ") + describePrompt(r));
        return cancelAnswer(r);
    };
}

ScriptedPrompts::Expectation& ScriptedPrompts::Expectation::press(const QString& textOfButton)
{
    // Each press overload clears the other's value, so the last call wins.
    buttonText = textOfButton;
    buttonIndex = -1;
    return *this;
}

ScriptedPrompts::Expectation& ScriptedPrompts::Expectation::press(int index)
{
    buttonIndex = index;
    buttonText.clear();
    return *this;
}

ScriptedPrompts::Expectation& ScriptedPrompts::Expectation::answer(const QString& value)
{
    answerText = value;
    // answer() sets accepted again, so it undoes an earlier cancel() on the same expectation.
    accepted = true;
    return *this;
}

ScriptedPrompts::Expectation& ScriptedPrompts::Expectation::cancel()
{
    accepted = false;
    answerText.clear();
    return *this;
}

ScriptedPrompts::Expectation& ScriptedPrompts::Expectation::textContains(const QString& part)
{
    // This also turns off anyText, so an expectation made without text is still matched against
    // the part.
    text = part;
    partial = true;
    anyText = false;
    return *this;
}

ScriptedPrompts::Expectation& ScriptedPrompts::Expectation::then(std::function<void()> action)
{
    // handle() runs this after the expectation is taken off the queue and before the answer is
    // built.
    whileShown = std::move(action);
    return *this;
}

ScriptedPrompts::ScriptedPrompts()
{
    // setHandler hands back the handler it replaces, which the destructor restores. The lambda
    // captures this, which is why copying is deleted.
    m_previous = Prompt::setHandler([this](const Prompt::Request& r) { return handle(r); });
}

ScriptedPrompts::~ScriptedPrompts()
{
    // The earlier handler is back in place before the leftover expectations are reported.
    Prompt::setHandler(m_previous);
    for (const Expectation& e : std::as_const(m_expected)) {
        // Each expectation still queued gives its own failure. The text is named only when one was
        // required.
        fail(QStringLiteral("Expected prompt never came: %1 titled \"%2\"%3")
                 .arg(Prompt::kindName(e.kind), e.title,
                      e.anyText ? QString() : QStringLiteral(" with text \"%1\"").arg(e.text)));
    }
}

ScriptedPrompts::Expectation& ScriptedPrompts::expect(Prompt::Kind kind, const QString& title)
{
    Expectation e;
    e.kind = kind;
    e.title = title;
    m_expected.append(e);
    // The reference points into m_expected, so finish configuring it before the next expect()
    // call, which may move the list's elements.
    return m_expected.last();
}

ScriptedPrompts::Expectation& ScriptedPrompts::expect(Prompt::Kind kind, const QString& title, const QString& text)
{
    Expectation& e = expect(kind, title);
    e.text = text;
    e.anyText = false;
    return e;
}

ScriptedPrompts::Expectation& ScriptedPrompts::expectDialog(const QString& objectName,
                                                            std::function<int(QDialog*)> action)
{
    Expectation& e = expect(Prompt::Kind::Dialog);
    // The object name is stored as the text to match exactly, and the title stays empty, so a
    // dialog of any title whose request text equals the name matches.
    e.text = objectName;
    e.anyText = false;
    e.dialogAction = std::move(action);
    return e;
}

Prompt::Answer ScriptedPrompts::handle(const Prompt::Request& r)
{
    // The request is recorded before matching, so seen() also lists prompts that failed the test.
    m_seen.append(r);
    // Only the head of the queue is considered. An empty title matches any title, and anyText
    // skips the text check.
    const bool matches = !m_expected.isEmpty() && [&] {
        const Expectation& e = m_expected.first();
        if (e.kind != r.kind)
            return false;
        if (!e.title.isEmpty() && e.title != r.title)
            return false;
        if (e.anyText)
            return true;
        return e.partial ? r.text.contains(e.text) : r.text == e.text;
    }();
    if (!matches) {
        QString message = QStringLiteral("Unexpected prompt: ") + describePrompt(r);
        if (!m_expected.isEmpty()) {
            const Expectation& e = m_expected.first();
            message += QStringLiteral("; the script expected a %1 titled \"%2\"").arg(Prompt::kindName(e.kind), e.title);
            if (!e.anyText)
                message += QStringLiteral(" with text \"%1\"").arg(e.text);
        }
        failUnexpected(message);
        return cancelAnswer(r);
    }

    // The expectation is copied out before whileShown runs. If that action raises another prompt,
    // the nested handle() call already sees the next expectation at the head.
    const Expectation e = m_expected.takeFirst();
    if (e.whileShown)
        e.whileShown();
    Prompt::Answer a;
    switch (r.kind) {
    case Prompt::Kind::Information:
    case Prompt::Kind::Warning:
    case Prompt::Kind::Critical:
    case Prompt::Kind::Question: {
        a.accepted = true;
        // With no index given the first button is pressed. The index is checked against the
        // prompt's buttons, so press(2) on [&Yes | &No] fails.
        a.button = e.buttonIndex >= 0 ? e.buttonIndex : 0;
        if (a.button >= r.buttons.size()) {
            fail(QStringLiteral("The script presses button %1, which %2 does not have").arg(a.button).arg(describePrompt(r)));
            return cancelAnswer(r);
        }
        // The text lookup is an exact match that includes any mnemonic, so "&Yes" finds the button
        // and "Yes" does not.
        if (!e.buttonText.isEmpty()) {
            a.button = r.buttons.indexOf(e.buttonText);
            if (a.button < 0) {
                fail(QStringLiteral("The script presses \"%1\", which %2 does not have")
                         .arg(e.buttonText, describePrompt(r)));
                return cancelAnswer(r);
            }
        }
        break;
    }
    case Prompt::Kind::Dialog:
        // With no dialog action the dialog is rejected. It counts as accepted only when the result
        // equals QDialog::Accepted.
        a.button = e.dialogAction ? e.dialogAction(r.dialog) : QDialog::Rejected;
        a.accepted = a.button == QDialog::Accepted;
        break;
    // Every other kind takes the scripted text and accepted flag. An expectation with neither set
    // is accepted with empty text.
    default:
        a.accepted = e.accepted;
        a.text = e.answerText;
        break;
    }
    return a;
}

std::function<int(QDialog*)> keypadAnswer(const QString& code, bool escape)
{
    return [code, escape](QDialog* d) {
        // The line edit named lineEdit1 is looked up anywhere under the dialog. With no dialog or
        // no such edit, the dialog is rejected and no code is entered.
        auto* edit = d ? d->findChild<QLineEdit*>(QStringLiteral("lineEdit1")) : nullptr;
        if (!edit)
            return int(QDialog::Rejected);
        edit->setText(code);
        // The code is typed even when escape is set; only the returned result differs.
        return int(escape ? QDialog::Rejected : QDialog::Accepted);
    };
}
