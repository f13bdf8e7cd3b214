// The shop-day walk's interest charged after payments: the table or the client pays a bill whole, the
// next bill is left owing while months pass and the statements charge interest on it, then a part
// payment is voided (and now and then the whole payment too).
#include "tst_shopday.h"

QString TestShopDay::interestAfterPayments(int till, const QString& waiter)
{
    const int account = m_random.bounded(2) == 0 ? kTable : kClient;
    QStringList notes;
    // A part done as the model expects; a box it showed (nothing owing to pay, a paid bill's void
    // refused) was its own.
    const auto noted = [&](const QString& what) {
        notes << what + m_note;
        m_note.clear();
        m_seen.told.clear();
    };
    const auto finish = [&](const QString& wrong) {
        m_note = QStringLiteral(" on %1: ").arg(Model::owner(account, waiter)) + notes.join(QStringLiteral("; "));
        return wrong;
    };
    // The receipt a payment step wrote, if any: the model's newest document when it is one.
    const auto newReceipt = [&](qsizetype before) {
        return m_model.docs.size() > before && m_model.docs.last().kind == QLatin1String("R")
                   ? m_model.docs.last().number
                   : 0;
    };

    // A bill, and the whole of what the account owes paid: the receipt marks the bills it pays.
    const qint64 amount = 50 * (1 + m_random.bounded(40));
    if (const QString wrong = sell(till, account, waiter, amount, false); !wrong.isEmpty())
        return finish(wrong);
    const int paidBill = m_model.docs.last().number;
    noted(QStringLiteral("bill of %1").arg(money(amount)));
    qsizetype before = m_model.docs.size();
    if (const QString wrong = pay(till, account, waiter, 0); !wrong.isEmpty())
        return finish(wrong);
    const int whole = newReceipt(before);
    noted(QStringLiteral("paid whole"));

    // The next bill is owing when two months on the statements charge interest on it.
    const qint64 next = 50 * (1 + m_random.bounded(40));
    if (const QString wrong = sell(1 - till, account, waiter, next, false); !wrong.isEmpty())
        return finish(wrong);
    noted(QStringLiteral("the next bill of %1").arg(money(next)));
    m_now = m_now.addMonths(1);
    if (const QString wrong = monthPasses(); !wrong.isEmpty())
        return finish(wrong);
    noted(QStringLiteral("two months on"));

    // A part payment, voided: the whole payment still stands and keeps its bill paid.
    before = m_model.docs.size();
    if (const QString wrong = pay(till, account, waiter, 1); !wrong.isEmpty())
        return finish(wrong);
    const int part = newReceipt(before);
    noted(QStringLiteral("a part"));
    if (part == 0)
        return finish({});
    // The marks as they stand before the void, for the check of what it reopens.
    if (const QString wrong = reopenedCovered(); !wrong.isEmpty())
        return finish(wrong);
    const int markedBefore = marks().value(paidBill);
    if (const QString wrong = voidReceipt(part); !wrong.isEmpty())
        return finish(wrong);
    noted(QStringLiteral("receipt %1 voided").arg(part));
    if (const QString wrong = reopenedCovered(); !wrong.isEmpty())
        return finish(wrong);
    if (whole != 0 && markedBefore == whole) {
        if (marks().value(paidBill) != whole)
            return finish(QStringLiteral("bill %1, paid whole by receipt %2, which stands, lost its mark when part "
                                         "payment %3 was voided (interest was charged after the payment)")
                              .arg(paidBill)
                              .arg(whole)
                              .arg(part));
        // Its void is refused with a word, as a paid bill's is.
        if (const QString wrong = voidInvoice(paidBill); !wrong.isEmpty())
            return finish(wrong);
        if (m_model.find(QStringLiteral("I"), paidBill)->voided)
            return finish(
                QStringLiteral("bill %1, paid whole by receipt %2, which stands, was voided").arg(paidBill).arg(whole));
        noted(QStringLiteral("the void of bill %1 refused").arg(paidBill));
    }

    // Now and then the whole payment is voided too: the bills it marked are owed again.
    if (whole != 0 && m_random.bounded(2) == 0) {
        if (const QString wrong = voidReceipt(whole); !wrong.isEmpty())
            return finish(wrong);
        noted(QStringLiteral("receipt %1 voided").arg(whole));
        if (const QString wrong = reopenedCovered(); !wrong.isEmpty())
            return finish(wrong);
    }
    return finish({});
}
