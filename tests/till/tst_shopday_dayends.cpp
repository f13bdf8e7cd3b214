// The shop-day walk's day-ends (alone, overlapping, stopped, or while a till works), its hotel charges
// and its months.
#include "tst_shopday.h"

#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QAction>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <utility>

using TestSql::exec;
using TestSql::rows;

// Runs a plain day-end at till 1, with no receipt voided or taken back while it reads.
QString TestShopDay::dayEnd()
{
    return dayEndWhile(QString(), false);
}

// Runs a day-end at till 1. When a waiter is given, a receipt is voided or taken back at till 2
// while the day-end's documents are on screen, and the test checks that it was refused with a
// message or took effect. Returns an empty string on success, else text saying what went wrong.
QString TestShopDay::dayEndWhile(const QString& waiter, bool takeBack)
{
    // The receipt the other till voids or takes back while the day-end's documents are on screen.
    int number = 0;
    // For a take-back, a fresh receipt is paid at till 2 on an account the waiter still owes on,
    // so that there is a receipt to take back.
    if (!waiter.isEmpty() && takeBack) {
        QList<int> owing;
        for (int account : {kCashAccount, kTable, kClient})
            if (m_model.balance(account, waiter) > 0)
                owing << account;
        if (!owing.isEmpty()) {
            // One owing account is picked at random; the two-way random last argument to pay
            // varies how the payment is made.
            const int account = owing.at(int(m_random.bounded(owing.size())));
            const int before = m_model.docs.size();
            // Any failure of the payment itself ends the run before the day-end starts, with the
            // payment's own message.
            const QString wrong = pay(1, account, waiter, int(m_random.bounded(2)));
            m_note = QStringLiteral(": on %1")
                         .arg(account == kCashAccount ? QStringLiteral("the cash account") : Model::owner(account, waiter)) +
                     m_note;
            if (!wrong.isEmpty())
                return wrong;
            // The receipt number is taken only if pay added a document; otherwise number stays 0
            // and the day-end runs with nothing happening during it.
            if (m_model.docs.size() > before)
                number = m_model.docs.last().number;
        }
    } else if (!waiter.isEmpty()) {
        // For a void, any receipt not yet voided or counted can be the one voided while the
        // day-end reads.
        QList<int> uncounted;
        for (const Doc& d : std::as_const(m_model.docs))
            if (d.kind == QLatin1String("R") && !d.voided && !d.counted)
                uncounted << d.number;
        if (!uncounted.isEmpty())
            number = uncounted.at(int(m_random.bounded(uncounted.size())));
    }
    QStringList toldThere;
    std::optional<QuietSales::TakeBack> verdict;
    bool done = false;
    if (number != 0) {
        const Doc receipt = *m_model.find(QStringLiteral("R"), number);
        // The hook fires at document 1, 2 or 3 of the day-end's print run.
        m_seen.duringDocument = 1 + int(m_random.bounded(3));
        m_note += takeBack ? QStringLiteral(", taken back during document %1").arg(m_seen.duringDocument)
                           : QStringLiteral(": receipt %1 voided at till 2 during document %2")
                                 .arg(number)
                                 .arg(m_seen.duringDocument);
        // The hook captures a copy of the receipt because the model's list can change before it
        // fires. It captures the locals by reference, so it is cleared as soon as the day-end
        // returns.
        m_seen.duringDayEnd = [&, receipt] {
            // The day-end's messages are set aside so that toldThere receives only what till 2
            // showed for its void or take-back.
            const QStringList toldHere = std::exchange(m_seen.told, {});
            const QString connection = utils->connectionName;
            const QString waiterHere = utils->getWaiter();
            // The void is done at till 2. The connection and waiter are saved first and restored
            // after, because the day-end at till 1 carries on on its own connection once the hook
            // returns.
            at(1);
            utils->setWaiter(receipt.waiter);
            if (takeBack)
                verdict = m_tills[1]->takeBackReceipt(receipt.number, receipt.account);
            else
                utils->voidReceipt(receipt.number);
            utils->connectionName = connection;
            utils->setWaiter(waiterHere);
            // The day-end's messages are put back, so that m_seen.told again holds only what the
            // day-end itself showed.
            toldThere = std::exchange(m_seen.told, toldHere);
            done = true;
        };
    }

    // The day-end itself always runs at till 1, through the same menu action a cashier uses.
    Sales* w = at(0);
    m_seen.cashUpDocuments.clear();
    auto* action = w->findChild<QAction*>(QStringLiteral("fileCashUpAction"));
    action->setEnabled(true); // the CashUp right
    action->trigger();
    // The hook refers to locals of this call, so it must not outlive it.
    m_seen.duringDayEnd = nullptr;
    if (!m_seen.told.isEmpty())
        return QStringLiteral("the day-end showed: ") + m_seen.told.join(QStringLiteral("; "));
    // countedCashOf gives no value when the documents hold no tender summary, which means the
    // day-end did not finish.
    const std::optional<qint64> counted = countedCashOf(m_seen.cashUpDocuments);
    if (!counted)
        return QStringLiteral("the day-end printed no tender summary (%1 documents)")
            .arg(m_seen.cashUpDocuments.size());
    // A summary without the hook having run means the day-end finished before the chosen document
    // came up, so nothing was tested concurrently.
    if (number != 0 && !done)
        return QStringLiteral("the day-end showed %1 documents before it processed").arg(m_seen.cashUpDocuments.size());

    // What became of the receipt: it stands (the user told why), or it is voided or taken back.
    bool gone = false;
    // A take-back must report TakenBack or Stands. Any other verdict, or a database row that
    // disagrees with the verdict, is an error: a taken-back receipt must have no row left, and one
    // that stands must keep its row.
    if (number != 0 && takeBack) {
        if (verdict == QuietSales::TakeBack::TakenBack)
            gone = true;
        else if (verdict != QuietSales::TakeBack::Stands)
            return QStringLiteral("the take-back of receipt %1 failed or found it voided").arg(number);
        const bool kept = !rows(m_db, QStringLiteral("SELECT MyNumber FROM Receipt WHERE MyNumber=:n"),
                                {{QStringLiteral("n"), number}})
                               .isEmpty();
        if (kept == gone)
            return QStringLiteral("receipt %1 was %2 taken back, yet its row is %3")
                .arg(number)
                .arg(gone ? QString() : QStringLiteral("not"), kept ? QStringLiteral("there") : QStringLiteral("gone"));
    } else if (number != 0) {
        // A void must either be registered with no message at till 2, or be refused with a message
        // that says why. Silence without a void, or a message with one, both fail.
        gone = voidRegistered(QStringLiteral("R"), number);
        if (!gone && toldThere.isEmpty())
            return QStringLiteral("the void of receipt %1 while the day-end read was refused without a word").arg(number);
        if (gone && !toldThere.isEmpty())
            return QStringLiteral("the void of receipt %1 showed: %2").arg(number).arg(toldThere.join(QStringLiteral("; ")));
    }
    if (!toldThere.isEmpty())
        m_note += QStringLiteral(" (refused: %1)").arg(toldThere.join(QStringLiteral("; ")));

    // The day-end counts the receipts it marked counted, less the counted ones voided since. A receipt
    // voided while it read is counted by it (and marked) or not at all; one taken back has no row left
    // to say, and may be counted or not.
    qint64 takenBack = 0;
    // The taken-back receipt's cash is read before its model entry is removed, because
    // settleCounted may find it in the day-end's sum.
    if (gone && takeBack) {
        takenBack = m_model.find(QStringLiteral("R"), number)->cash;
        m_model.docs.removeIf([&](const Doc& d) { return d.kind == QLatin1String("R") && d.number == number; });
    } else if (gone) {
        m_model.find(QStringLiteral("R"), number)->voided = true;
    }
    bool countedTakenBack = false;
    // A receipt voided during the run is passed so that settleCounted still counts it if the
    // day-end marked it. The taken-back cash is passed as an optional extra in the sum, and
    // countedTakenBack reports whether it was found there.
    if (const QString wrong = settleCounted(*counted, true, gone && !takeBack ? number : 0, takenBack, &countedTakenBack);
        !wrong.isEmpty())
        return wrong;
    if (gone && takeBack) {
        m_note += countedTakenBack ? QStringLiteral(" (counted %1)").arg(money(takenBack)) : QStringLiteral(" (not counted)");
        // For example, if expected is 1200 and the summary holds 1500 with 300 taken back, the
        // take-back was counted. Its number and cash are then kept in the model's totals of
        // counted take-backs.
        if (countedTakenBack) {
            m_model.countedTakenBack << QString::number(number);
            m_model.countedTakenBackCash += takenBack;
        }
    } else if (gone) {
        m_note += m_model.find(QStringLiteral("R"), number)->counted ? QStringLiteral(" (counted)")
                                                                      : QStringLiteral(" (not counted)");
    }
    // Only a day-end left undisturbed must leave no open receipt uncounted. When a receipt was
    // voided or taken back during it, the checks above are the whole test.
    return number == 0 ? leftUncounted() : QString();
}

// --- the day-ends, the hotel and the months -----------------------------------------------------------

DayEndRun TestShopDay::runDayEnd(int window, const QString& connection, int at,
                                 const std::function<void()>& during, bool stop)
{
    // Saves every piece of shared state the day-end hooks write, then gives this run fresh copies.
    // A run nested inside another's hook (as in dayEndsOverlap) thus collects its own documents
    // and messages, and the outer run's are restored afterwards.
    const QString connectionBefore = utils->connectionName;
    const QString waiterBefore = utils->getWaiter();
    const QStringList documentsBefore = std::exchange(m_seen.cashUpDocuments, {});
    const QStringList toldBefore = std::exchange(m_seen.told, {});
    const std::function<void()> duringBefore = std::exchange(m_seen.duringDayEnd, nullptr);
    const int atBefore = std::exchange(m_seen.duringDocument, at);
    // The hook runs the caller's action at the chosen document. It then puts back this run's
    // connection, since the action may switch tills. When asked, it throws Stopped to unwind the
    // day-end part-way.
    if (during || stop)
        m_seen.duringDayEnd = [&] {
            if (during) {
                during();
                utils->connectionName = connection;
            }
            if (stop)
                throw Stopped();
        };
    // The connection name selects which till's database session the day-end uses; an empty name is
    // till 1's.
    utils->connectionName = connection;
    DayEndRun run;
    if (stop) {
        // Not through the menu's signal: nothing of the program's runs after the stop.
        try {
            // The exception thrown from the hook unwinds out of cashUp here, leaving run.documents
            // holding whatever was shown before the stop.
            utils->cashUp();
        } catch (const Stopped&) {
            run.stopped = true;
        }
    } else {
        auto* action = m_tills[window]->findChild<QAction*>(QStringLiteral("fileCashUpAction"));
        action->setEnabled(true); // the CashUp right
        action->trigger();
    }
    // The outer state is restored in the reverse of how it was saved, including the hook and the
    // document index, so an enclosing day-end continues unchanged.
    run.documents = std::exchange(m_seen.cashUpDocuments, documentsBefore);
    run.told = std::exchange(m_seen.told, toldBefore);
    m_seen.duringDayEnd = duringBefore;
    m_seen.duringDocument = atBefore;
    utils->connectionName = connectionBefore;
    utils->setWaiter(waiterBefore);
    // An empty counted value marks a run that printed no tender summary: it was stopped, failed or
    // was refused.
    run.counted = countedCashOf(run.documents);
    return run;
}

QSet<int> TestShopDay::countedReceipts() const
{
    QSet<int> out;
    // Numbers of receipts and voids (R, VR) that the database shows as counted: posted (Status
    // 'P') in Journal, or already moved to JournalArchive. Duplicates from the two tables collapse
    // in the set.
    for (const QString& n :
         rows(m_db, QStringLiteral("SELECT MyNumber FROM Journal WHERE Description IN ('R','VR') AND Status='P' UNION "
                                   "SELECT MyNumber FROM JournalArchive WHERE Description IN ('R','VR')")))
        out << n.toInt();
    return out;
}

// Returns an error for the first receipt in the model that is neither voided nor counted, or an
// empty string when there is none. The amount shown is the negated effect.
QString TestShopDay::leftUncounted() const
{
    for (const Doc& d : m_model.docs)
        if (d.kind == QLatin1String("R") && !d.voided && !d.counted)
            return QStringLiteral("the day-end left receipt %1 (%2) uncounted, though no till had its print or hotel "
                                  "charge under way")
                .arg(d.number)
                .arg(money(-d.effect));
    return {};
}

// Checks one or more day-ends' summed cash against the model. Receipts the database now counts are
// marked counted in the model, and their cash is expected in the sum. Pending voids are expected
// as deductions when voidsCounted is set. An optional sum gone, such as a taken-back receipt's
// cash, may or may not be in the total, and tookGone says which.
QString TestShopDay::settleCounted(qint64 summed, bool voidsCounted, int voidedMeanwhile, qint64 gone, bool* tookGone)
{
    const QSet<int> counted = countedReceipts();
    // Voids not yet counted reduce the expected sum. For example, one uncounted void of 200 and
    // newly counted receipts of 1700 make the expected sum 1500.
    qint64 expected = voidsCounted ? -m_model.uncountedVoids() : 0;
    // What went to the hotel is counted On Acc. by the same rule.
    qint64 onAcc = voidsCounted ? -m_model.uncountedVoids(&Doc::onAcc) : 0;
    QStringList newly;
    for (Doc& d : m_model.docs) {
        // Voided receipts are skipped, except the one voided during the run, which the day-end may
        // have read and marked before the void.
        if (d.kind != QLatin1String("R") || d.counted || !counted.contains(d.number) ||
            (d.voided && d.number != voidedMeanwhile))
            continue;
        // A receipt voided after a day-end read it and marked by that day-end: counted, its void to come.
        d.counted = true;
        expected += d.cash;
        onAcc += d.onAcc;
        newly << QString::number(d.number);
    }
    // Every pending void is now taken as counted, except those of receipts counted in this same
    // settlement.
    if (voidsCounted)
        for (Doc& d : m_model.docs)
            if (m_model.pendingVoid(d) && !newly.contains(QString::number(d.number)))
                d.voidCounted = true;
    // The gone sum was counted exactly when the total matches expected plus gone, for example 1500
    // + 300 = 1800.
    if (tookGone)
        *tookGone = gone != 0 && summed == expected + gone;
    // The sum passes if it equals expected, or expected plus gone when gone is nonzero.
    if (summed != expected && (gone == 0 || summed != expected + gone))
        return QStringLiteral("the day-ends counted cash %1 where the receipts they marked counted (%2) hold %3")
            .arg(money(summed), newly.isEmpty() ? QStringLiteral("none") : newly.join(QLatin1Char(',')),
                 money(expected + (voidsCounted ? m_model.uncountedVoids() : 0)))
            + (voidsCounted && m_model.uncountedVoids() != 0
                   ? QStringLiteral(" less %1 of voids").arg(money(m_model.uncountedVoids()))
                   : QString());
    // The On Acc. total the hooks collected is read and reset in one step, so each settlement
    // compares only its own day-ends' amount.
    if (const qint64 onAccSummed = std::exchange(m_onAccCounted, 0); onAccSummed != onAcc)
        return QStringLiteral("the day-ends counted On Acc. %1 where the receipts they marked counted (%2) charged %3 "
                              "to the hotel")
            .arg(money(onAccSummed), newly.isEmpty() ? QStringLiteral("none") : newly.join(QLatin1Char(',')),
                 money(onAcc));
    // The model's running total of counted cash grows only after both checks pass.
    m_model.countedCash += summed;
    return {};
}

// Renames the table kBrokenTable so that the program's writes to it fail. m_broken records whether
// the rename took effect, so that mendDocuments knows whether to undo it.
bool TestShopDay::breakDocuments()
{
    m_broken = TestSql::ddl(m_db, QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(kBrokenTable));
    return m_broken;
}

// Returns true when nothing was renamed. Otherwise it renames the table back and reports success,
// and m_broken stays set if that fails.
bool TestShopDay::mendDocuments()
{
    if (!m_broken)
        return true;
    m_broken = !TestSql::ddl(m_db, QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(kBrokenTable));
    return !m_broken;
}

QString TestShopDay::dayEndsOverlap()
{
    const int first = int(m_random.bounded(2));
    const bool sameStation = m_random.bounded(2) == 0;
    const int second = 1 - first;
    // An empty connection name is till 1's and "till2" is till 2's. With sameStation the second
    // day-end uses the first's connection even though it runs in the other till's window.
    const QString firstConnection = first == 0 ? QString() : QStringLiteral("till2");
    const QString secondConnection = sameStation ? firstConnection : (second == 0 ? QString() : QStringLiteral("till2"));
    const bool secondFails = m_random.bounded(3) == 0;
    const bool firstFails = m_random.bounded(3) == 0;
    // shown is the document of the first day-end at which the second one starts.
    const int shown = firstFails ? 1 + int(m_random.bounded(2)) : 1 + int(m_random.bounded(3));
    // A receipt not yet counted, voided at till 2 between the two.
    QList<int> uncounted;
    for (const Doc& d : std::as_const(m_model.docs))
        if (d.kind == QLatin1String("R") && !d.voided && !d.counted)
            uncounted << d.number;
    // Half the time, and only when there is an uncounted receipt, one is picked to be voided at
    // till 2 between the two day-ends.
    const int voided = !uncounted.isEmpty() && m_random.bounded(2) == 0
                           ? uncounted.at(int(m_random.bounded(uncounted.size())))
                           : 0;
    m_note = QStringLiteral(": the first at till %1, the second at till %2%3 during document %4%5%6%7")
                 .arg(first + 1)
                 .arg(second + 1)
                 .arg(sameStation ? QStringLiteral(" on till %1's connection").arg(first + 1) : QString())
                 .arg(shown)
                 .arg(secondFails ? QStringLiteral(", the second failing") : QString(),
                      voided ? QStringLiteral(", receipt %1 voided at till 2 between them").arg(voided) : QString(),
                      firstFails ? QStringLiteral(", the first failing") : QString());

    DayEndRun inner;
    QStringList toldThere;
    bool broke = true;
    // The whole second day-end runs inside the first's hook. broke stays true only while every
    // rename succeeds, so any failed rename or restore makes the test report that it could not
    // move the table.
    const DayEndRun outer = runDayEnd(first, firstConnection, shown, [&] {
        inner = runDayEnd(second, secondConnection, 1 + int(m_random.bounded(2)),
                          secondFails ? std::function<void()>([&] { broke = breakDocuments() && broke; }) : nullptr);
        // The table is restored before the first day-end continues, so that only a failure chosen
        // for the first can affect it.
        broke = mendDocuments() && broke;
        if (voided != 0) {
            const QStringList toldHere = std::exchange(m_seen.told, {});
            at(1);
            utils->setWaiter(m_model.find(QStringLiteral("R"), voided)->waiter);
            utils->voidReceipt(voided);
            toldThere = std::exchange(m_seen.told, toldHere);
        }
        // Breaking the table here makes the rest of the first day-end fail after the hook returns;
        // the rename is undone just after the first run ends.
        if (firstFails)
            broke = breakDocuments() && broke;
    });
    broke = mendDocuments() && broke;
    if (!broke)
        return QStringLiteral("the test could not take the table %1 away and back").arg(kBrokenTable);
    m_note += QStringLiteral(" (first: %1; second: %2)").arg(outer.what(), inner.what());

    // Each run ends as it was made to, or the second is refused because the first is under way.
    const auto judge = [](const DayEndRun& run, bool fails, const QString& which) -> QString {
        // A run made to fail must not show a tender summary; any messages it shows are allowed. A
        // run not made to fail must show nothing and must print its summary.
        if (fails)
            return run.counted ? QStringLiteral("the %1 day-end showed its summary although its documents failed")
                                     .arg(which)
                               : QString();
        if (!run.told.isEmpty())
            return QStringLiteral("the %1 day-end showed: %2").arg(which, run.told.join(QStringLiteral("; ")));
        if (!run.counted)
            return QStringLiteral("the %1 day-end printed no tender summary (%2 documents)")
                .arg(which)
                .arg(run.documents.size());
        return {};
    };
    // The second run counts as refused when it printed no documents and showed exactly one message
    // mentioning "under way". In that case its own checks are skipped.
    const bool refused = inner.documents.isEmpty() && inner.told.size() == 1 &&
                         inner.told.first().contains(QLatin1String("under way"), Qt::CaseInsensitive);
    if (const QString wrong = judge(outer, firstFails, QStringLiteral("first")); !wrong.isEmpty())
        return wrong;
    if (!refused)
        if (const QString wrong = judge(inner, secondFails, QStringLiteral("second")); !wrong.isEmpty())
            return wrong;

    if (voided != 0) {
        // Same rule as in dayEndWhile: a registered void must show nothing, and a refused void
        // must say why. Only a registered void is marked voided in the model.
        const bool gone = voidRegistered(QStringLiteral("R"), voided);
        if (!gone && toldThere.isEmpty())
            return QStringLiteral("the void of receipt %1 between the day-ends was refused without a word").arg(voided);
        if (gone && !toldThere.isEmpty())
            return QStringLiteral("the void of receipt %1 showed: %2").arg(voided).arg(toldThere.join(QStringLiteral("; ")));
        if (gone)
            m_model.find(QStringLiteral("R"), voided)->voided = true;
        else
            m_note += QStringLiteral(" (void refused: %1)").arg(toldThere.join(QStringLiteral("; ")));
    }
    // Both runs' sums are settled together, with a missing summary counting as 0. Voids are
    // deducted only if at least one run printed a summary, and a receipt voided in between is
    // still accepted as counted if a day-end marked it.
    return settleCounted(outer.counted.value_or(0) + inner.counted.value_or(0),
                         outer.counted.has_value() || inner.counted.has_value(),
                         voided != 0 && m_model.find(QStringLiteral("R"), voided)->voided ? voided : 0);
}

QString TestShopDay::stoppedDayEnd()
{
    const int till = int(m_random.bounded(2));
    const int shown = 1 + int(m_random.bounded(3));
    // Now and then the stop is a power cut: the machine starts again, with the day-end's lock file left
    // from the boot before.
    const bool newBoot = m_random.bounded(2) == 0;
    // The day-end is stopped at document 1 to 3 by the exception thrown from the hook, on the
    // chosen till's own connection.
    const DayEndRun stopped = runDayEnd(till, till == 0 ? QString() : QStringLiteral("till2"), shown, {}, true);
    m_note = QStringLiteral(" at till %1 during document %2%3")
                 .arg(till + 1)
                 .arg(shown)
                 .arg(newBoot ? QStringLiteral(", a power cut: the machine started again") : QString());
    // The stop must really have cut the day-end short, with no messages shown before it.
    if (!stopped.stopped || !stopped.told.isEmpty())
        return QStringLiteral("the day-end to stop ran on: %1").arg(stopped.what());
    // For a power cut, a lock file from an earlier boot is left behind and both till windows are
    // destroyed and reopened. The tills then start as they would after a reboot.
    if (newBoot) {
        if (!leaveLockFromOtherBoot(SessionLock::Kind::DayEnd))
            return QStringLiteral("the test could not leave the day-end's lock file from the boot before");
        for (int t : {0, 1}) {
            m_tills[t].reset();
            openWindow(t);
        }
    }
    // The receipts it read, voided at a till: no day-end is under way.
    QList<int> uncounted;
    for (const Doc& d : std::as_const(m_model.docs))
        if (d.kind == QLatin1String("R") && !d.voided && !d.counted)
            uncounted << d.number;
    // Zero to two voids, never more than there are uncounted receipts. takeAt removes each picked
    // number so the same receipt is never voided twice.
    const int voids = qMin<int>(uncounted.size(), int(m_random.bounded(3)));
    for (int i = 0; i < voids; ++i) {
        // Each void is done at a random till, and after each one reopenedCovered must also pass.
        const int number = uncounted.takeAt(int(m_random.bounded(uncounted.size())));
        at(int(m_random.bounded(2)));
        m_seen.told.clear(); // each void's boxes are its own
        m_note += QStringLiteral(", receipt %1 voided").arg(number);
        if (const QString wrong = voidReceipt(number); !wrong.isEmpty())
            return wrong;
        if (const QString wrong = reopenedCovered(); !wrong.isEmpty())
            return wrong;
    }
    // The next day-end counts what the stopped one held and no one voided.
    const DayEndRun next = runDayEnd(1 - till, till == 0 ? QStringLiteral("till2") : QString());
    // The next day-end runs at the other till on that till's connection, with no hook, so it must
    // run through to its summary without any message.
    m_note += QStringLiteral(", then the next at till %1 (%2)").arg(2 - till).arg(next.what());
    if (!next.told.isEmpty() || !next.counted)
        return QStringLiteral("the day-end after the stopped one: %1").arg(next.what());
    // Its sum must cover what the stopped run left uncounted, less the voids just made. Afterwards
    // leftUncounted requires that every open receipt is counted.
    if (const QString wrong = settleCounted(*next.counted, true); !wrong.isEmpty())
        return wrong;
    return leftUncounted();
}

// A day-end at till 1 whose database session is ended and reconnected at document 1 to 3. Two
// times in three, another day-end runs at till 2 while this happens.
QString TestShopDay::dayEndLosesSession()
{
    // SQLite has no session that could end: the day-end runs as any other.
    if (DbConnection::family(m_db) == DbFamily::Sqlite)
        return dayEnd();
    const int shown = 1 + int(m_random.bounded(3));
    const bool otherMeanwhile = m_random.bounded(3) != 0;
    m_note = QStringLiteral(" during document %1%2")
                 .arg(shown)
                 .arg(otherMeanwhile ? QStringLiteral(", a day-end at till 2 meanwhile") : QString());
    QString broken;
    std::optional<DayEndRun> other;
    // Ending the session and reconnecting happen inside the hook. Either step's failure is kept in
    // broken and reported once the day-end returns, before any other check.
    const DayEndRun lost = runDayEnd(0, QString(), shown, [&] {
        if (!endSessionOf(0))
            broken = QStringLiteral("the test could not end till 1's session");
        else
            broken = reconnect(0);
        if (otherMeanwhile)
            other = runDayEnd(1, QStringLiteral("till2"));
    });
    if (!broken.isEmpty())
        return broken;
    m_note += QStringLiteral(" (till 1: %1%2)")
                  .arg(lost.what(), other ? QStringLiteral("; till 2: ") + other->what() : QString());
    // The day-end that lost its session must print no summary and show exactly one message, about
    // the lost connection.
    if (lost.counted || lost.told.size() != 1 ||
        !lost.told.first().contains(QLatin1String("connection to the database was lost")))
        return QStringLiteral("the day-end that lost its session: %1").arg(lost.what());
    if (other && (!other->told.isEmpty() || !other->counted))
        return QStringLiteral("the day-end at till 2 meanwhile: %1").arg(other->what());
    // With no other day-end nothing was counted, so there is nothing to settle.
    if (!other)
        return {};
    return settleCounted(*other->counted, true);
}

// Pays what an account owes at a till by charging it to the hotel, with some cash alongside now
// and then. The hotel can refuse the charge, and what may happen meanwhile is a day-end at the
// other till, a payment of the rest at the other till, or the other till's window restarting.
// Returns an empty string on success, else what went wrong.
QString TestShopDay::chargeRoom(int till, int account, const QString& waiter, bool refused, Meanwhile what)
{
    qint64 owed = 0;
    if (const QString wrong = openPage(till, account, waiter, &owed); !wrong.isEmpty())
        return wrong;
    // RestPaid needs more than 100 owed, so that a part can be charged and a rest left for the
    // other till to pay.
    Sales* w = at(till);
    // With the rest paid meanwhile there is a rest to pay.
    if (owed <= 0 || (what == Meanwhile::RestPaid && owed <= 100)) {
        m_note = QStringLiteral(": nothing owed");
        return {};
    }
    const bool dayEndMeanwhile = what == Meanwhile::DayEnd;
    // The whole or a part, with cash beside the room now and then.
    const qint64 paid = what == Meanwhile::RestPaid || m_random.bounded(3) == 0 ? partOf(owed) : owed;
    // Cash is split off only from more than 100 paid, and only one time in three; the room is
    // charged paid minus cash. For example, paid 1000 with cash 300 charges 700 to the room.
    const qint64 cash = paid > 100 && m_random.bounded(3) == 0 ? partOf(paid) : 0;
    m_seen.hotelChoice = kHotelChoices.at(int(m_random.bounded(kHotelChoices.size())));
    m_note = QStringLiteral(": %1 to %2%3").arg(money(paid - cash), m_seen.hotelChoice,
                                              cash ? QStringLiteral(" and %1 cash").arg(money(cash)) : QString());
    m_hotel->received.clear();
    // The fake hotel answers with the guest and account lists, then FALSE or TRUE for the charge
    // itself, according to refused.
    m_hotel->script = {kHotelGuests, kHotelAccounts, refused ? QStringLiteral("FALSE") : QStringLiteral("TRUE")};
    std::optional<DayEndRun> meanwhile;
    const QList<int> before = receiptNumbers();
    // The day-end at the other till starts once the hotel has received its third message, that is,
    // while the charge itself is being asked. The check on meanwhile keeps it to a single run.
    if (dayEndMeanwhile)
        m_hotel->onMessage = [&] {
            if (m_hotel->received.size() != 3 || meanwhile)
                return;
            meanwhile = runDayEnd(1 - till, till == 0 ? QStringLiteral("till2") : QString());
        };
    // The receipt asked for, and the other till's payment of the rest while the hotel is asked.
    int charged = 0;
    QString restPaid;
    QString wrongRest;
    if (what == Meanwhile::RestPaid)
        m_hotel->onMessage = [&] {
            // At the third message the receipt is already posted. It is recorded in the model
            // first, so that the other till's payment sees the charge when it pays the rest of the
            // account.
            if (m_hotel->received.size() != 3 || charged != 0)
                return;
            charged = lastReceiptSince(before);
            if (charged == 0) {
                wrongRest = QStringLiteral("no receipt was posted before the hotel was asked");
                return;
            }
            // The note and messages are set aside around the other till's payment, so that its
            // note goes into restPaid and its messages end up after those already shown here.
            const QString note = m_note;
            const QStringList told = std::exchange(m_seen.told, {});
            recordReceipt(charged, account, waiter, cash, owed, paid);
            wrongRest = pay(1 - till, account, waiter, 0);
            restPaid = m_note;
            m_note = note;
            m_seen.told = told + m_seen.told;
            // The window is switched back so that processReceipt resumes at the till that started
            // the charge.
            at(till);
        };
    // The other till's window started again while the charge is out: the receipt is held here, and its
    // cashier is asked nothing (her answer, should she be asked, Yes or No).
    QStringList toldThere;
    int askedThere = 0;
    QString wrongThere;
    int posted = 0;
    if (what == Meanwhile::Restart) {
        m_seen.hotelAsked.clear();
        m_seen.hotelAskedAt.clear();
        // chargedAt names the other till and the cashier's Yes or No, should she be asked.
        m_seen.chargedAt = {{1 - till, m_random.bounded(2) == 0}};
        restartBesideChargeOut(till, before, &posted, &toldThere, &askedThere, &wrongThere);
    }
    // Amounts are held in hundredths and entered as decimal text with two places. An empty cash
    // field means no cash was tendered.
    w->CashAmountEdit->setText(cash ? utils->numStr(double(cash) / 100, 2) : QString());
    w->EFTAmountEdit->setText(utils->numStr(double(paid - cash) / 100, 2));
    w->amountTenderedChanged();
    w->processReceipt();
    // The hook captures locals by reference, so it is removed before this call returns.
    m_hotel->onMessage = nullptr;
    // The tender a refused charge leaves on screen goes; the cashier starts again.
    w->EFTAmountEdit->clear();
    w->CashAmountEdit->clear();
    // added holds every receipt posted since before, including ones from the other till's payment
    // and any counter receipt.
    const QList<int> added = receiptsSince(before);
    // Every path expects exactly three messages to the hotel; any other count fails first.
    if (m_hotel->received.size() != 3)
        return QStringLiteral("the hotel got %1 messages: %2")
            .arg(m_hotel->received.size())
            .arg(m_hotel->received.join(QStringLiteral(" ")));
    if (meanwhile)
        m_note += QStringLiteral(" (day-end: %1)").arg(meanwhile->what());
    if (what == Meanwhile::Restart) {
        m_seen.chargedAt.clear();
        if (!wrongThere.isEmpty())
            return wrongThere;
        // Asked nothing then, nor once the charge has ended.
        if (askedThere == 0 && m_hotel->received.size() == 3)
            if (const QString wrongLater = reconnect(1 - till); !wrongLater.isEmpty())
                return wrongLater;
        // After the charge, the other till is reconnected once more when it was not asked during
        // it. Any question or message it showed at either time is an error.
        if (askedThere != 0 || !m_seen.hotelAsked.isEmpty() || !toldThere.isEmpty())
            return QStringLiteral("till %1, started again while till %2's charge of receipt %3 to the hotel was out, "
                                  "was asked: %4 (it showed: %5; till %2 showed: %6)")
                .arg(2 - till)
                .arg(till + 1)
                .arg(posted)
                .arg(m_seen.hotelAsked.isEmpty() ? QStringLiteral("nothing") : m_seen.hotelAsked.join(QStringLiteral(" / ")),
                     toldThere.isEmpty() ? QStringLiteral("nothing") : toldThere.join(QStringLiteral("; ")),
                     m_seen.told.isEmpty() ? QStringLiteral("nothing") : m_seen.told.join(QStringLiteral("; ")));
    }
    if (what == Meanwhile::RestPaid) {
        m_note += QStringLiteral(" (receipt %1; the rest at till %2%3)").arg(charged).arg(2 - till).arg(restPaid);
        if (!wrongRest.isEmpty())
            return wrongRest;
        // The charge stands, the rest was paid on it: the receipt is countered by one of minus it, and
        // what it paid is owed again.
        int counter = 0;
        // The counter is the one new receipt that is neither the charge nor already in the model,
        // which holds the charge and the rest payment. The three new receipts must be exactly
        // these.
        for (int n : std::as_const(added))
            if (n != charged && !m_model.find(QStringLiteral("R"), n))
                counter = n;
        if (counter == 0 || added.size() != 3) {
            QStringList numbers;
            for (int n : std::as_const(added))
                numbers << QString::number(n);
            return QStringLiteral("the refused charge of receipt %1 left receipts %2 (shown: %3)")
                .arg(charged)
                .arg(numbers.join(QLatin1Char(',')), m_seen.told.join(QStringLiteral("; ")));
        }
        // Exactly two messages are expected: the hotel failure, then one saying the amount is owed
        // again.
        if (m_seen.told.size() != 2 || !m_seen.told.first().contains(kHotelFailure) ||
            !m_seen.told.last().contains(QStringLiteral("is owed again")))
            return QStringLiteral("the countered charge showed: %1").arg(m_seen.told.join(QStringLiteral("; ")));
        if (cashOf(counter) != -cash)
            return QStringLiteral("counter %1 holds cash %2 where the charge took %3")
                .arg(counter)
                .arg(money(cashOf(counter)), money(cash));
        // The counter mirrors the charge. With paid 1000 and cash 300 it has effect +1000, cash
        // -300 and On Acc. -700, and the two receipts point at each other through pair.
        Doc d;
        d.kind = QStringLiteral("R");
        d.number = counter;
        d.account = account;
        d.waiter = waiter;
        d.effect = paid;
        d.cash = -cash;
        d.onAcc = cash - paid;
        d.pair = charged;
        m_model.docs << d;
        m_model.find(QStringLiteral("R"), charged)->pair = counter;
        m_note += QStringLiteral(" (countered by receipt %1)").arg(counter);
        // Now and then one half's void is tried at once, at either till, before any day-end counts it.
        if (m_random.bounded(2) == 0)
            return {};
        // Either half's void is tried at a random till. voidReceipt decides whether that void
        // passes.
        const int tried = m_random.bounded(2) == 0 ? charged : counter;
        at(int(m_random.bounded(2)));
        m_seen.told.clear();
        m_note += QStringLiteral(", then its void of receipt %1 tried").arg(tried);
        return voidReceipt(tried);
    }
    if (refused) {
        // The failure is shown, and the receipt taken back: the room was not charged.
        if (!added.isEmpty())
            return QStringLiteral("the hotel refused the charge, yet receipt %1 stands (shown: %2)")
                .arg(added.first())
                .arg(m_seen.told.join(QStringLiteral("; ")));
        // A refused charge must leave no receipt and exactly one message, the hotel failure.
        if (m_seen.told.size() != 1 || !m_seen.told.first().contains(kHotelFailure))
            return QStringLiteral("the refused charge showed: %1").arg(m_seen.told.join(QStringLiteral("; ")));
    } else {
        if (!m_seen.told.isEmpty())
            return QStringLiteral("the charge showed: ") + m_seen.told.join(QStringLiteral("; "));
        // An accepted charge must show nothing and write exactly one receipt, holding exactly the
        // cash tendered.
        if (added.size() != 1)
            return QStringLiteral("the charged payment wrote %1 receipts").arg(added.size());
        if (cashOf(added.first()) != cash)
            return QStringLiteral("receipt %1 holds cash %2 where %3 was tendered")
                .arg(added.first())
                .arg(money(cashOf(added.first())), money(cash));
        recordReceipt(added.first(), account, waiter, cash, owed, paid);
    }
    // When a day-end was wanted meanwhile but never ran, the hotel's third message never came.
    if (!meanwhile)
        return dayEndMeanwhile ? QStringLiteral("the hotel was never asked for the charge") : QString();
    // The day-end run during the charge must finish cleanly, and its sum is settled like any
    // other.
    if (!meanwhile->told.isEmpty() || !meanwhile->counted)
        return QStringLiteral("the day-end while the charge was asked: %1").arg(meanwhile->what());
    return settleCounted(*meanwhile->counted, true);
}

// Moves the test clock forward 28 to 37 days and runs a statement for the table and client
// accounts. Each account's interest in the model is then set to the total interest posted in the
// database.
QString TestShopDay::monthPasses()
{
    m_now = m_now.addDays(28 + m_random.bounded(10));
    m_note = QStringLiteral(": %1").arg(m_now.date().toString(Qt::ISODate));
    for (int account : {kTable, kClient}) {
        utils->setDetails(account);
        // A statement must show no message at all.
        utils->processStatement(0);
        if (!m_seen.told.isEmpty())
            return QStringLiteral("the statement of %1 showed: %2")
                .arg(Model::owner(account, QString()), m_seen.told.join(QStringLiteral("; ")));
        // The month's interest replaces what an earlier statement of the month charged.
        const Sql::Bindings acc = {{QStringLiteral("a"), account}};
        // The interest is summed over both Journal and JournalArchive. The account is bound under
        // two names, one for each subquery.
        const qint64 interest =
            cents(rows(m_db,
                       QStringLiteral("SELECT SUM(Amount) FROM (SELECT Amount FROM Journal WHERE AccountNumber=:a AND "
                                      "Description='IA' UNION ALL SELECT Amount FROM JournalArchive WHERE "
                                      "AccountNumber=:b AND Description='IA') i"),
                       {acc.first(), {QStringLiteral("b"), account}})
                      .value(0)
                      .toDouble());
        Doc* charged = nullptr;
        // The model's last interest document for the account is the one brought up to date; the
        // first statement creates it with a zero effect.
        for (Doc& d : m_model.docs)
            if (d.kind == QLatin1String("IA") && d.account == account)
                charged = &d;
        if (!charged) {
            Doc d;
            d.kind = QStringLiteral("IA");
            d.account = account;
            m_model.docs << d;
            charged = &m_model.docs.last();
        }
        // Only the change is noted. For example, model 150 and database 230 notes 80 of interest,
        // and the model then holds 230.
        if (interest != charged->effect)
            m_note += QStringLiteral(", %1 of interest to %2").arg(money(interest - charged->effect),
                                                                   Model::owner(account, QString()));
        charged->effect = interest;
    }
    return {};
}
