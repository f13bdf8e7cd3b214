// Compositions at the till (a remark line and one sale line per content item), and remark and note
// lines from the notes editor.

#include "mainwindow/Sales.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "till/SaleLine.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTreeWidget>

#include <cmath>

namespace {

bool run(QSqlQuery& query, const QString& sql, const Sql::Bindings& values = {})
{
    if (Sql::exec(query, sql, values))
        return true;
    return !utils->showDBError(query);
}

struct Content {
    double quantity = 0;
    QString code;
    bool discountable = false;
    double discount = 0;
};

} // namespace

bool Sales::addComposition(const QString& text)
{
    // Qty and Less are read by the till's one rule: a figure that does not read is refused with its
    // message, never taken as 0.
    double typedCount = 0;
    double baseDiscount = 0;
    if (!fieldNumber(QuantityEdit, &typedCount, true, nullptr, true) || !quantityWithinTop() ||
        !fieldNumber(LessEdit, &baseDiscount, true))
        return false;
    const double count = std::trunc(typedCount);
    if (count < 1) {
        Prompt::warning(this, tr("Sales"), tr("You can not sell negative quantities !"));
        return false;
    }

    // Descriptions are compared without regard to case, as the catalogue's are.
    QString name = text;
    const QString description =
        Sql::caseBlind(DbConnection::family(utils->db()), QStringLiteral("Compositions"), QStringLiteral("Description"));
    QSqlQuery q(utils->db());
    if (!run(q, QStringLiteral("SELECT Code,Remark FROM Compositions WHERE ") + description + QStringLiteral("=:description"),
             {{QStringLiteral("description"), Sql::caseBlindValue(text)}}))
        return false;
    bool found = q.next();
    if (!found && name.endsWith(QLatin1String(".CMP"))) {
        // The touch grid's composition buttons sell by code.
        name.chop(4);
        bool isNumber = false;
        const int code = name.toInt(&isNumber);
        if (isNumber) {
            if (!run(q, QStringLiteral("SELECT Code,Remark FROM Compositions WHERE Code=:code"),
                     {{QStringLiteral("code"), code}}))
                return false;
            found = q.next();
        }
    }

    if (!found) {
        // Candidates: descriptions that start with, end with or contain the text, the first kind found.
        const QString pattern = Sql::likeLiteral(Sql::caseBlindValue(name));
        QStringList candidates;
        for (const QString& like :
             {pattern + QLatin1Char('%'), QLatin1Char('%') + pattern, QLatin1Char('%') + pattern + QLatin1Char('%')}) {
            if (!run(q,
                     QStringLiteral("SELECT Description,Remark FROM Compositions WHERE ") + description +
                         QStringLiteral(" LIKE :pattern") + Sql::likeEscape(),
                     {{QStringLiteral("pattern"), like}}))
                return false;
            while (q.next())
                candidates.append(q.value(0).toString());
            if (!candidates.isEmpty())
                break;
        }
        if (!candidates.isEmpty()) {
            const QSignalBlocker blockEdit(itemEdit);
            ItemComboBox->clear();
            ItemComboBox->addItems(candidates);
            ItemComboBox->setCurrentIndex(0);
            compositionPick = true;
        }
        return false;
    }

    compositionPick = false;
    const int id = q.value(0).toInt();
    const QString remark = q.value(1).toString();
    const int n = int(count);

    NotesEdit->setPlainText(n == 1 ? remark : QString::number(n) + QStringLiteral(" x ") + remark);
    addEditorContents();

    QList<Content> contents;
    if (!run(q,
             QStringLiteral("SELECT Quantity, Code, Discountable, Discount FROM CompositionContents "
                            "WHERE CompId=:id ORDER BY id"),
             {{QStringLiteral("id"), id}}))
        return false;
    while (q.next())
        contents.append({q.value(0).toDouble(), q.value(1).toString(), Sql::code(q.value(2)) == QLatin1String("Y"),
                         q.value(3).toDouble()});

    for (const Content& content : contents) {
        const double discount = content.discount + (content.discountable ? baseDiscount : 0);
        LessEdit->setText(TypedNumber::writeShort(discount, TypedNumber::Kind::Percent));

        QSqlQuery item(utils->db());
        if (!run(item, QStringLiteral("SELECT Description FROM Inventory WHERE Code=:code"),
                 {{QStringLiteral("code"), content.code}}))
            return false;
        ItemComboBox->clear();
        codeList.clear();
        // An item deleted from the catalogue since the composition was made is no sale line: the
        // cashier is told which one, and the rest of the composition is sold.
        if (!item.next()) {
            ItemComboBox->clearEditText();
            Prompt::warning(this, tr("Sales"),
                            tr("Item %1 of this composition is not in the catalogue; it was not added.")
                                .arg(content.code));
            continue;
        }
        ItemComboBox->addItem(item.value(0).toString());
        codeList.append(content.code);
        ItemComboBox->setCurrentIndex(0);

        QuantityEdit->setText(TypedNumber::write(content.quantity * n, TypedNumber::Kind::Quantity));
        itemSelected(content.code);
        vendAddItem();
        checkVendState();
    }
    return true;
}

void Sales::addEditorContents()
{
    const QString text = NotesEdit->toPlainText();
    if (text.isEmpty()) {
        Prompt::warning(this, tr("Sales"), tr("No valid message to vend"));
        return;
    }
    itemUnit.clear();
    itemReady = false;
    itemPrinted = 0;

    QTreeWidgetItem* after = VendListView->currentItem();
    auto* line = after ? new ZqListItem(VendListView, after) : new ZqListItem(VendListView);
    line->setMultiLinesEnabled(true);
    const QString zero = utils->numStr(0, 2);
    line->setText(SaleLine::Description, text);
    SaleLine::setFigure(line, SaleLine::Discount, 0, zero);
    SaleLine::setFigure(line, SaleLine::Amount, 0, zero);
    SaleLine::setFigure(line, SaleLine::Cost, 0, zero);
    line->setText(SaleLine::Category,
                  TypeComboBox->currentIndex() == 2 ? QStringLiteral("Notes") : QStringLiteral("Remarks"));
    line->setText(SaleLine::TimeAdded, Sql::timeText(Platform::now()));
    // The rest of the columns stay empty: a remark carries no item.
    line->setText(SaleLine::Printed, QString());

    itemCode.clear();
    itemCost = 0;
    VendListView->setCurrentItem(line);
    VendListView->scrollToItem(line);
    NotesEdit->clear();
}
