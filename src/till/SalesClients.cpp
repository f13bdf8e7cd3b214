// Client accounts at the till: the account the till works on, a found client shown throughout the
// window, the pick from the name list, new and changed accounts, and the search that follows the
// field holding the keyboard focus.
#include "mainwindow/Sales.h"

#include "core/FieldCheck.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "till/PriceTier.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// The columns this select yields are read by position in fillInDetails (name, phone, account,
// bad-debt flag, the two discounts, tier), and the caller's condition is appended straight after
// its WHERE, so a condition may carry its own ORDER BY.
const QString kShortSelect = QStringLiteral("SELECT UPPER(Name),Phone,AccountNumber,BadDebt,"
                                            "MerchDiscount,OtherDiscount,PriceTier FROM Clients WHERE ");

// The bad-debt mark on the client and receipt pages: a red disc with a white bar.
QPixmap badPicture()
{
    // Drawn on the first call only; each later call returns the same picture.
    static const QPixmap picture = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(128, 0, 0), 1));
        painter.setBrush(QColor(220, 0, 0));
        painter.drawEllipse(1, 1, 14, 14);
        painter.fillRect(4, 7, 8, 2, Qt::white);
        return p;
    }();
    return picture;
}

// Whether `widget` or one of its children (the line edit of a combo box, the viewport of a text
// field) holds the keyboard focus.
bool focused(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    // Checking ancestry as well as the widget itself lets a combo box or text field count as
    // focused while the caret sits in its inner line edit or viewport.
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// The discount fields of a client who has none.
QString noDiscount()
{
    // A zero percent with two decimals, the same text the fields get when the client page is
    // cleared or a user without discount rights opens an account.
    return TypedNumber::write(0.0, TypedNumber::Kind::Percent, 2);
}

// A flag as the Clients table stores it: "Y" or one blank.
QString flag(bool on)
{
    // The blank is the off state that fillInDetails reads back: a first character above a space
    // counts as set, so " " and an empty value both read as off.
    return on ? QStringLiteral("Y") : QStringLiteral(" ");
}

// A client search's condition on an account number typed into `AccEdit`: a text that is not a whole
// number matches no account.
QVariant accountValue(const QString& text)
{
    // Leading and trailing spaces are dropped, so " 12 " finds account 12, while "12a" or an empty
    // text gives a typed null; since a comparison with NULL is never true in SQL, that search
    // returns no row rather than failing.
    bool ok = false;
    const int account = text.trimmed().toInt(&ok, 10);
    return ok ? QVariant(account) : QVariant(QMetaType(QMetaType::Int));
}

// The client's two discounts as percentages with the three decimals their columns keep; an empty
// field is none. False after a message under `title` when one is refused.
bool readDiscounts(Sales& s, const QString& title, double* merch, double* other)
{
    using Kind = TypedNumber::Kind;
    // Both fields are checked in one call under the same title, each as a percent with three
    // decimals and capped at kMaxPercent, so nothing is written unless both read.
    return FieldCheck::readAll(&s, title,
                               {{s.SetDiscountAEdit, Sales::tr("The inventory discount"), Kind::Percent, 3,
                                 FieldCheck::kMaxPercent, merch, false, true},
                                {s.SetDiscountCEdit, Sales::tr("The other discount"), Kind::Percent, 3,
                                 FieldCheck::kMaxPercent, other, false, true}});
}

// The client page's fields as the Clients columns take them: texts upper-cased, flags "Y" or a blank,
// the price tier and the two discounts as read.
Sql::Bindings clientPageValues(const Sales& s, double merch, double other)
{
    // Every text is upper-cased before storing, the email included, which is why the searches
    // compare UPPER(column) with upper-cased input. The insert and the update share these
    // bindings; only the insert adds "created" and only the update adds "account".
    return {{QStringLiteral("name"), s.SetNameEdit->text().toUpper()},
            {QStringLiteral("shipping"), s.SetShippingText->toPlainText().toUpper()},
            {QStringLiteral("postal"), s.SetPostalText->toPlainText().toUpper()},
            {QStringLiteral("email"), s.SetEmailEdit->text().toUpper()},
            {QStringLiteral("id"), s.SetIdEdit->text().toUpper()},
            {QStringLiteral("phone"), s.SetPhoneEdit->text().toUpper()},
            {QStringLiteral("fax"), s.SetFaxEdit->text().toUpper()},
            {QStringLiteral("cell"), s.SetCellEdit->text().toUpper()},
            {QStringLiteral("notes"), s.SetNotesText->toPlainText().toUpper()},
            {QStringLiteral("vat"), s.SetVatEdit->text().toUpper()},
            {QStringLiteral("badDebt"), flag(s.CheckBox2->isChecked())},
            {QStringLiteral("keepCredit"), flag(s.checkBox5->isChecked())},
            {QStringLiteral("tier"), PriceTier::current(s.comboBox20)},
            {QStringLiteral("merch"), merch},
            {QStringLiteral("other"), other}};
}

} // namespace

int Sales::getAccountNumber()
{
    // Until a search has found a client, the account comes from the shared utility state. After
    // one, it is read from AccEdit, where a text that is not a whole number gives 0: for example
    // "7" gives 7, "7x" gives 0.
    if (!clientFound)
        return utils->getAccountNumber();
    bool ok = false;
    const int account = AccEdit->text().toInt(&ok, 10);
    return ok ? account : 0;
}

bool Sales::fillInDetails(const QString& condition, const Sql::Bindings& values, bool rebuild)
{
    // The account shown last; a lookup that does not rebuild the list fills the client page only for it.
    static int lac = -1;

    // The wait cursor is restored at the end of the method, after the list and pages are filled.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, kShortSelect + condition, values)) {
        utils->showDBError(q);
        return false;
    }
    struct Row {
        QString name;
        int account;
        QString badDebt;
        double merchDiscount;
        double otherDiscount;
        int priceTier;
    };
    QList<Row> rows;
    // Column 1, the phone, is selected but not kept.
    while (q.next()) {
        rows.append({q.value(0).toString(), q.value(2).toInt(), q.value(3).toString(), q.value(4).toDouble(),
                     q.value(5).toDouble(), q.value(6).toInt()});
    }
    q.finish();

    // An empty result leaves the name list and clientAccounts as they were, so a failed search
    // does not wipe the previous choices. clientAccounts stays index-aligned with the combo's
    // entries, which clientDetails relies on.
    if (rebuild && !rows.isEmpty()) {
        NameComboBox->clear();
        clientAccounts.clear();
    }

    bool first = true;
    // Only the first row fills the account field, tier, tabs and pages. Later rows only add their
    // names to the list, and in a rebuild lac ends at the last row's account.
    for (const Row& row : rows) {
        if (rebuild) {
            NameComboBox->addItem(row.name);
            clientAccounts.append(QString::number(row.account));
            lac = row.account;
            clientFound = true;
        }
        // AccEdit already holds the first row's account at this point, so these repeated
        // setDetails calls pass that same account.
        if (!first) {
            if (rebuild)
                utils->setDetails(getAccountNumber());
            continue;
        }
        first = false;

        // Basic details.
        AccEdit->setText(QString::number(row.account));
        if (rebuild)
            utils->setDetails(getAccountNumber());
        // Both tier combos follow the client. The palette is taken from the entry actually
        // selected, so a tier that is not offered falls back to the base entry and its colour: a
        // client on tier 2 when tier 2 has no name shows the application palette.
        PriceTier::select(comboBox20, row.priceTier);
        PriceTier::select(PriceComboBox, row.priceTier);
        PriceComboBox->setPalette(PriceTier::palette(PriceTier::current(PriceComboBox)));

        const int clientPage = TabWidget2->indexOf(tab_6);
        TabWidget2->setTabText(clientPage, tr("&Client"));
        // A flag whose first character is above a space marks a bad debt, so "Y" shows the red
        // mark and beeps, while " " or an empty value clears the icon.
        if (!row.badDebt.isEmpty() && row.badDebt.at(0) > QLatin1Char(' ')) {
            TabWidget2->setTabIcon(clientPage, QIcon(badPicture()));
            QApplication::beep();
        } else {
            TabWidget2->setTabIcon(clientPage, QIcon());
        }

        // Written as the entry line reads its discount.
        merchDiscount = TypedNumber::write(row.merchDiscount, TypedNumber::Kind::Percent);
        otherDiscount = TypedNumber::write(row.otherDiscount, TypedNumber::Kind::Percent);

        // The receipt page is cleared before each client's balance is read, so a previous client's
        // receipt is never left showing.
        clearReceiptGui();
        const int receiptPage = TabWidget2->indexOf(tab_4);
        // A balance that could not be read may be owed: the receipt page says it was not read.
        double owing = 0;
        const Utility::BalanceRead read = utils->readBalance(row.account, true, &owing, false);
        // Anything up to half a cent counts as settled. For example, 0.004 owed shows the plain
        // Receipt tab and switches to the sale tab, while 0.01 marks the tab "F10 Receipt" with
        // the red picture and beeps.
        if (read == Utility::BalanceRead::Read && owing <= 0.005) {
            TabWidget2->setTabText(receiptPage, tr("&Receipt"));
            TabWidget2->setTabIcon(receiptPage, QIcon());
            TabWidget2->setCurrentWidget(tab);
        } else {
            TabWidget2->setTabText(receiptPage, tr("F10 Receipt"));
            TabWidget2->setTabIcon(receiptPage, QIcon(badPicture()));
            if (read == Utility::BalanceRead::Read)
                refreshReceipt(row.account);
            else
                showBalanceUnread(read);
            QApplication::beep();
        }

        // Full details: the client page.
        if (row.account == lac && clientFound) {
            QSqlQuery full(utils->db());
            if (!Sql::exec(full,
                           QStringLiteral("SELECT UPPER(Name),ShippingAddr,PostalAddr,Email,IDno,Phone,Fax,Cell,Notes,"
                                          "VatNo,BadDebt,MerchDiscount,OtherDiscount,PriceTier,KeepCredit "
                                          "FROM Clients WHERE AccountNumber = :account"),
                           {{QStringLiteral("account"), row.account}})) {
                utils->showDBError(full);
                return false;
            }
            if (full.next()) {
                // Line breaks of texts stored with the "\n" escape come back as real ones.
                const auto multiLine = [&](int column) {
                    return full.value(column).toString().replace(newlinePattern, QStringLiteral("\n"));
                };
                SetNameEdit->setText(full.value(0).toString());
                SetShippingText->setPlainText(multiLine(1));
                SetPostalText->setPlainText(multiLine(2));
                SetEmailEdit->setText(full.value(3).toString());
                SetIdEdit->setText(full.value(4).toString());
                SetPhoneEdit->setText(full.value(5).toString());
                SetFaxEdit->setText(full.value(6).toString());
                SetCellEdit->setText(full.value(7).toString());
                SetNotesText->setPlainText(multiLine(8));
                SetVatEdit->setText(full.value(9).toString());
                const QString badDebt = full.value(10).toString();
                // The same first-character rule as the tab mark, so the checkbox and the tab icon
                // agree.
                CheckBox2->setChecked(!badDebt.isEmpty() && badDebt.at(0) > QLatin1Char(' '));
                SetDiscountAEdit->setText(TypedNumber::write(full.value(11).toDouble(), TypedNumber::Kind::Percent, 3));
                SetDiscountCEdit->setText(TypedNumber::write(full.value(12).toDouble(), TypedNumber::Kind::Percent, 3));
                PriceTier::select(comboBox20, full.value(13).toInt());
                PriceTier::select(PriceComboBox, full.value(13).toInt());
                // Keep-credit drives the client page box and the second box together. The second
                // box can only be changed while the client keeps credit.
                const bool keepCredit = full.value(14).toString().startsWith(QLatin1Char('Y'));
                checkBox5->setChecked(keepCredit);
                checkBox4->setChecked(keepCredit);
                checkBox4->setEnabled(keepCredit);
            }
            full.finish();
            clearReceiptGui();
            refreshReceipt(row.account);
            clearInvoiceGui();
            historyPeriod(0);
        }

        lac = row.account;
    }

    // The waiter field opens only once a client has been found, and the pending bill is checked
    // again for the account now current.
    WaiterEdit->setEnabled(clientFound);
    categoryChanged(TypeComboBox->currentIndex());
    checkPending();
    QApplication::restoreOverrideCursor();
    // Success means at least one row matched; the caller uses this to choose between a found
    // client and a fallback search.
    return !rows.isEmpty();
}

void Sales::clientDetails()
{
    clientDetails(NameComboBox->currentIndex());
}

void Sales::clientDetails(int index)
{
    const QString text = NameComboBox->currentText();
    bool found = false;
    // A picked entry is looked up by its stored account only while the combo still shows that
    // entry's own text. Typing over it, for example "TABLE 1" edited to "TABLE 12", sends the text
    // to the name searches instead.
    if (index >= 0 && index < clientAccounts.size() && NameComboBox->itemText(NameComboBox->currentIndex()) == text) {
        found = fillInDetails(QStringLiteral("AccountNumber = :account"),
                              {{QStringLiteral("account"), accountValue(clientAccounts.at(index))}}, false);
    } else {
        const QString name = text.toUpper();
        // An exact name, ignoring case, is tried first. The word match below runs only when no
        // exact name exists, so "TABLE 1" is not swamped by "TABLE 10" and "TABLE 11".
        found = fillInDetails(QStringLiteral("UPPER(Name) = :name"), {{QStringLiteral("name"), name}}, true);
        // Typing 12 finds TABLE 12: a word of the name that begins with the text.
        if (!found) {
            // The pattern "% " plus the text requires a space before the match, so a name's first
            // word is not found this way, only later words.
            found = fillInDetails(QStringLiteral("UPPER(Name) LIKE :word") + Sql::likeEscape()
                                      + QStringLiteral(" ORDER BY Name"),
                                  {{QStringLiteral("word"), QStringLiteral("% ") + Sql::likeLiteral(name) + QLatin1Char('%')}},
                                  true);
        }
    }

    // Every lookup is logged with the text as typed, and a success adds a second "found" row.
    utils->logAction(tr("Search for Table"), text, QString(), '0');
    if (found) {
        utils->logAction(tr("Search for Table"), QStringLiteral("found"), QString(), '0');
        clientFound = true;
        utils->setDetails(getAccountNumber());
        checkPending();
        checkVendState();
    } else {
        clientFound = false;
        utils->setDetails(-1);
        // When neither the list nor a name matches, the search falls through to whatever field
        // holds the focus.
        stickyClientSearch(false, false);
    }
    WaiterEdit->setEnabled(clientFound);
}

void Sales::newAccount()
{
    const QString name = SetNameEdit->text();
    if (name.isEmpty()) {
        Prompt::warning(this, QStringLiteral("Kelvarin - New Account"),
                        QStringLiteral("You need to fill in at least the following fields..\n"
                                       "Name, for example Table 1 or Room 1"));
        return;
    }
    // A user who may not give discounts opens the account without any.
    if (!SetDiscountAEdit->isEnabled()) {
        SetDiscountAEdit->setText(noDiscount());
        SetDiscountCEdit->setText(noDiscount());
    }
    double merch = 0;
    double other = 0;
    if (!readDiscounts(*this, tr("New Account"), &merch, &other))
        return;
    // Any answer other than the first button, Yes, cancels and says so, and nothing is written.
    if (Prompt::information(this, tr("New Account"), tr("Confirm that you wish to add a new account for %1").arg(name),
                            {tr("&Yes"), tr("&No")}, 1, 1) != 0) {
        Prompt::information(this, tr("New Account"), tr("Operation cancelled"));
        return;
    }

    utils->logAction(tr("New Client"), name, QString(), '0');
    Sql::Bindings values = clientPageValues(*this, merch, other);
    values.append({QStringLiteral("created"), Sql::dateText(Platform::today())});
    QSqlQuery q(utils->db());
    const bool ok =
        Sql::exec(q,
                  QStringLiteral(
                      "INSERT INTO Clients (Name,ShippingAddr,PostalAddr,Email,IDno,Phone,Fax,Cell,Notes,VatNo,BadDebt,"
                      "PriceTier,MerchDiscount,OtherDiscount,Created,KeepCredit) VALUES (:name,:shipping,:postal,"
                      ":email,:id,:phone,:fax,:cell,:notes,:vat,:badDebt,:tier,:merch,:other,:created,:keepCredit)"),
                  values);
    // A failed insert only reports the database error; the fields keep their text, so the user can
    // correct them and try again.
    if (!ok)
        utils->showDBError(q);
}

void Sales::updateAccount()
{
    const int account = utils->getAccountNumber();
    // -1 is the value the utility state holds when no client is selected, the same value
    // clientDetails and the search set on a miss.
    if (account == -1) {
        Prompt::warning(this, QStringLiteral("Kelvarin - Update Client"),
                        QStringLiteral("You must select a Client before you can execute an update"));
        return;
    }
    // Account 1 is refused outright, with the message naming it the CASH account.
    if (account == 1) {
        Prompt::warning(this, tr("Kelvarin - Update Client"), tr("You may not modify the CASH account !"));
        return;
    }

    const QString name = SetNameEdit->text();
    // The attempt is logged before the name check, so a refused update with an empty name still
    // leaves a log row.
    utils->logAction(tr("Update Client"), tr("Acc: %1 - %2").arg(account).arg(name), QString(), '0');
    if (name.isEmpty()) {
        Prompt::warning(this, QStringLiteral("Kelvarin - Update Account"),
                        QStringLiteral("You need to fill in at least the clients Name"));
        return;
    }

    double merch = 0;
    double other = 0;
    if (!readDiscounts(*this, tr("Kelvarin - Update Client"), &merch, &other))
        return;

    Sql::Bindings values = clientPageValues(*this, merch, other);
    values.append({QStringLiteral("account"), account});
    QSqlQuery q(utils->db());
    const bool ok = Sql::exec(
        q,
        QStringLiteral("UPDATE Clients SET Name=:name,ShippingAddr=:shipping,PostalAddr=:postal,Email=:email,IDno=:id,"
                       "Phone=:phone,Fax=:fax,Cell=:cell,Notes=:notes,VatNo=:vat,BadDebt=:badDebt,"
                       "KeepCredit=:keepCredit,MerchDiscount=:merch,OtherDiscount=:other,PriceTier=:tier "
                       "WHERE AccountNumber=:account"),
        values);
    if (!ok)
        utils->showDBError(q);
}

void Sales::clearClientGui()
{
    // Only the page's texts, flags and discounts are reset. The account field, the name list and
    // the tier combos keep their values.
    for (QLineEdit* field : {SetNameEdit, SetEmailEdit, SetIdEdit, SetPhoneEdit, SetFaxEdit, SetCellEdit, SetVatEdit})
        field->clear();
    for (QTextEdit* field : {SetShippingText, SetPostalText, SetNotesText})
        field->clear();
    CheckBox2->setChecked(false);
    checkBox5->setChecked(false);
    SetDiscountAEdit->setText(noDiscount());
    SetDiscountCEdit->setText(noDiscount());
}

// ---------------------------------------------------------------------------------------------------
// The search

void Sales::find()
{
    stickyClientSearch(false, false);
}

void Sales::clientSearch()
{
    stickyClientSearch(false, false);
    checkPending();
}

void Sales::stickyClientSearch(bool byAccount, bool quiet)
{
    // A quiet search posts no status message. Every way out below clears the status bar.
    if (!quiet)
        statusBar()->showMessage(tr("Searching for Table ..."));

    QString condition;
    Sql::Bindings values;
    QString action;
    QString info;
    const QString nameText = NameComboBox->currentText();

    // The fields searched by the start of their text, in the order they are tried.
    const struct {
        QWidget* field;
        const char* column;
        const char* action;
    } fields[] = {
        {SetEmailEdit, "Email", QT_TR_NOOP("Search for Table by email")},
        {SetIdEdit, "IDno", QT_TR_NOOP("Search for Table by ID")},
        {SetPhoneEdit, "Phone", QT_TR_NOOP("Search for Table by phone")},
        {SetFaxEdit, "Fax", QT_TR_NOOP("Search for Table by fax")},
        {SetCellEdit, "Cell", QT_TR_NOOP("Search for Table by cell")},
        {SetVatEdit, "VatNo", QT_TR_NOOP("Search for Table by Vat#")},
        {SetNotesText, "Notes", QT_TR_NOOP("Search for Table by Notes")},
        {SetPostalText, "PostalAddr", QT_TR_NOOP("Search for Table by Postal")},
        {SetShippingText, "ShippingAddr", QT_TR_NOOP("Search for Table by Shipping")},
        {SetDiscountAEdit, "MerchDiscount", QT_TR_NOOP("Search for Client by discountA")},
        {SetDiscountCEdit, "OtherDiscount", QT_TR_NOOP("Search for Client by discountB")},
    };

    // The order of the branches decides which search runs. A quiet search that is not by account
    // looks for the exact name; then comes the account, forced or focused; then the focused name
    // combo; then the first focused field of the table; and last the two flags.
    if (quiet && !byAccount) {
        condition = QStringLiteral("(UPPER(Name) = :name) ORDER BY Name DESC");
        values = {{QStringLiteral("name"), nameText.toUpper()}};
        action = tr("Search for Touch Table");
        info = nameText;
    } else if (byAccount || focused(AccEdit)) {
        condition = QStringLiteral("AccountNumber = :account");
        values = {{QStringLiteral("account"), accountValue(AccEdit->text())}};
        action = tr("Search for Table by acc#");
        info = AccEdit->text();
    } else if (focused(NameComboBox)) {
        const QString text = Sql::likeLiteral(nameText.toUpper());
        // Either the name starts with the text or a later word does, so "TAB" finds "TABLE 1" and
        // "12" finds "TABLE 12".
        condition = QStringLiteral("(UPPER(Name) LIKE :start%1 OR UPPER(Name) LIKE :word%1) ORDER BY Name DESC")
                        .arg(Sql::likeEscape());
        values = {{QStringLiteral("start"), text + QLatin1Char('%')},
                  {QStringLiteral("word"), QStringLiteral("% ") + text + QLatin1Char('%')}};
        action = tr("Search for Table");
        info = nameText;
    } else {
        // The first focused field in table order wins, and the loop stops there.
        for (const auto& f : fields) {
            if (!focused(f.field))
                continue;
            const QString column = QLatin1String(f.column);
            QString text;
            if (auto* line = qobject_cast<QLineEdit*>(f.field)) {
                info = line->text();
                text = info.toUpper();
            } else if (auto* box = qobject_cast<QTextEdit*>(f.field)) {
                info = box->toPlainText();
                // Text fields are trimmed before matching, while line edits are matched exactly as
                // typed, leading spaces included.
                text = info.trimmed().toUpper();
            }
            if (f.field == SetDiscountAEdit || f.field == SetDiscountCEdit) {
                // Numeric columns are compared by their text on every database.
                const QString label =
                    f.field == SetDiscountAEdit ? tr("The inventory discount") : tr("The other discount");
                const TypedNumber::Reading typed =
                    TypedNumber::read(info.trimmed(), TypedNumber::Kind::Percent, label, false, 3);
                // A percent that does not read stops the search with its own message, and no query
                // is run.
                if (!typed.ok) {
                    statusBar()->clearMessage();
                    Prompt::warning(this, tr("Error"), typed.message);
                    return;
                }
                // The value is written in QString::number's shortest form, so a typed "12.50"
                // becomes "12.5", and the pattern "12.5%" takes any stored value whose text begins
                // that way.
                text = QString::number(typed.value);
                condition = QStringLiteral("CAST(%1 AS CHAR(20)) LIKE :text%2 ORDER BY Name").arg(column, Sql::likeEscape());
            } else {
                condition = QStringLiteral("UPPER(%1) LIKE :text%2 ORDER BY Name").arg(column, Sql::likeEscape());
            }
            values = {{QStringLiteral("text"), Sql::likeLiteral(text) + QLatin1Char('%')}};
            action = tr(f.action);
            break;
        }
        if (condition.isEmpty()) {
            // The flags are searched when their box has the focus or is ticked. A ticked bad-debt
            // box wins over keep-credit.
            if (focused(CheckBox2) || CheckBox2->isChecked()) {
                condition = QStringLiteral("UPPER(BadDebt) = 'Y' ORDER BY Name");
                action = tr("Search for Client with Bad Debt");
            } else if (focused(checkBox5) || checkBox5->isChecked()) {
                condition = QStringLiteral("UPPER(KeepCredit) = 'Y' ORDER BY Name");
                action = tr("Search for Client with keep credit");
            }
        }
    }

    // With nothing to search on, the client is dropped and the waiter field closed, with no
    // message.
    if (condition.isEmpty()) {
        clientFound = false;
        utils->setDetails(-1);
        WaiterEdit->setEnabled(false);
        statusBar()->clearMessage();
        return;
    }

    utils->logAction(action, info, QString(), '0');
    if (!fillInDetails(condition, values, true)) {
        clientFound = false;
        utils->setDetails(-1);
        // The field being typed in keeps its text after a miss, so the user can correct the search
        // rather than retype it.
        if (!focused(NameComboBox)) {
            NameComboBox->clear();
            NameComboBox->clearEditText();
        }
        if (!focused(AccEdit))
            AccEdit->clear();
        utils->logAction(tr("Could not find client"), QString(), QString(), '0');
        Prompt::warning(this, tr("Error"), tr("Could not find any match for search"));
        statusBar()->clearMessage();
        WaiterEdit->setEnabled(false);
        return;
    }

    clientFound = true;
    utils->setDetails(getAccountNumber());
    statusBar()->clearMessage();
    WaiterEdit->setEnabled(true);
    WaiterEdit->setFocus();
    // With the menu bar hidden, the sale tab opens at once and the label names the table and
    // waiter. With it shown, the tab stays disabled and the label asks for a waiter.
    if (menuBar()->isHidden()) {
        tab->setEnabled(true);
        invoicedItemLabel->setText(QStringLiteral("<center>") + NameComboBox->currentText() +
                                   tr(" - Served by %1").arg(utils->getWaiter()) + QStringLiteral("</center>"));
    } else {
        tab->setEnabled(false);
        invoicedItemLabel->setText(QStringLiteral("<center>") + tr("Please select waiter") +
                                   QStringLiteral("</center>"));
    }
    checkPending();
    utils->logAction(tr("Found client match"), QString(), QString(), '0');
    WaiterEdit->setEnabled(true);
}
