#pragma once

// For tests that link the whole program: documents as their preview shows them, the printed invoice
// and the day-end's documents.
#include "ScriptedPrompts.h"

#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QDialog>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QPushButton>
#include <QStringList>

#include <functional>

// Posts with `post`, printing the invoice from its preview; the printed invoice's tail attributes
// (none when no preview came).
inline QMap<QString, QString> printedTail(const std::function<void()>& post)
{
    QMap<QString, QString> out;
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&out](QDialog* d) {
        const QDomNamedNodeMap tail =
            utils->docPrint->rootElement.firstChildElement(QStringLiteral("tail")).attributes();
        for (int i = 0; i < tail.count(); ++i)
            out.insert(tail.item(i).nodeName(), tail.item(i).nodeValue());
        d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
        return d->result();
    });
    post();
    if (prompts.pending() != 0)
        out.clear();
    return out;
}

// Runs `start` (a day-end from the till's menu or the services), answering "Pre&view" and closing each
// of its five previews; the documents shown, in their order. Fewer than five when the run stopped.
inline QStringList previewedCashUp(const std::function<void()>& start)
{
    QStringList documents;
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up")).press(QStringLiteral("Pre&view"));
    for (int i = 1; i <= 5; ++i)
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&documents](QDialog*) {
            documents << utils->docPrint->document.toString();
            return int(QDialog::Rejected);
        });
    start();
    return documents;
}
