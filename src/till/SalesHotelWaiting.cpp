// The till's notice of the receipts whose hotel charge waits on a till this program cannot see: nobody is
// asked about them from here, so the window says so in its status bar, each receipt once, until it is
// decided or its till can be seen.
#include "mainwindow/Sales.h"

#include "core/TillProcess.h"
#include "till/HotelWaiting.h"

#include <QLabel>
#include <QStatusBar>

#include <optional>
#include <utility>

void Sales::showHotelWaiting()
{
    QStringList lines;
    for (const HotelWaitingNote& note : std::as_const(hotelWaiting))
        lines << note.words;
    hotelWaitingNotice->setText(lines.join(QLatin1Char('\n')));
    hotelWaitingNotice->setVisible(!lines.isEmpty());
}

void Sales::tellHotelWaiting(int receipt, const QString& till)
{
    const auto known = hotelWaiting.find(receipt);
    if (known != hotelWaiting.end() && known->till == till) {
        known->seen = true;
        return;
    }
    std::optional<HotelWaiting::Receipt> row;
    // A receipt that cannot be read now is told at a later tick.
    if (!HotelWaiting::read(utils->db(), receipt, &row) || !row || row->till != till)
        return;
    if (!hotelWaitingNotice) {
        hotelWaitingNotice = new QLabel(statusBar());
        hotelWaitingNotice->setObjectName(QStringLiteral("hotelWaitingNotice"));
        hotelWaitingNotice->setWordWrap(true);
        hotelWaitingNotice->setTextFormat(Qt::PlainText);
        hotelWaitingNotice->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
        statusBar()->addPermanentWidget(hotelWaitingNotice, 1);
    }
    hotelWaiting.insert(receipt, {till, HotelWaiting::words(*utils, *row), true});
    showHotelWaiting();
}

void Sales::endHotelWaitingTick()
{
    if (hotelWaiting.isEmpty())
        return;
    QStringList gone;
    for (auto note = hotelWaiting.begin(); note != hotelWaiting.end();) {
        if (std::exchange(note->seen, false)) {
            ++note;
            continue;
        }
        // Not looked at by this tick (a receipt under way, a database that did not answer), or no longer
        // waiting so: the row and the system say which.
        std::optional<HotelWaiting::Receipt> row;
        if (!HotelWaiting::read(utils->db(), note.key(), &row)) {
            ++note;
            continue;
        }
        if (row && row->till == note->till && TillProcess::state(note->till) == TillProcess::State::CannotTell) {
            ++note;
            continue;
        }
        gone << (row ? tr("Receipt # %1 is no longer waiting on a till this program cannot see.").arg(note.key())
                     : tr("Whether receipt # %1 was charged to the hotel has been decided.").arg(note.key()));
        note = hotelWaiting.erase(note);
    }
    if (gone.isEmpty())
        return;
    showHotelWaiting();
    statusBar()->showMessage(gone.join(QLatin1Char(' ')));
}
