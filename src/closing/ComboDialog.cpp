/*
 * Builds a dialog with a bold prompt over a non-editable combo box, and OK and Cancel pushed to
 * the right below them. The constructor creates and lays out the widgets, sets their texts through
 * languageChange(), and connects OK to accept() and Cancel to reject(). A caller then calls
 * setup() to replace the prompt and the items, runs the dialog, and reads the choice with
 * getValue().
 */
#include "closing/ComboDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

ComboDialog::ComboDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("MyDialog"));
    setModal(modal);
    setSizeGripEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("MyDialogLayout"));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    QFont bold = textLabel1->font();
    bold.setWeight(QFont::Bold);
    textLabel1->setFont(bold);
    grid->addWidget(textLabel1, 0, 0);

    comboBox1 = new QComboBox(this);
    comboBox1->setObjectName(QStringLiteral("comboBox1"));
    comboBox1->setEditable(false);
    comboBox1->setDuplicatesEnabled(false);
    grid->addWidget(comboBox1, 1, 0);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("Layout1"));
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    // The expanding spacer takes the free width, so both buttons sit at the right edge.
    buttons->addItem(new QSpacerItem(130, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(true);
    buttonOk->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttons->addWidget(buttonOk);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(true);
    buttonCancel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttons->addWidget(buttonCancel);
    grid->addLayout(buttons, 2, 0);

    // The texts are set before sizing so that minimumSizeHint() allows for them; the window is
    // then at least 321 by 100.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(321, 100)));

    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ComboDialog::languageChange()
{
    setWindowTitle(tr("Kelvarin"));
    buttonOk->setText(tr("&OK"));
    // Setting an empty sequence replaces the Alt shortcut that the "&" in the text sets up.
    buttonOk->setShortcut(QKeySequence());
    buttonCancel->setText(tr("&Cancel"));
    buttonCancel->setShortcut(QKeySequence());
    textLabel1->setText(tr("Please select the Waiter to Cash Up"));
}

void ComboDialog::setup(QString prompt, QStringList items)
{
    textLabel1->setText(prompt);
    // Clearing first keeps a second call from adding to the items of the first.
    comboBox1->clear();
    for (const QString& item : std::as_const(items))
        comboBox1->addItem(item);
    // With no items nothing is selected, and getValue() then gives an empty text.
    if (!items.isEmpty())
        comboBox1->setCurrentIndex(0);
}

QString ComboDialog::getValue()
{
    // The text of the current item, not its index, so two equal texts cannot be told apart.
    return comboBox1->currentText();
}
