/*
 * A modal keypad dialog for typing a number with the mouse or a touch screen. Digit keys append to
 * the line edit, OK accepts the dialog, CLR empties the field, and getValue hands back the text.
 * setMode chooses the picture, the caption and whether the text is hidden, for a waiter code, a
 * table number or an invoice number. languageChange runs in the constructor and empties the
 * picture and caption, so setMode must be called after it before they show.
 */
#include "core/NumEntry.h"

#include "core/KeypadLook.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <iterator>

namespace {

// The pictures of the three modes are drawn here so the keypad needs nothing from the install folder.
QPixmap canvas(int size)
{
    // A new QPixmap's contents are undefined. Filling it with transparency keeps the corners
    // around each drawing from showing garbage.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap waiter_xpm()
{
    // The picture is 64 pixels square; the table uses 68.
    QPixmap pixmap = canvas(64);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With no pen, every shape is a flat fill without an outline.
    p.setPen(Qt::NoPen);
    // Arm raised to the tray, then the tray with a glass on it.
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({{44, 26}, {50, 24}, {58, 14}, {54, 12}}));
    p.setBrush(QColor(192, 192, 200));
    p.drawEllipse(44, 8, 20, 6);
    p.setBrush(QColor(170, 220, 255));
    p.drawRect(52, 1, 5, 8);
    // Jacket, shirt front and bow tie.
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({{14, 26}, {50, 26}, {46, 63}, {18, 63}}));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{26, 26}, {38, 26}, {32, 48}}));
    p.setBrush(QColor(200, 0, 0));
    p.drawPolygon(QPolygon({{27, 26}, {32, 29}, {27, 32}}));
    p.drawPolygon(QPolygon({{37, 26}, {32, 29}, {37, 32}}));
    // Napkin over the other arm.
    p.setBrush(Qt::white);
    p.drawRect(10, 34, 6, 16);
    // Head and hair.
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(23, 5, 18, 20);
    p.setBrush(QColor(70, 40, 20));
    // Qt measures angles in sixteenths of a degree, so 0 to 180 × 16 is the upper half of the
    // ellipse, drawn as hair over the head.
    p.drawChord(23, 3, 18, 14, 0, 180 * 16);
    return pixmap;
}

QPixmap table_xpm()
{
    QPixmap pixmap = canvas(68);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor wood(150, 95, 40);
    const QColor darkWood(100, 60, 25);
    // Back legs, top seen from the front, its edge, then the front legs.
    p.setBrush(darkWood);
    p.drawRect(14, 34, 4, 22);
    p.drawRect(50, 34, 4, 22);
    p.setBrush(wood);
    p.drawPolygon(QPolygon({{12, 20}, {56, 20}, {66, 32}, {2, 32}}));
    p.setBrush(darkWood);
    p.drawRect(2, 32, 64, 5);
    p.setBrush(wood);
    p.drawRect(5, 37, 5, 28);
    p.drawRect(58, 37, 5, 28);
    return pixmap;
}

QPixmap invoice_xpm()
{
    QPixmap pixmap = canvas(64);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The sheet with a folded corner.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{10, 1}, {44, 1}, {54, 11}, {54, 62}, {10, 62}}));
    p.setBrush(QColor(200, 200, 200));
    p.drawPolygon(QPolygon({{44, 1}, {44, 11}, {54, 11}}));
    // Heading, item lines with their amounts, and the total under a rule.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(8, 0, 167));
    p.drawRect(15, 6, 22, 5);
    p.setBrush(QColor(130, 130, 130));
    // Draws five item lines, at y = 18, 24, 30, 36 and 42, each with a short amount bar to its
    // right.
    for (int y = 18; y <= 42; y += 6) {
        p.drawRect(15, y, 20, 2);
        p.drawRect(40, y, 9, 2);
    }
    p.setBrush(Qt::black);
    p.drawRect(36, 49, 14, 1);
    p.setBrush(QColor(222, 0, 4));
    p.drawRect(38, 53, 11, 4);
    return pixmap;
}

using KeypadLook::setColour;

} // namespace

// The bool argument is ignored.
NumEntry::NumEntry(QWidget* parent, const char* name, bool, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // A null name falls back to "NumEntry".
    setObjectName(QLatin1String(name ? name : "NumEntry"));
    // A code is never half-entered behind another window.
    setModal(true);

    NumEntryLayout = new QGridLayout(this);
    NumEntryLayout->setObjectName(QStringLiteral("NumEntryLayout"));
    NumEntryLayout->setContentsMargins(11, 11, 11, 11);
    NumEntryLayout->setSpacing(6);

    layout2 = new QHBoxLayout();
    layout2->setObjectName(QStringLiteral("layout2"));
    layout2->setContentsMargins(0, 0, 0, 0);
    layout2->setSpacing(6);

    logoLable = new QLabel(this);
    logoLable->setObjectName(QStringLiteral("logoLable"));
    QSizePolicy logoPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Against the caption's stretch of 10, the picture gets about 1/11 of any spare width.
    logoPolicy.setHorizontalStretch(1);
    logoLable->setSizePolicy(logoPolicy);
    layout2->addWidget(logoLable);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    QSizePolicy captionPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    captionPolicy.setHorizontalStretch(10);
    textLabel1->setSizePolicy(captionPolicy);
    setColour(textLabel1, QPalette::WindowText, QColor(255, 255, 255));
    setColour(textLabel1, QPalette::Window, QColor(8, 0, 167));
    textLabel1->setAutoFillBackground(true);
    QFont captionFont(textLabel1->font());
    captionFont.setPointSize(14);
    textLabel1->setFont(captionFont);
    textLabel1->setAlignment(Qt::AlignCenter);
    layout2->addWidget(textLabel1);
    NumEntryLayout->addLayout(layout2, 0, 0, 1, 3);

    QFont bigFont(font());
    bigFont.setPointSize(22);
    bigFont.setWeight(QFont::Bold);
    // Made before the buttons so that it starts the focus chain and has the keyboard when the dialog
    // opens; setTabOrder() alone would leave the field after the last button in Qt 6.
    lineEdit1 = new QLineEdit(this);
    lineEdit1->setObjectName(QStringLiteral("lineEdit1"));
    lineEdit1->setFont(bigFont);
    // The field starts hidden. setMode sets the echo mode again on every call, so switching from a
    // table number back to a waiter code hides the digits again.
    lineEdit1->setEchoMode(QLineEdit::Password);

    auto makeButton = [this, &bigFont](int number) { return KeypadLook::makeKey(this, number, bigFont); };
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

    // Digits fill rows 1 to 3 of the grid, under the caption in row 0.
    QPushButton* const rows[3][3] = {{pushButton1, pushButton2, pushButton3},
                                     {pushButton4, pushButton5, pushButton6},
                                     {pushButton7, pushButton8, pushButton9}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            NumEntryLayout->addWidget(rows[row][column], row + 1, column);
    }
    NumEntryLayout->addWidget(pushButton10, 4, 0);
    // The OK key spans columns 1 and 2 beside the tenth key.
    NumEntryLayout->addWidget(pushButton11, 4, 1, 1, 2);
    setColour(pushButton11, QPalette::ButtonText, QColor(16, 134, 0));
    setColour(pushButton12, QPalette::ButtonText, QColor(222, 0, 4));

    layout3 = new QHBoxLayout();
    layout3->setObjectName(QStringLiteral("layout3"));
    layout3->setContentsMargins(0, 0, 0, 0);
    layout3->setSpacing(6);
    layout3->addWidget(pushButton12);
    layout3->addWidget(lineEdit1);
    NumEntryLayout->addLayout(layout3, 5, 0, 1, 3);

    languageChange();
    // The dialog is never smaller than 274 × 400. For example, a size hint of 250 × 420 gives 274
    // × 420.
    resize(minimumSizeHint().expandedTo(QSize(274, 400)));

    connect(pushButton1, &QPushButton::clicked, this, &NumEntry::num1);
    connect(pushButton2, &QPushButton::clicked, this, &NumEntry::num2);
    connect(pushButton3, &QPushButton::clicked, this, &NumEntry::num3);
    connect(pushButton4, &QPushButton::clicked, this, &NumEntry::num4);
    connect(pushButton5, &QPushButton::clicked, this, &NumEntry::num5);
    connect(pushButton6, &QPushButton::clicked, this, &NumEntry::num6);
    connect(pushButton7, &QPushButton::clicked, this, &NumEntry::num7);
    connect(pushButton8, &QPushButton::clicked, this, &NumEntry::num8);
    connect(pushButton9, &QPushButton::clicked, this, &NumEntry::num9);
    // The tenth key types 0.
    connect(pushButton10, &QPushButton::clicked, this, &NumEntry::num0);
    connect(pushButton11, &QPushButton::clicked, this, &NumEntry::accept);
    // CLR empties the whole field, not just the last digit.
    connect(pushButton12, &QPushButton::clicked, lineEdit1, &QLineEdit::clear);

    QWidget* const tabOrder[] = {lineEdit1,    pushButton1,  pushButton2, pushButton3, pushButton4,
                                 pushButton5,  pushButton6,  pushButton7, pushButton8, pushButton9,
                                 pushButton10, pushButton11, pushButton12};
    // Chains neighbouring pairs: the field to key 1, key 1 to key 2, and so on up to key 12, with
    // twelve calls for thirteen widgets.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

QString NumEntry::getValue()
{
    return lineEdit1->text();
}

void NumEntry::clear()
{
    lineEdit1->clear();
}

void NumEntry::setMode(int mode)
{
    // Any mode other than 0 or 1, such as 2 or -1, gives the invoice layout.
    switch (mode) {
    case 0:
        logoLable->setPixmap(waiter_xpm());
        lineEdit1->setEchoMode(QLineEdit::Password);
        textLabel1->setText(tr("Waiter Code"));
        break;
    case 1:
        logoLable->setPixmap(table_xpm());
        lineEdit1->setEchoMode(QLineEdit::Normal);
        textLabel1->setText(tr("Table No."));
        break;
    default:
        logoLable->setPixmap(invoice_xpm());
        lineEdit1->setEchoMode(QLineEdit::Normal);
        textLabel1->setText(tr("Invoice No."));
        break;
    }
}

void NumEntry::languageChange()
{
    setWindowTitle(tr("Kelvarin"));
    KeypadLook::setDigitKeys({pushButton1, pushButton2, pushButton3, pushButton4, pushButton5, pushButton6,
                              pushButton7, pushButton8, pushButton9, pushButton10});
    pushButton11->setText(tr("OK"));
    // The key name goes through tr(), so a translation can bind OK to another key.
    pushButton11->setShortcut(QKeySequence(tr("Return")));
    pushButton12->setText(tr("CLR"));
    // Clears any shortcut CLR may already hold, so no key press wipes the field by accident.
    pushButton12->setShortcut(QKeySequence());
    // After this the picture and caption stay empty until setMode runs again.
    logoLable->clear();
    textLabel1->clear();
}

void NumEntry::appendDigit(char digit)
{
    // The whole text is replaced, so a digit always lands at the end, whatever the cursor position
    // or selection.
    lineEdit1->setText(lineEdit1->text() + QLatin1Char(digit));
}

void NumEntry::num1()
{
    appendDigit('1');
}
void NumEntry::num2()
{
    appendDigit('2');
}
void NumEntry::num6()
{
    appendDigit('6');
}
void NumEntry::num7()
{
    appendDigit('7');
}
void NumEntry::num5()
{
    appendDigit('5');
}
void NumEntry::num8()
{
    appendDigit('8');
}
void NumEntry::num4()
{
    appendDigit('4');
}
void NumEntry::num9()
{
    appendDigit('9');
}
void NumEntry::num3()
{
    appendDigit('3');
}
void NumEntry::num0()
{
    appendDigit('0');
}
