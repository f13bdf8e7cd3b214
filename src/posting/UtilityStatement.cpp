// Client statements: the statement document of the current account with its ageing, the hand-over
// check, and the statement run over every client who owes something.
#include "core/Utility.h"
#include "posting/DocumentText.h"

#include "core/Money.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "documents/DocPrint.h"
#include "posting/WaitCursor.h"

#include <QApplication>

#include <algorithm>

namespace {

// The charges of an account: every row but voids, receipts and quotes.
const QLatin1String kCharges(" AND Description NOT IN ('VR','VI','R','Q')");

// SUM(Amount-Rounding) of the Journal rows that match `condition`; an empty sum is 0. False after a
// failed query whose error box reported it.
bool journalSum(const Utility& u, const QString& condition, const Sql::Bindings& values, double* sum)
{
    *sum = 0;
    QSqlQuery q(u.db());
    // A failed query whose error box reports it gives false; when showDBError returns false, the
    // sum stays 0 and the caller carries on as if nothing matched.
    if (!Sql::exec(q, QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE ") + condition, values))
        return !u.showDBError(q);
    // SUM over no rows gives NULL, not an empty result, so the null check is what keeps the 0.
    if (q.next() && !q.value(0).isNull())
        *sum = q.value(0).toDouble();
    return true;
}

} // namespace

QString Utility::buildStatement(int statementMode, bool handedOver)
{
    // The account is copied once, so every query of this statement reads the same client.
    const int account = accountNumber;
    // Taken once, so that the ageing cutoffs, the two-month window and the header date all agree
    // on one day.
    const QDate today = Platform::today();
    const QString accountKey = QStringLiteral("account");

    double payments = 0;
    double charges = 0;
    if (!journalSum(*this, QStringLiteral("AccountNumber=:account AND Description='R'"), {{accountKey, account}},
                    &payments) ||
        !journalSum(*this, QStringLiteral("AccountNumber=:account") + kCharges, {{accountKey, account}}, &charges))
        return QString();

    // The charges older than k months today, k = 4, 3, 2, 1; payments go against the oldest first.
    double older[5] = {0, 0, 0, 0, 0};
    // Each pass sums the charges dated before today minus k months, so older[k] grows as k falls:
    // older[4] ≤ older[3] ≤ older[2] ≤ older[1].
    for (int k = 4; k >= 1; --k) {
        if (!journalSum(*this, QStringLiteral("MyDate < :cutoff AND AccountNumber=:account") + kCharges,
                        {{QStringLiteral("cutoff"), Sql::dateText(today.addMonths(-k))}, {accountKey, account}},
                        &older[k]))
            return QString();
    }
    // Example: older[4]=100, older[3]=150, older[2]=150, older[1]=200 and a receipt sum of -120.
    // Then day120 = max(0,-20) = 0, day90 = 30-0 = 30, day60 = 30-30 = 0, day30 = 80-30 = 50,
    // broughtForward = 80.
    const double day120 = std::max(0.0, older[4] + payments);
    const double day90 = std::max(0.0, older[3] + payments) - day120;
    const double day60 = std::max(0.0, older[2] + payments) - (day120 + day90);
    const double day30 = std::max(0.0, older[1] + payments) - (day120 + day90 + day60);
    const double broughtForward = day120 + day90 + day60 + day30;
    // With 300 in charges in all, total = 300 + (-120) = 180 and current = 180 - 80 = 100: the
    // part that is under a month old.
    const double total = charges + payments;
    const double current = total - broughtForward;

    QString name, postal, shipping, phone, cell, email, vatNo;
    {
        QSqlQuery q(db());
        // On a failed query that showDBError does not report, the client fields stay empty and the
        // statement is still built.
        if (!Sql::exec(q,
                       QStringLiteral("SELECT Name, PostalAddr, ShippingAddr, Phone, Cell,Email,VatNo "
                                      "FROM Clients where AccountNumber=:account"),
                       {{accountKey, account}})) {
            if (showDBError(q))
                return QString();
        } else if (q.next()) {
            name = q.value(0).toString();
            postal = q.value(1).toString();
            shipping = q.value(2).toString();
            phone = q.value(3).toString();
            cell = q.value(4).toString();
            email = q.value(5).toString();
            vatNo = q.value(6).toString();
        }
    }

    // The rows of this calendar month and the last, receipts included, oldest first.
    struct Line {
        QString description;
        QString date;
        double amount;
    };
    QList<Line> lines;
    {
        // The first of this month; the bindings from and next span from the first of last month to
        // the first of next month.
        const QDate thisMonth(today.year(), today.month(), 1);
        QSqlQuery q(db());
        if (!Sql::exec(q,
                       QStringLiteral("SELECT MyDate, Description, MyNumber, Amount, Rounding FROM Journal WHERE ") +
                           Sql::dateRange(QStringLiteral("MyDate")) +
                           QStringLiteral(" AND AccountNumber=:account AND Description NOT IN ('VR','VI','Q')"
                                          " ORDER BY MyDate, MyNumber, Description"),
                       {{QStringLiteral("from"), Sql::dateText(thisMonth.addMonths(-1))},
                        {QStringLiteral("next"), Sql::dateText(thisMonth.addMonths(1))},
                        {accountKey, account}})) {
            if (showDBError(q))
                return QString();
        }
        // After a failed exec that was not reported, next() finds nothing and the statement goes
        // out without detail lines.
        while (q.next()) {
            const QString code = Sql::code(q.value(1));
            QString description;
            // Interest rows show only their text; every other code is translated and followed by
            // two spaces and the document number.
            if (code == QLatin1String("INTREST ON ARREARS"))
                description = escapeXML(tr("INTREST ON ARREARS"), false);
            else
                description = escapeXML(tr(code.toUtf8().constData()), false) + QStringLiteral("  ") +
                              escapeXML(q.value(2).toString(), false);
            // Each amount is net of its rounding, the same as in the sums.
            lines << Line{description, escapeXML(q.value(0).toString(), false),
                          q.value(3).toDouble() - q.value(4).toDouble()};
        }
    }

    QString client = escapeXML(name, false);
    if (!vatNo.isEmpty())
        client += QStringLiteral("\\n") + escapeXML(tr("VAT No. ") + vatNo, false);

    const QDateTime now = Platform::now();
    QString doc = QStringLiteral("<ondrema>\n  <head\n");
    DocumentText::attribute(doc, "type", QStringLiteral("statement"));
    DocumentText::attribute(doc, "printer", QStringLiteral("Mail"));
    DocumentText::logo(doc, QStringLiteral("MailPrinter"));
    // Day of the month and account, e.g. "7/42" on the 7th for account 42.
    DocumentText::attribute(doc, "number", QStringLiteral("%1/%2").arg(today.day()).arg(account));
    DocumentText::attribute(doc, "date", escapeXML(today.toString(), false));
    DocumentText::attribute(doc, "acc", QString::number(account));
    DocumentText::attribute(doc, "client", client);
    DocumentText::attribute(doc, "postal", escapeXML(postal, false));
    DocumentText::attribute(doc, "shipping", escapeXML(shipping, false));
    DocumentText::attribute(doc, "phone", escapeXML(phone, false));
    DocumentText::attribute(doc, "cell", escapeXML(cell, false));
    DocumentText::attribute(doc, "email", escapeXML(email, false));
    DocumentText::addressLines(doc, *this);
    DocumentText::printStamp(doc, now);
    // Mode 1 gives print, mode 2 gives email, and any other mode, preview included, gives "no".
    DocumentText::attribute(doc, "auto",
              statementMode == 1   ? QStringLiteral("print")
              : statementMode == 2 ? QStringLiteral("email")
                                   : QStringLiteral("no"));
    DocumentText::endElement(doc);

    // Appends one item element to doc; the texts passed in must already be escaped.
    const auto item = [&](const QString& description, const QString& date, double amount) {
        DocumentText::beginItem(doc);
        DocumentText::attribute(doc, "description", description);
        DocumentText::attribute(doc, "date", date);
        DocumentText::attribute(doc, "amount", numStr(amount, 2));
        DocumentText::endElement(doc);
    };
    // The first row carries the balance brought forward and is dated today. The rows of the last
    // two months follow it.
    item(escapeXML(tr("Balance B/F"), false), today.toString(QStringLiteral("yyyy-MM-dd")), broughtForward);
    for (const Line& line : lines)
        item(line.description, line.date, line.amount);

    DocumentText::beginTail(doc);
    DocumentText::attribute(doc, "total", numStr(total, 2));
    DocumentText::attribute(doc, "current", numStr(current, 2));
    DocumentText::attribute(doc, "day120", numStr(day120, 2));
    DocumentText::attribute(doc, "day90", numStr(day90, 2));
    DocumentText::attribute(doc, "day60", numStr(day60, 2));
    DocumentText::attribute(doc, "day30", numStr(day30, 2));
    DocumentText::attribute(doc, "statefoot1", escapeXML(statementFooter1, false));
    DocumentText::attribute(doc, "statefoot2", escapeXML(statementFooter2, false));
    DocumentText::attribute(doc, "statefoot3", escapeXML(statementFooter3, false));
    // The hand-over footer appears only when processStatement found the account past its limit and
    // the user chose to print it anyway.
    DocumentText::attribute(doc, "handed", handedOver ? escapeXML(handOverFooter, false) : QString());
    DocumentText::endElement(doc);
    DocumentText::endDocument(doc);
    return doc;
}

void Utility::processStatement(int statementMode)
{
    // -1 stands for no client selected.
    if (accountNumber == -1) {
        Prompt::warning(QApplication::activeWindow(), tr("Kelvarin Error"),
                        tr("You have not selected a valid client."));
        return;
    }
    // This month's charge is in place before the sums are taken; without it the statement would
    // understate what is owed.
    if (arrearsInterest != 0 && !processInterest())
        return;

    const int account = accountNumber;
    bool handedOver = false;
    // Only a print or email run checks for overdue debt; a preview goes straight to the document.
    if (statementMode == 1 || statementMode == 2) {
        const QString accountKey = QStringLiteral("account");
        double payments = 0;
        double old = 0;
        if (!journalSum(*this, QStringLiteral("AccountNumber=:account AND Description='R'"), {{accountKey, account}},
                        &payments) ||
            !journalSum(*this, QStringLiteral("MyDate < :cutoff AND AccountNumber=:account") + kCharges,
                        {{QStringLiteral("cutoff"), Sql::dateText(Platform::today().addDays(-maxStatementDays))},
                         {accountKey, account}},
                        &old))
            return;
        // Example: 500 in old charges and receipts of -480 leave 20, which is at least half a
        // cent, so the account is marked and the user is asked.
        if (old + payments >= 0.005) {
            // The mark stays whatever the answer.
            QSqlQuery q(db());
            Sql::exec(q, QStringLiteral("UPDATE Clients SET BadDebt='Y' WHERE AccountNumber=:account"),
                      {{accountKey, account}});
            // The buttons are No (0) and Yes (1), with Yes as the default. Any answer but No skips
            // the statement; No prints it with the hand-over footer.
            const int answer =
                Prompt::question(QApplication::activeWindow(), tr("Mail Statements"),
                                 tr("Account #%1 is past the %2 day limit\nThis account should have been handed over\n"
                                    "Would you like to skip the printing of its statment ?")
                                     .arg(account)
                                     .arg(maxStatementDays),
                                 {tr("&No"), tr("&Yes")}, 1);
            if (answer != 0)
                return;
            handedOver = true;
        }
    }

    // An empty text means buildStatement hit a reported database error.
    QString xml = buildStatement(statementMode, handedOver);
    if (xml.isEmpty())
        return;
    // The document is parsed before exec shows or sends it.
    docPrint->parseXml(xml);
    docPrint->exec(false);
}

void Utility::mailStatements()
{
    QWidget* parent = QApplication::activeWindow();
    const QString caption = tr("Mail Statements");
    // The buttons are Yes (0) and No (1), with No as the default; anything but Yes cancels.
    if (Prompt::question(parent, caption,
                         tr("Confirm that you wish to print statements for mailing\nThis may take a few minutes"),
                         {tr("&Yes"), tr("&No")}, 1) != 0) {
        Prompt::information(parent, caption, tr("Operation cancelled"));
        return;
    }
    // The chosen index is passed unchanged to processStatement, so 0 is preview, 1 is print and 2
    // is email.
    const int runMode =
        Prompt::question(parent, tr("Kelvarin - Mail Statements"), tr("Please select the mode for statements"),
                         {tr("Pre&view"), tr("&Print"), tr("&Email")}, 1, 0);
    logAction(QStringLiteral("Mail Statements"),
              runMode == 1   ? QStringLiteral("Print")
              : runMode == 2 ? QStringLiteral("Email")
                             : QStringLiteral("Preview"),
              QString(), '0');

    // A printed run can take a while: the wait cursor stays up for all of it, also after a
    // database-error box has taken it down.
    const bool printing = runMode == 1;
    // The cursor is set only when none is up, so at most one level is stacked and one restore in
    // endRun takes it down.
    const auto keepCursor = [printing] {
        if (printing && !QApplication::overrideCursor())
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    };
    keepCursor();
    const auto endRun = [&] {
        if (printing && QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };

    // The accounts are read first: each statement writes (its interest charge) on this connection.
    QList<int> accounts;
    {
        QSqlQuery q(db());
        // A failure that showDBError does not report leaves the list empty; the run then does
        // nothing and reports completion.
        if (!q.exec(QStringLiteral("SELECT AccountNumber FROM Clients ORDER BY Name")) && showDBError(q)) {
            endRun();
            return;
        }
        while (q.next())
            accounts << q.value(0).toInt();
    }
    for (const int account : accounts) {
        // Compared in cents: a balance of exactly 1.00 stays out whatever the sum's last bits. A balance
        // that could not be read ends the run there (its box said why).
        double balance = 0;
        // Any result other than Read stops the whole run, not just this client.
        if (readBalance(account, true, &balance) != BalanceRead::Read) {
            endRun();
            return;
        }
        // Example: a balance of 1.01 gives 101 cents and is printed; 1.00, zero and credit
        // balances are skipped.
        if (Money::cents(balance) <= 100)
            continue;
        // Makes this the current account, which processStatement and buildStatement read through
        // accountNumber.
        setDetails(account);
        processStatement(runMode);
        // A box shown during the statement may have taken the cursor down; it goes back up before
        // the next client.
        keepCursor();
    }
    // Restores the cursor before the closing box, on the path where every account was read.
    endRun();
    Prompt::information(parent, caption, tr("Operation completed"));
}
