// The touch grid of the sales page: departments, then a department's items and compositions, sixteen
// to a page; a press on an item sells it through the item entry. A quantity keypad is drawn over the
// same buttons. Also the amount keypads of the receipt page.

#include "mainwindow/Sales.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "till/PadEntry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int kFirstGridButton = 5;
constexpr int kButtonCount = 21;

// The picture of a grid button; an empty picture takes it away.
void setPicture(QToolButton* button, const QImage& picture)
{
    if (picture.isNull()) {
        button->setIcon(QIcon());
        return;
    }
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
    button->setIconSize(picture.size());
}

void showTextLabel(QToolButton* button, bool shown)
{
    button->setToolButtonStyle(shown ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

} // namespace

void Sales::touchButton(int id)
{
    // The decimal character of the number locale, as the quantity field is read.
    const QString one = utils->numStr(1.12, 2);
    const QChar decimal = one.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
    auto button = [this](int i) { return static_cast<QToolButton*>(buttonGroup1Ids->button(i)); };

    if (id == 4) {
        // The quantity keypad over the grid: digits 1 to 9, the decimal key, 0 and OK.
        touchKeypad = true;
        const QString pictures =
            Settings::text(QStringLiteral("/Global/InstallDir")) + QStringLiteral("/share/Pomerac/");
        for (int i = kFirstGridButton; i <= 16; ++i) {
            QString file;
            QString caption;
            if (i <= 13) {
                caption = QString::number(i - 4);
                file = caption + QStringLiteral(".png");
            } else if (i == 14) {
                caption = decimal;
                file = decimal == QLatin1Char('.') ? QStringLiteral("dot.png") : QStringLiteral("comma.png");
            } else if (i == 15) {
                caption = QStringLiteral("0");
                file = QStringLiteral("0.png");
            } else {
                caption = tr("OK");
                file = QStringLiteral("ok.png");
            }
            QToolButton* key = button(i);
            const QImage picture(pictures + file);
            setPicture(key, picture);
            // A key whose picture is missing shows what it types, so the keypad stays usable.
            key->setText(picture.isNull() ? caption : QString());
            showTextLabel(key, picture.isNull());
            key->show();
        }
        for (int i = 17; i <= 20; ++i) {
            QToolButton* unused = button(i);
            setPicture(unused, QImage());
            unused->setText(QString());
            unused->hide();
        }
        toolButton1->setEnabled(false);
        toolButton2->setEnabled(true);
        toolButton3->setEnabled(false);
        toolButton4->setEnabled(false);
        toolButton21->setEnabled(false);
        QuantityEdit->clear();
        QtyLabel->clear();
        return;
    }

    if (touchKeypad && id != 0) {
        if (id == 16) {
            touchKeypad = false;
            double typed = 0;
            if (!fieldNumber(QuantityEdit, &typed, false) || typed <= 0) {
                QuantityEdit->setText(QStringLiteral("1"));
                QtyLabel->setText(QStringLiteral("1"));
            }
            toolButton1->setEnabled(true);
            touchRedraw();
            return;
        }
        QString quantity = QuantityEdit->text();
        if (id == 1)
            quantity.remove(0, 1);
        else if (id == 14)
            quantity += decimal;
        else if (id == 15)
            quantity += QLatin1Char('0');
        else if (id >= 5 && id <= 13)
            quantity += QString::number(id - 4);
        // A key that makes the quantity no quantity the field keeps (a fourth decimal, a second
        // decimal mark) is refused: what is charged is what is booked and taken off the stock.
        // A decimal mark at the end waits for its digits.
        if (!TypedNumber::read(quantity.endsWith(decimal) ? quantity + QLatin1Char('0') : quantity,
                               TypedNumber::Kind::Quantity, QString())
                 .ok) {
            // The keypad's decimal key is the decimal mark: three decimals after it are no thousand,
            // though typed on a keyboard they could be one. They are written as the field reads them.
            const qsizetype at = quantity.indexOf(decimal);
            const QString fraction = at < 0 ? QString() : quantity.mid(at + 1);
            bool whole = false;
            const double value = QString(quantity).replace(decimal, QStringLiteral(".")).toDouble(&whole);
            if (!whole || at < 0 || fraction.size() != TypedNumber::decimalsOf(TypedNumber::Kind::Quantity) ||
                fraction.contains(decimal)) {
                QApplication::beep();
                return;
            }
            quantity = TypedNumber::write(value, TypedNumber::Kind::Quantity, int(fraction.size()));
        }
        QuantityEdit->setText(quantity);
        QtyLabel->setText(quantity);
        return;
    }

    touchKeypad = false;
    switch (id) {
    case 0:
        QuantityEdit->setText(QStringLiteral("1"));
        QtyLabel->clear();
        toolButton21->setEnabled(false);
        // The keypad disabled it; back at the top it must work again.
        toolButton1->setEnabled(true);
        touchOffset = 0;
        touchDepartment.clear();
        tabWidget3->setTabText(tabWidget3->indexOf(tab_3), tr("F11 Department Selection"));
        for (QString& code : touchCodes)
            code.clear();
        touchDepartmentPage();
        return;
    case 2:
        touchOffset = qMax(0, touchOffset - 16);
        touchRedraw();
        return;
    case 3:
        touchOffset += 16;
        touchRedraw();
        return;
    case 1:
        if (touchDepartment.isEmpty()) {
            touchDepartmentPage();
            return;
        }
        vendRemoveItem();
        checkVendState();
        QuantityEdit->setText(QStringLiteral("1"));
        QtyLabel->setText(QStringLiteral("1"));
        return;
    default:
        break;
    }
    if (id < kFirstGridButton || id >= kButtonCount)
        return;

    if (touchDepartment.isEmpty()) {
        // A department: its items.
        touchDepartment = button(id)->text();
        touchOffset = 0;
        toolButton21->setEnabled(true);
        toolButton2->setEnabled(true);
        tabWidget3->setTabText(tabWidget3->indexOf(tab_3), tr("F11 %1").arg(touchDepartment));
        QuantityEdit->setText(QStringLiteral("1"));
        QtyLabel->setText(QStringLiteral("1"));
        touchItemPage();
        return;
    }

    // An item: looked up and added as a typed code is, at once, with the quantity in QuantityEdit.
    toolButton21->setEnabled(true);
    TypeComboBox->setCurrentIndex(0);
    categoryChanged(0);
    ItemComboBox->setEditText(touchCodes[id]);
    const bool savedQtyCheck = qtyCheck;
    qtyCheck = false;
    const auto restore = qScopeGuard([this, savedQtyCheck] { qtyCheck = savedQtyCheck; });
    itemReturnPressed();
}

void Sales::touchRedraw()
{
    touchOffset = qMax(0, touchOffset);
    if (touchDepartment.isEmpty())
        touchDepartmentPage();
    else
        touchItemPage();
}

void Sales::touchDepartmentPage()
{
    const int width = toolButton5->width() - 10;
    const int height = toolButton5->height() - 20;

    // A failing query draws an empty page.
    Sql::Query q(utils->db());
    Sql::exec(q, QStringLiteral("SELECT Department,Image FROM Departments ORDER BY Rank"));
    int next = kFirstGridButton;
    int row = 0;
    bool leftOver = false;
    while (q.isActive() && q.next()) {
        if (row++ < touchOffset)
            continue;
        if (next == kButtonCount) {
            leftOver = true;
            break;
        }
        auto* b = static_cast<QToolButton*>(buttonGroup1Ids->button(next++));
        const QString name = q.value(0).toString();
        const QByteArray image = q.value(1).toByteArray();
        b->setText(name);
        showTextLabel(b, image.size() >= 3);
        setPicture(b, utils->decodeImage(image.constData(), int(image.size()), name, width, height));
        b->show();
    }
    toolButton4->setEnabled(leftOver);
    toolButton3->setEnabled(touchOffset != 0);
    for (int i = next; i < kButtonCount; ++i) {
        auto* b = static_cast<QToolButton*>(buttonGroup1Ids->button(i));
        setPicture(b, QImage());
        b->hide();
    }
    toolButton2->setEnabled(false);
}

void Sales::touchItemPage()
{
    toolButton21->setEnabled(true);
    const int width = toolButton5->width() - 10;
    const int height = toolButton5->height() - 20;

    int next = kFirstGridButton;
    int row = 0;
    bool leftOver = false;
    // Fills the buttons from the rows of `q`; false once a row is left over.
    auto fill = [&](QSqlQuery& q, const QString& suffix) {
        while (q.isActive() && q.next()) {
            if (row++ < touchOffset)
                continue;
            if (next == kButtonCount) {
                leftOver = true;
                return false;
            }
            const int id = next++;
            auto* b = static_cast<QToolButton*>(buttonGroup1Ids->button(id));
            const QString code = q.value(0).toString() + suffix;
            const QString description = q.value(1).toString();
            touchCodes[id] = code;

            QSqlQuery picture(utils->db());
            Sql::exec(picture, QStringLiteral("SELECT Label,Image from Images WHERE Code=:code"),
                      {{QStringLiteral("code"), code}});
            if (picture.isActive() && picture.next()) {
                const QByteArray image = picture.value(1).toByteArray();
                // A plain ampersand, not an accelerator mark.
                b->setText(picture.value(0).toString().replace(QLatin1Char('&'), QStringLiteral("&&")));
                showTextLabel(b, image.size() >= 3);
                setPicture(b, utils->decodeImage(image.constData(), int(image.size()), description, width, height));
            } else {
                showTextLabel(b, false);
                setPicture(b, utils->decodeImage("", 0, description, width, height));
            }
            b->show();
        }
        return true;
    };

    const Sql::Bindings department = {{QStringLiteral("department"), touchDepartment}};
    QSqlQuery items(utils->db());
    Sql::exec(items,
              QStringLiteral("SELECT Code,Description FROM Inventory WHERE Department=:department ORDER BY Rank"),
              department);
    if (fill(items, QString())) {
        QSqlQuery compositions(utils->db());
        Sql::exec(compositions,
                  QStringLiteral("SELECT Code,Description FROM Compositions WHERE Department=:department"), department);
        fill(compositions, QStringLiteral(".CMP"));
    }

    toolButton4->setEnabled(leftOver);
    toolButton3->setEnabled(touchOffset != 0);
    for (int i = next; i < kButtonCount; ++i)
        buttonGroup1Ids->button(i)->hide();
}

// ---------------------------------------------------------------------------------------------------
// Amount keypads of the receipt page

void Sales::runAmountPad(int mode, QLineEdit* field)
{
    auto* pad = new PadEntry(this, nullptr, false, {});
    pad->setMode(mode);
    // As the field takes it: a tip never below zero, a tender only to pay out the credit shown.
    pad->setLowest(field == TipAmountEdit ? 0.0 : tenderLowest());
    pad->clear();
    Prompt::exec(pad);
    // Also after Escape: the field gets what was typed, which may be nothing.
    field->setText(pad->getValue());
    delete pad;
}

void Sales::cashPad()
{
    runAmountPad(0, CashAmountEdit);
}

void Sales::cardPad()
{
    runAmountPad(1, CardAmountEdit);
}

void Sales::chequePad()
{
    runAmountPad(2, ChequeAmountEdit);
}

void Sales::eftPad()
{
    runAmountPad(3, EFTAmountEdit);
}

void Sales::couponPad()
{
    runAmountPad(4, CouponAmountEdit);
}

void Sales::tipPad()
{
    // The tip is closed while the account keeps its credit.
    if (!TipAmountEdit->isEnabled()) {
        QApplication::beep();
        return;
    }
    runAmountPad(5, TipAmountEdit);
}
