// Help > Contents and Help > About.
#include "mainwindow/Sales.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/HelpClient.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>

namespace {

// The program's logo for the About box.
// clang-format off
const char* const VekLogo2[] = {
    "32 32 3 1",
    ". c None",
    "b c #1f4e8c",
    "w c #ffffff",
    "................................",
    "................................",
    "....bbbbbbbbbbbbbbbbbbbbbbbb....",
    "....bbbbbbbbbbbbbbbbbbbbbbbb....",
    "..bbbbbbbbbbbbbbbbbbbbbbwbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbbwwbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbwwwbbbbb..",
    "..bbbbbbbwwwwbbbbbbbbwwwbbbbbb..",
    "..bbbbbbbwwwwbbbbbbbwwwbbbbbbb..",
    "..bbbbbbbwwwwbbbbbbwwwbbbbbbbb..",
    "..bbbbbbbwwwwbbbbbwwwbbbbbbbbb..",
    "..bbbbbbbwwwwbbbbwwwbbbbbbbbbb..",
    "..bbbbbbbwwwwbbbwwwbbbbbbbbbbb..",
    "..bbbbbbbwwwwbbwwwbbbbbbbbbbbb..",
    "..bbbbbbbwwwwbwwwbbbbbbbbbbbbb..",
    "..bbbbbbbwwwwwwwbbbbbbbbbbbbbb..",
    "..bbbbbbbwwwwwwbbbbbbbbbbbbbbb..",
    "..bbbbbbbwwwwwwwbbbbbbbbbbbbbb..",
    "..bbbbbbbwwwwbwwwbbbbbbbbbbbbb..",
    "..bbbbbbbwwwwbbwwwbbbbbbbbbbbb..",
    "..bbbbbbbwwwwbbbwwwbbbbbbbbbbb..",
    "..bbbbbbbwwwwbbbbwwwbbbbbbbbbb..",
    "..bbbbbbbwwwwbbbbbwwwbbbbbbbbb..",
    "..bbbbbbbwwwwbbbbbbwwwbbbbbbbb..",
    "..bbbbbbbwwwwbbbbbbbwwwbbbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbwwwbbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbwwwbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbbwwbbbbb..",
    "....bbbbbbbbbbbbbbbbbbbbwbbb....",
    "....bbbbbbbbbbbbbbbbbbbbbbbb....",
    "................................",
    "................................"};
// clang-format on

} // namespace

// Starts the help viewer only when none is already open. If the viewer fails to start, the failure
// is reported and no retry is made.
void Sales::helpContents()
{
    // A viewer that is open keeps its page.
    if (helpClient->isOpen())
        return;
    // The viewer opens the guide on its index page (installDir + "/help/Kelvarin/index.html", inside
    // the collection built from that folder).
    if (!helpClient->openAssistant()) {
        // On failure the user gets a beep and a warning box that names the viewer program and the
        // error text it gave.
        QApplication::beep();
        Prompt::warning(this, tr("Kelvarin"),
                        tr("The help viewer %1 could not be started:\n%2").arg(helpClient->program(), helpClient->errorText()));
    }
}

// Builds the About text from fixed version lines and three values for this station: the user, the
// host and that user's cash account. It then shows the text in a box that has only an OK button.
void Sales::helpAbout()
{
    // The names are the user's and the settings' texts, shown as they are, not as markup.
    const QString cashAccount =
        Settings::text(QStringLiteral("/Personal/CashAcc/") + utils->user, QStringLiteral("CASH"));
    // These entries go into the markup as they are, with no escaping, so they may hold HTML
    // entities; join() puts each one on its own line.
    const QStringList version = {
        QStringLiteral("Kelvarin Ver 1.5"),
        QStringLiteral("Point of sale and back office for restaurants and shops"),
        QStringLiteral("Provided as is, without warranty of any kind"),
        QStringLiteral("Linux&#8482 Release"),
    };
    // Only the user, host and cash account pass through toHtmlEscaped. For example, a user named
    // "a<b" becomes "a&lt;b" in the markup and shows as a<b, instead of opening a tag.
    const QString text = QStringLiteral("<h3>") + tr("Kelvarin - Resturant Point Of Sale") + QStringLiteral("</h3>") +
                         version.join(QStringLiteral("<br>")) + QStringLiteral("<P>") +
                         QStringLiteral("You are <b><em>") + utils->user.toHtmlEscaped() + QStringLiteral("</em></b>") +
                         QStringLiteral(" on <b><em>") + utils->host.toHtmlEscaped() + QStringLiteral("</em></b><br>") +
                         QStringLiteral("Your Cash account is <b><em>") + cashAccount.toHtmlEscaped() +
                         QStringLiteral("</em></b>") +
                         QStringLiteral("<p>");

    // The box has no parent and lives on the stack, so it is destroyed when this method returns
    // after Prompt::exec.
    QMessageBox box(nullptr);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setWindowTitle(QStringLiteral("Kelvarin"));
    // Forcing RichText makes the box render the tags instead of guessing the text's format.
    box.setTextFormat(Qt::RichText);
    box.setText(text);
    // The icon comes from the 32x32 pixmap array above, in which '.' pixels are transparent.
    box.setIconPixmap(QPixmap(VekLogo2));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // No result is read, since OK is the only button.
    Prompt::exec(&box);
}
