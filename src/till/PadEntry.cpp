/*
 * A keypad dialog for one tender amount: a large right-aligned edit above a grid of digit,
 * decimal, zero and clear keys, with a wide OK key below. Every key goes through append, which
 * tries the text the key would make on the money validator attached to the edit and beeps instead
 * of taking a rejected key. setMode picks one of six self-drawn pictures and captions and gives
 * the caption to the validator as its field name. accept reads the whole amount again and closes
 * only on a valid reading.
 */
#include "till/PadEntry.h"

#include "core/KeypadLook.h"
#include "core/Prompt.h"
#include "core/TypedNumberValidator.h"
#include "core/Utility.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include <iterator>

namespace {

// The six mode pictures are drawn here, so the keypad needs nothing from the install folder.
QPixmap canvas(int width, int height)
{
    // Fully transparent, so only the drawn shapes show over the label.
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A bank note.
QPixmap cashPicture()
{
    QPixmap pixmap = canvas(48, 48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 90, 20), 1.5));
    p.setBrush(QColor(150, 210, 140));
    p.drawRect(QRectF(3, 12, 42, 24));
    p.setBrush(QColor(230, 245, 225));
    p.drawEllipse(QPointF(24, 24), 7, 7);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, 24), 2, 2);
    p.drawEllipse(QPointF(39, 24), 2, 2);
    return pixmap;
}

// A card with its magnetic stripe and chip.
QPixmap cardPicture()
{
    QPixmap pixmap = canvas(48, 48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(10, 20, 90), 1.5));
    p.setBrush(QColor(60, 100, 200));
    p.drawRoundedRect(QRectF(3, 10, 42, 28), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawRect(QRectF(3.5, 15, 41, 6));
    p.setBrush(QColor(230, 190, 60));
    p.drawRoundedRect(QRectF(8, 25, 9, 7), 1.5, 1.5);
    return pixmap;
}

// A cheque with its lines and signature.
QPixmap chequePicture()
{
    QPixmap pixmap = canvas(48, 48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 70, 30), 1));
    p.setBrush(QColor(250, 240, 210));
    p.drawRect(QRectF(2, 13, 44, 22));
    p.setPen(QPen(QColor(150, 130, 90), 1));
    p.drawLine(QPointF(6, 20), QPointF(34, 20));
    p.drawLine(QPointF(6, 25), QPointF(28, 25));
    p.drawRect(QRectF(36, 17, 7, 5));
    p.setPen(QPen(QColor(10, 10, 120), 1.2));
    QPainterPath signature(QPointF(26, 31));
    signature.cubicTo(QPointF(30, 26), QPointF(33, 34), QPointF(36, 29));
    signature.cubicTo(QPointF(38, 27), QPointF(40, 32), QPointF(43, 30));
    p.setBrush(Qt::NoBrush);
    p.drawPath(signature);
    return pixmap;
}

// A card terminal with its screen and keys.
QPixmap eftPicture()
{
    QPixmap pixmap = canvas(48, 48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(11, 3, 26, 42), 4, 4);
    p.setBrush(QColor(170, 220, 170));
    p.drawRect(QRectF(15, 8, 18, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 230));
    // A 3 by 3 grid of 4-pixel keys at a 6.5-pixel pitch, below the screen.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            p.drawRect(QRectF(15.5 + column * 6.5, 22 + row * 6.5, 4, 4));
    }
    return pixmap;
}

// A voucher with a torn-off edge and a percent sign.
QPixmap couponPicture()
{
    QPixmap pixmap = canvas(48, 48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(140, 20, 90), 1.5));
    p.setBrush(QColor(250, 200, 225));
    // The last three points zigzag the left edge between x 3 and 7.
    p.drawPolygon(QPolygonF({{3, 12}, {45, 12}, {45, 36}, {3, 36}, {7, 30}, {3, 24}, {7, 18}}));
    p.setPen(QPen(QColor(140, 20, 90), 1, Qt::DashLine));
    p.drawLine(QPointF(34, 13), QPointF(34, 35));
    p.setPen(QPen(QColor(140, 20, 90), 2));
    p.drawLine(QPointF(16, 30), QPointF(26, 18));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 19), 2.5, 2.5);
    p.drawEllipse(QPointF(26, 29), 2.5, 2.5);
    return pixmap;
}

// A stack of coins.
QPixmap tipPicture()
{
    // One pixel taller than the other pictures, matching the logo label's fixed 48 by 49.
    QPixmap pixmap = canvas(48, 49);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 90, 10), 1.2));
    for (int coin = 0; coin < 5; ++coin) {
        // Coins stack upward from y 38 in steps of 6, each drawn as a band with an ellipse on top:
        // the fifth sits at y 14.
        const qreal y = 38 - coin * 6;
        p.setBrush(QColor(210, 170, 40));
        p.drawRect(QRectF(10, y, 28, 5));
        p.setBrush(QColor(240, 205, 80));
        p.drawEllipse(QRectF(10, y - 3, 28, 6));
    }
    return pixmap;
}

using KeypadLook::setColour;

} // namespace

PadEntry::PadEntry(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "PadEntry"));
    setModal(modal);

    PadEntryLayout = new QGridLayout(this);
    PadEntryLayout->setObjectName(QStringLiteral("PadEntryLayout"));
    PadEntryLayout->setContentsMargins(11, 11, 11, 11);
    PadEntryLayout->setSpacing(6);

    layout2 = new QHBoxLayout();
    layout2->setObjectName(QStringLiteral("layout2"));
    layout2->setContentsMargins(0, 0, 0, 0);
    layout2->setSpacing(6);

    logoLable = new QLabel(this);
    logoLable->setObjectName(QStringLiteral("logoLable"));
    logoLable->setFixedSize(48, 49);
    layout2->addWidget(logoLable);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    setColour(textLabel1, QPalette::WindowText, QColor(255, 255, 255));
    // White caption on a blue band; autoFillBackground is what makes the Window colour paint.
    setColour(textLabel1, QPalette::Window, QColor(8, 0, 167));
    textLabel1->setAutoFillBackground(true);
    QFont captionFont(textLabel1->font());
    captionFont.setPointSize(14);
    textLabel1->setFont(captionFont);
    textLabel1->setAlignment(Qt::AlignCenter);
    layout2->addWidget(textLabel1, 1);
    PadEntryLayout->addLayout(layout2, 0, 0, 1, 3);

    QFont bigFont(font());
    bigFont.setPointSize(22);
    bigFont.setWeight(QFont::Bold);
    // Made before the keys so that it has the keyboard when the dialog opens.
    lineEdit1 = new QLineEdit(this);
    lineEdit1->setObjectName(QStringLiteral("lineEdit1"));
    lineEdit1->setFont(bigFont);
    lineEdit1->setAlignment(Qt::AlignRight);
    PadEntryLayout->addWidget(lineEdit1, 1, 0, 1, 3);
    // The validator's floor starts at 0, and setLowest changes it. The field name given here is
    // replaced by the caption each time setMode runs.
    amountCheck = TypedNumberValidator::attach(lineEdit1, TypedNumber::Kind::Money, tr("Cash Amount"));
    amountCheck->setLowest(0);

    // Without auto-default, focusing a key does not make it the dialog's default button, so Return
    // reaches only the OK key's shortcut.
    auto makeButton = [this, &bigFont](int number) {
        QPushButton* button = KeypadLook::makeKey(this, number, bigFont);
        button->setAutoDefault(false);
        return button;
    };
    // Keys are numbered 1 to 13; their roles come from the connections below, not from the number
    // alone.
    pushButton1 = makeButton(1);
    pushButton2 = makeButton(2);
    pushButton3 = makeButton(3);
    pushButton4 = makeButton(4);
    pushButton5 = makeButton(5);
    pushButton6 = makeButton(6);
    pushButton7 = makeButton(7);
    pushButton8 = makeButton(8);
    pushButton9 = makeButton(9);
    pushButton10 = makeButton(10);
    pushButton11 = makeButton(11);
    pushButton12 = makeButton(12);
    pushButton13 = makeButton(13);

    // Grid rows 2 to 5 hold the digits 1 to 9, then the decimal key (13), zero (10) and clear
    // (12); key 11, OK, spans all of row 6.
    QPushButton* const rows[4][3] = {{pushButton1, pushButton2, pushButton3},
                                     {pushButton4, pushButton5, pushButton6},
                                     {pushButton7, pushButton8, pushButton9},
                                     {pushButton13, pushButton10, pushButton12}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column)
            PadEntryLayout->addWidget(rows[row][column], row + 2, column);
    }
    PadEntryLayout->addWidget(pushButton11, 6, 0, 1, 3);
    setColour(pushButton11, QPalette::ButtonText, QColor(16, 134, 0));
    // OK is green and CLR red, through each key's button-text colour.
    setColour(pushButton12, QPalette::ButtonText, QColor(222, 0, 4));

    // Runs only after every key exists, since it sets the texts of all of them; the window is then
    // at least 274 by 420.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(274, 420)));

    connect(pushButton1, &QPushButton::clicked, this, &PadEntry::num1);
    connect(pushButton2, &QPushButton::clicked, this, &PadEntry::num2);
    connect(pushButton3, &QPushButton::clicked, this, &PadEntry::num3);
    connect(pushButton4, &QPushButton::clicked, this, &PadEntry::num4);
    connect(pushButton5, &QPushButton::clicked, this, &PadEntry::num5);
    connect(pushButton6, &QPushButton::clicked, this, &PadEntry::num6);
    connect(pushButton7, &QPushButton::clicked, this, &PadEntry::num7);
    connect(pushButton8, &QPushButton::clicked, this, &PadEntry::num8);
    connect(pushButton9, &QPushButton::clicked, this, &PadEntry::num9);
    connect(pushButton10, &QPushButton::clicked, this, &PadEntry::num0);
    connect(pushButton13, &QPushButton::clicked, this, &PadEntry::dot);
    connect(pushButton12, &QPushButton::clicked, this, &PadEntry::clear);
    connect(pushButton11, &QPushButton::clicked, this, &PadEntry::accept);

    // Focus moves from the edit through the keys in grid order and ends on OK; each pair links a
    // widget to the next.
    QWidget* const tabOrder[] = {lineEdit1,    pushButton1,  pushButton2,  pushButton3, pushButton4,
                                 pushButton5,  pushButton6,  pushButton7,  pushButton8, pushButton9,
                                 pushButton13, pushButton10, pushButton12, pushButton11};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

QString PadEntry::getValue()
{
    // The raw text, not a parsed amount; accept has checked it if the dialog was accepted.
    return lineEdit1->text();
}

void PadEntry::clear()
{
    lineEdit1->clear();
}

void PadEntry::setMode(int mode)
{
    // Modes 0 to 4 are cash, card, cheque, EFT and coupon; any other value, negatives included,
    // shows tip.
    switch (mode) {
    case 0:
        logoLable->setPixmap(cashPicture());
        textLabel1->setText(tr("Cash Amount"));
        break;
    case 1:
        logoLable->setPixmap(cardPicture());
        textLabel1->setText(tr("C/Card Amount"));
        break;
    case 2:
        logoLable->setPixmap(chequePicture());
        textLabel1->setText(tr("Cheque Amount"));
        break;
    case 3:
        logoLable->setPixmap(eftPicture());
        textLabel1->setText(tr("Eft Amount"));
        break;
    case 4:
        logoLable->setPixmap(couponPicture());
        textLabel1->setText(tr("Coupon Amount"));
        break;
    default:
        logoLable->setPixmap(tipPicture());
        textLabel1->setText(tr("Tip Amount"));
        break;
    }
    // Runs after the switch, so every mode, tip included, passes its caption on.
    amountCheck->setField(textLabel1->text());
}

void PadEntry::setLowest(double lowest)
{
    amountCheck->setLowest(lowest);
}

void PadEntry::languageChange()
{
    setWindowTitle(tr("Kelvarin"));
    KeypadLook::setDigitKeys({pushButton1, pushButton2, pushButton3, pushButton4, pushButton5, pushButton6,
                              pushButton7, pushButton8, pushButton9, pushButton10});
    // The decimal key shows the separator the amounts are read in. Its shortcut and the clear
    // key's are emptied, so only OK keeps one, the translated Return.
    pushButton13->setText(decimalPoint());
    pushButton13->setShortcut(QKeySequence());
    pushButton12->setText(tr("CLR"));
    pushButton12->setShortcut(QKeySequence());
    pushButton11->setText(tr("OK"));
    pushButton11->setShortcut(QKeySequence(tr("Return")));
}

void PadEntry::append(QChar c)
{
    // The key's character always goes at the end, wherever the edit's cursor is. With a point as
    // the mark, pressing it after 12 checks 12.0 but keeps 12. in the edit.
    const QString amount = lineEdit1->text() + c;
    // A decimal mark at the end waits for its digits.
    if (!amountCheck->read(amount.endsWith(decimalPoint()) ? amount + QLatin1Char('0') : amount).ok) {
        // A rejected key only beeps, and the edit keeps its previous text.
        QApplication::beep();
        return;
    }
    lineEdit1->setText(amount);
}

void PadEntry::accept()
{
    // The whole text is read again on OK, so text typed straight into the edit, which append never
    // checked, is caught here with the validator's message, and the dialog stays open.
    const TypedNumber::Reading reading = amountCheck->read(lineEdit1->text());
    if (!reading.ok) {
        Prompt::warning(this, tr("Kelvarin"), reading.message);
        lineEdit1->setFocus();
        return;
    }
    // Only a valid reading reaches the base accept, which closes the dialog with Accepted.
    QDialog::accept();
}

void PadEntry::num1()
{
    append(QLatin1Char('1'));
}

void PadEntry::num2()
{
    append(QLatin1Char('2'));
}

void PadEntry::num6()
{
    append(QLatin1Char('6'));
}

void PadEntry::num7()
{
    append(QLatin1Char('7'));
}

void PadEntry::num5()
{
    append(QLatin1Char('5'));
}

void PadEntry::num8()
{
    append(QLatin1Char('8'));
}

void PadEntry::num4()
{
    append(QLatin1Char('4'));
}

void PadEntry::num9()
{
    append(QLatin1Char('9'));
}

void PadEntry::num3()
{
    append(QLatin1Char('3'));
}

void PadEntry::num0()
{
    append(QLatin1Char('0'));
}

// The key caption and the checks in append and dot all take the mark from here, so they use the
// same source.
QString PadEntry::decimalPoint()
{
    // The number locale the till reads amounts in: the business services' once they are there.
    return utils ? utils->locale.decimalPoint() : QLocale().decimalPoint();
}

void PadEntry::dot()
{
    // One decimal separator only, the one the tender fields read.
    const QString point = decimalPoint();
    // A mark already in the text, or one longer than a single character, adds nothing: with 12.5
    // shown, a second press is ignored.
    if (!lineEdit1->text().contains(point) && point.size() == 1)
        append(point.at(0));
}
