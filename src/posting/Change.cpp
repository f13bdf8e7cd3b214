/*
 * Builds the take-out change dialog and runs it. The constructor lays out the amount field, six
 * note buttons, Cancel and Process, then calls languageChange for the captions and init for the
 * validator, palettes and note pictures. Each note press goes through fastCash1 to fastCash6 into
 * addNote, which reads the field with amountOf and writes the sum back. accept and getChange read
 * the field the same way. Because cancel writes "-1" before rejecting, getChange returns -1 for a
 * cancel whether or not that text reads as an amount.
 */
#include "posting/Change.h"

#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/TypedNumberValidator.h"
#include "core/Utility.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

#include <iterator>

Change::Change(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // A null name falls back to "Change" as the object name.
    setObjectName(QLatin1String(name ? name : "Change"));
    setModal(modal);

    ChangeLayout = new QGridLayout(this);
    ChangeLayout->setObjectName(QStringLiteral("ChangeLayout"));
    ChangeLayout->setContentsMargins(11, 11, 11, 11);
    ChangeLayout->setSpacing(6);

    // The grid has five columns (0 to 4). The spacer over columns 0 and 1 pushes the label and the
    // field to the right of row 0.
    ChangeLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 1, 2);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ChangeLayout->addWidget(textLabel1, 0, 2);

    // Made before the buttons so that it starts the focus chain and has the keyboard when the dialog opens.
    CashAmountEdit = new QLineEdit(this);
    CashAmountEdit->setObjectName(QStringLiteral("CashAmountEdit"));
    QFont amountFont(QStringLiteral("Luxi Mono"));
    amountFont.setPointSize(28);
    CashAmountEdit->setFont(amountFont);
    CashAmountEdit->setAlignment(Qt::AlignRight);
    ChangeLayout->addWidget(CashAmountEdit, 0, 3, 1, 2);

    layout13 = new QHBoxLayout();
    layout13->setObjectName(QStringLiteral("layout13"));
    layout13->setSpacing(6);
    layout13->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Pointers to the member pointers let one loop create the buttons and fill pushButton1 to
    // pushButton6, named after i + 1.
    QPushButton** const notes[] = {&pushButton1, &pushButton2, &pushButton3, &pushButton4, &pushButton5, &pushButton6};
    for (size_t i = 0; i < std::size(notes); ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("pushButton%1").arg(i + 1));
        // Return in the amount field accepts the dialog; it must never press a note as well.
        button->setAutoDefault(false);
        layout13->addWidget(button);
        *notes[i] = button;
    }
    layout13->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ChangeLayout->addLayout(layout13, 1, 0, 1, 5);

    line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    ChangeLayout->addWidget(line1, 2, 0, 1, 5);

    pushButton8 = new QPushButton(this);
    pushButton8->setObjectName(QStringLiteral("pushButton8"));
    pushButton8->setAutoDefault(false);
    ChangeLayout->addWidget(pushButton8, 3, 0);

    ChangeLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1, 1, 3);

    pushButton7 = new QPushButton(this);
    pushButton7->setObjectName(QStringLiteral("pushButton7"));
    QFont bold(pushButton7->font());
    bold.setBold(true);
    pushButton7->setFont(bold);
    pushButton7->setDefault(true);
    ChangeLayout->addWidget(pushButton7, 3, 4);

    languageChange();
    // The dialog opens at no less than 543 by 144, and larger when its contents need more.
    resize(minimumSizeHint().expandedTo(QSize(543, 144)));

    // Buttons 1 to 6 map to notes 1 to 6 of the /Global/BankNote settings, through fastCash1 to
    // fastCash6.
    connect(pushButton1, &QPushButton::clicked, this, &Change::fastCash1);
    connect(pushButton2, &QPushButton::clicked, this, &Change::fastCash2);
    connect(pushButton3, &QPushButton::clicked, this, &Change::fastCash3);
    connect(pushButton4, &QPushButton::clicked, this, &Change::fastCash4);
    connect(pushButton5, &QPushButton::clicked, this, &Change::fastCash5);
    connect(pushButton6, &QPushButton::clicked, this, &Change::fastCash6);
    connect(pushButton7, &QPushButton::clicked, this, &Change::accept);
    connect(CashAmountEdit, &QLineEdit::returnPressed, this, &Change::accept);
    // Cancel goes through cancel(), not reject(), so the field holds "-1" when the dialog closes.
    connect(pushButton8, &QPushButton::clicked, this, &Change::cancel);

    // init runs last: it hides or shows the note buttons that languageChange has just blanked, and
    // attaches the validator to the field that now holds zero.
    init();
}

void Change::languageChange()
{
    setWindowTitle(tr("Kelvarin"));
    // The notes show only pictures, so their captions are cleared.
    for (QPushButton* note : {pushButton1, pushButton2, pushButton3, pushButton4, pushButton5, pushButton6})
        note->setText(QString());
    // The field starts at zero, written as the program writes money with two decimals.
    CashAmountEdit->setText(TypedNumber::write(0.0, TypedNumber::Kind::Money, 2));
    textLabel1->setText(tr("Change for"));
    // setText() replaces the shortcut with the text's mnemonic, so the key the caption names is set after it.
    pushButton7->setText(tr("F8 Process"));
    pushButton7->setShortcut(QKeySequence(Qt::Key_F8));
    pushButton8->setText(tr("Cancel"));
}

void Change::init()
{
    TypedNumberValidator::attach(CashAmountEdit, TypedNumber::Kind::Money, tr("The amount handed over"));
    // Without utils the two buttons keep their default palette.
    if (utils) {
        pushButton7->setPalette(utils->lightGreenPalette);
        pushButton8->setPalette(utils->redPalette);
    }
    QPushButton* const notes[] = {pushButton1, pushButton2, pushButton3, pushButton4, pushButton5, pushButton6};
    for (size_t i = 0; i < std::size(notes); ++i) {
        // An unset or empty picture setting hides that note's button, so only the notes configured
        // for this till appear.
        const QString file = Settings::text(QStringLiteral("/Global/BankNote%1Logo").arg(i + 1), QString());
        QPushButton* button = notes[i];
        if (file.isEmpty()) {
            button->hide();
            continue;
        }
        FileDialogs::showPicture(button, file);
        button->show();
    }
}

TypedNumber::Reading Change::amountOf(const QString& text)
{
    const QString t = text.trimmed();
    // A blank field counts as read and keeps the Reading's default value, so pressing a note on a
    // blank field just writes that note's value.
    if (t.isEmpty()) {
        TypedNumber::Reading none;
        none.ok = true;
        return none;
    }
    return TypedNumber::read(t, TypedNumber::Kind::Money, tr("The amount handed over"), false, 2);
}

void Change::addNote(int note)
{
    const TypedNumber::Reading typed = amountOf(CashAmountEdit->text());
    if (!typed.ok) {
        Prompt::warning(this, tr("Kelvarin"), typed.message);
        CashAmountEdit->setFocus();
        return;
    }
    // A note whose value is unset adds 0. Example: the field reads 12.50 and BankNote3Value is 20,
    // so sum is 32.5 and 32.50 is written back.
    const double sum = typed.value + Settings::amount(QStringLiteral("/Global/BankNote%1Value").arg(note), 0.0);
    CashAmountEdit->setText(TypedNumber::write(sum, TypedNumber::Kind::Money, 2));
    // Focus returns to the field so that Return accepts the dialog next.
    CashAmountEdit->setFocus();
}

void Change::accept()
{
    const TypedNumber::Reading typed = amountOf(CashAmountEdit->text());
    // An amount that does not read keeps the dialog open, so Process and Return close it only on a
    // readable amount.
    if (!typed.ok) {
        Prompt::warning(this, tr("Kelvarin"), typed.message);
        CashAmountEdit->setFocus();
        return;
    }
    QDialog::accept();
}

void Change::fastCash1()
{
    addNote(1);
}

void Change::fastCash2()
{
    addNote(2);
}

void Change::fastCash3()
{
    addNote(3);
}

void Change::fastCash4()
{
    addNote(4);
}

void Change::fastCash5()
{
    addNote(5);
}

void Change::fastCash6()
{
    addNote(6);
}

void Change::cancel()
{
    CashAmountEdit->setText(QStringLiteral("-1"));
    reject();
}

double Change::getChange()
{
    // The dialog has no parent; Prompt::exec runs it until it is accepted or rejected.
    Change dialog;
    Prompt::exec(&dialog);
    // Escape or the close button keep an amount that reads; one that does not is no amount at all.
    const TypedNumber::Reading typed = amountOf(dialog.CashAmountEdit->text());
    // Whatever ends the dialog, only the field decides the result: a text that does not read gives
    // -1, like a cancel.
    return typed.ok ? typed.value : -1;
}
