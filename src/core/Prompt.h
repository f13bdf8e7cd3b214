#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Every message box, input dialog, file dialog and modal custom dialog of the program is shown
// through here. In the program the real dialog comes up. A test installs a handler (the scripted
// prompts of the test support library) that answers instead, so a test never waits on a window.
namespace Prompt {

enum class Kind {
    Information,
    Warning,
    Critical,
    Question,
    Text,       // one line of text
    Item,       // choice from a list
    OpenFile,
    SaveFile,
    Directory,
    Dialog,     // a modal dialog of the program's own (keypad, preview, print dialog, ...)
};

struct Request {
    Kind kind = Kind::Information;
    QString title;
    QString text;             // message, or the label of an input
    QStringList buttons;      // message boxes: the button texts, in order
    int defaultButton = 0;
    int escapeButton = -1;
    QString value;            // input: the initial text; file dialogs: the start folder
    QStringList items;        // item choice: the items; file dialogs: the filter
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool editable = false;     // item choice: the text may be typed
    bool confirmOverwrite = true; // save-file dialogs: ask before a file that is there is chosen
    QDialog* dialog = nullptr; // Kind::Dialog
    QWidget* parent = nullptr; // the real dialog's parent; the active window when none
};

struct Answer {
    int button = -1;       // message boxes: index of the button pressed; dialogs: the exec() result
    bool accepted = false; // inputs and file dialogs: confirmed
    QString text;          // the text, item or file name given
};

using Handler = std::function<Answer(const Request&)>;

// "information", "warning", "critical", "question", "text", "item", "open-file", "save-file",
// "directory" or "dialog".
QString kindName(Kind kind);

// Replaces the real dialogs (an empty handler brings them back). Returns the handler it replaced.
Handler setHandler(Handler handler);

// Shows the request: the handler's answer, or the real dialog's.
Answer ask(const Request& request);

// Shows the request's real dialog, whatever handler is installed: for a handler that answers some
// prompts itself and puts the program's own dialog up for the others.
Answer showReal(const Request& request);

// Message boxes. `buttons` are the button texts ("&Yes", "&No"); none gives one "OK" button.
// Returns the index of the button pressed; closing the box counts as the escape button (or the last).
int information(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons = {},
                int defaultButton = 0, int escapeButton = -1);
int warning(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons = {},
            int defaultButton = 0, int escapeButton = -1);
int critical(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons = {},
             int defaultButton = 0, int escapeButton = -1);
int question(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons = {},
             int defaultButton = 0, int escapeButton = -1);
// Asks `text` in an information box with "&Yes" and "&No" ("&No" the default, also for Escape); any
// answer but "&Yes" shows "Operation cancelled" under the same title and gives false.
bool confirmed(QWidget* parent, const QString& title, const QString& text);

QString getText(QWidget* parent, const QString& title, const QString& label,
                QLineEdit::EchoMode echo = QLineEdit::Normal, const QString& text = {}, bool* ok = nullptr);
QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                int current = 0, bool editable = true, bool* ok = nullptr);

// Empty when cancelled.
QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir = {}, const QString& filter = {});
// `confirmOverwrite` false: a file that is there is chosen without the question whether to replace it
// (for a file that is then used, not written over).
QString getSaveFileName(QWidget* parent, const QString& title, const QString& dir = {}, const QString& filter = {},
                        bool confirmOverwrite = true);
QString getExistingDirectory(QWidget* parent, const QString& title, const QString& dir = {});

// Runs a modal dialog of the program's own and returns its result (QDialog::Accepted or Rejected,
// or the code it ended with). A script sees the dialog itself and may fill it in before answering.
int exec(QDialog* dialog);

} // namespace Prompt
