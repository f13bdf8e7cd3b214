/*
 * Every prompt is packed into a Request and handed to `ask`. `ask` passes it to the installed
 * handler if there is one, else to `showReal`, which builds the Qt dialog. The public wrappers
 * fill a Request and unpack the Answer. The file wrappers also pass the chosen path to
 * FileDialogs::refuseDatabaseFile. The handler lives in a function-local static that `setHandler`
 * swaps.
 */
#include "core/Prompt.h"

#include "core/FileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace Prompt {

namespace {

Handler& currentHandler()
{
    static Handler handler;
    return handler;
}

QWidget* parentOf(const Request& r)
{
    return r.parent ? r.parent : QApplication::activeWindow();
}

int showMessageBox(const Request& r)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (r.kind) {
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Critical:
        icon = QMessageBox::Critical;
        break;
    case Kind::Question:
        icon = QMessageBox::Question;
        break;
    default:
        break;
    }
    QMessageBox box(icon, r.title, r.text, QMessageBox::NoButton, parentOf(r));
    QList<QAbstractButton*> buttons;
    // This repeats the "OK" default that `message` already applies, so a Request built elsewhere
    // with no buttons still gets one.
    const QStringList texts = r.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : r.buttons;
    for (const QString& text : texts)
        buttons << box.addButton(text, QMessageBox::ActionRole);
    if (r.defaultButton >= 0 && r.defaultButton < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.at(r.defaultButton)));
    // An escape index out of range falls back to the last button: with {"&Yes", "&No"} and the
    // default -1, Escape means index 1.
    const int escape = (r.escapeButton >= 0 && r.escapeButton < buttons.size()) ? r.escapeButton : buttons.size() - 1;
    box.setEscapeButton(buttons.at(escape));
    box.exec();
    // A box closed without any of these buttons being clicked is answered as the escape button.
    const int index = buttons.indexOf(box.clickedButton());
    return index >= 0 ? index : escape;
}

// The dialog of FileDialogs, which never opens a file to guess its type, for the static file prompts too.
QString showFileDialog(const Request& r, QWidget* parent)
{
    // A start path that is not a folder names the folder it is in and the file offered there.
    const QFileInfo start(r.value);
    // A start value of "/data/till.db" that is no folder opens "/data" with "till.db" already
    // selected. For a directory prompt the value is used as the folder as it is.
    const bool namesFile = !r.value.isEmpty() && !start.isDir() && r.kind != Kind::Directory;
    std::unique_ptr<QFileDialog> dialog(
        FileDialogs::make(parent, r.title, namesFile ? start.absolutePath() : r.value, r.items));
    if (r.kind == Kind::Directory) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else if (r.kind == Kind::SaveFile) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The request's flag is inverted here: confirmOverwrite false turns the question off.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    if (namesFile)
        dialog->selectFile(start.fileName());
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}

} // namespace

Answer showReal(const Request& r)
{
    Answer a;
    QWidget* parent = parentOf(r);
    switch (r.kind) {
    case Kind::Information:
    case Kind::Warning:
    case Kind::Critical:
    case Kind::Question:
        a.button = showMessageBox(r);
        a.accepted = true;
        break;
    case Kind::Text:
        a.text = QInputDialog::getText(parent, r.title, r.text, r.echo, r.value, &a.accepted);
        break;
    case Kind::Item:
        // The index of the item first shown comes from `defaultButton`, which item prompts reuse
        // for it.
        a.text = QInputDialog::getItem(parent, r.title, r.text, r.items, r.defaultButton, r.editable,
                                       &a.accepted);
        break;
    case Kind::OpenFile:
    case Kind::SaveFile:
    case Kind::Directory:
        a.text = showFileDialog(r, parent);
        // File dialogs report no accept flag of their own, so an empty name counts as cancelled.
        a.accepted = !a.text.isEmpty();
        break;
    case Kind::Dialog:
        // A null dialog answers Rejected without showing anything.
        a.button = r.dialog ? r.dialog->exec() : QDialog::Rejected;
        a.accepted = a.button == QDialog::Accepted;
        break;
    }
    return a;
}

namespace {

int message(Kind kind, QWidget* parent, const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
            int escapeButton)
{
    Request r;
    r.kind = kind;
    r.parent = parent;
    r.title = title;
    r.text = text;
    // The "OK" default is filled in here, so a handler sees the same button list the real box
    // would show.
    r.buttons = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    r.defaultButton = defaultButton;
    r.escapeButton = escapeButton;
    return ask(r).button;
}

QString fileRequest(Kind kind, QWidget* parent, const QString& title, const QString& dir, const QString& filter,
                    bool confirmOverwrite = true)
{
    Request r;
    r.kind = kind;
    r.confirmOverwrite = confirmOverwrite;
    r.parent = parent;
    r.title = title;
    r.value = dir;
    if (!filter.isEmpty())
        r.items = filter.split(QLatin1String(";;"));
    const Answer a = ask(r);
    if (!a.accepted)
        return QString();
    // A file read or written by the caller; the one a save dialog without the overwrite question
    // gives is used as it is, by the database driver itself (the set-up's choice of an SQLite file).
    const bool opened = kind == Kind::OpenFile || (kind == Kind::SaveFile && confirmOverwrite);
    if (opened && FileDialogs::refuseDatabaseFile(parent, title, a.text))
        return QString();
    // The path is returned only when it was accepted and, for checked files, not refused.
    return a.text;
}

} // namespace

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return QStringLiteral("information");
    case Kind::Warning:
        return QStringLiteral("warning");
    case Kind::Critical:
        return QStringLiteral("critical");
    case Kind::Question:
        return QStringLiteral("question");
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::Item:
        return QStringLiteral("item");
    case Kind::OpenFile:
        return QStringLiteral("open-file");
    case Kind::SaveFile:
        return QStringLiteral("save-file");
    case Kind::Directory:
        return QStringLiteral("directory");
    case Kind::Dialog:
        return QStringLiteral("dialog");
    }
    return QString();
}

Handler setHandler(Handler handler)
{
    // The old handler is moved out first so the caller can reinstall it.
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

Answer ask(const Request& request)
{
    if (currentHandler())
        return currentHandler()(request);
    return showReal(request);
}

int information(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
                int escapeButton)
{
    return message(Kind::Information, parent, title, text, buttons, defaultButton, escapeButton);
}

bool confirmed(QWidget* parent, const QString& title, const QString& text)
{
    const QString yes = QCoreApplication::translate("Prompt", "&Yes");
    const QString no = QCoreApplication::translate("Prompt", "&No");
    // The cancel notice also goes through `information`, so a script must answer both boxes when
    // the answer is "&No".
    if (information(parent, title, text, {yes, no}, 1, 1) == 0)
        return true;
    information(parent, title, QCoreApplication::translate("Prompt", "Operation cancelled"));
    return false;
}

int warning(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
            int escapeButton)
{
    return message(Kind::Warning, parent, title, text, buttons, defaultButton, escapeButton);
}

int critical(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
             int escapeButton)
{
    return message(Kind::Critical, parent, title, text, buttons, defaultButton, escapeButton);
}

int question(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
             int escapeButton)
{
    return message(Kind::Question, parent, title, text, buttons, defaultButton, escapeButton);
}

QString getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode echo, const QString& text,
                bool* ok)
{
    Request r;
    r.kind = Kind::Text;
    r.parent = parent;
    r.title = title;
    r.text = label;
    r.echo = echo;
    r.value = text;
    const Answer a = ask(r);
    if (ok)
        *ok = a.accepted;
    // A handler's text is dropped unless it accepted the prompt, so callers see an empty string on
    // cancel.
    return a.accepted ? a.text : QString();
}

QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current,
                bool editable, bool* ok)
{
    Request r;
    r.kind = Kind::Item;
    r.parent = parent;
    r.title = title;
    r.text = label;
    r.items = items;
    // The current item travels in `defaultButton`, where `showReal` and scripts read it.
    r.defaultButton = current;
    r.editable = editable;
    const Answer a = ask(r);
    if (ok)
        *ok = a.accepted;
    return a.accepted ? a.text : QString();
}

QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return fileRequest(Kind::OpenFile, parent, title, dir, filter);
}

QString getSaveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter,
                        bool confirmOverwrite)
{
    return fileRequest(Kind::SaveFile, parent, title, dir, filter, confirmOverwrite);
}

QString getExistingDirectory(QWidget* parent, const QString& title, const QString& dir)
{
    // An empty filter leaves `items` empty, since `fileRequest` splits only a non-empty filter.
    return fileRequest(Kind::Directory, parent, title, dir, QString());
}

int exec(QDialog* dialog)
{
    Request r;
    r.kind = Kind::Dialog;
    r.dialog = dialog;
    if (dialog) {
        // The dialog's parent, title and object name are copied so a handler can match and log it
        // like any other prompt.
        r.parent = dialog->parentWidget();
        r.title = dialog->windowTitle();
        r.text = dialog->objectName();
    }
    return ask(r).button;
}

} // namespace Prompt
