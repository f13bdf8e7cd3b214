/*
 * Builds the month picker's widgets, all owned by the dialog through Qt's parent chain. The top
 * row holds "+", "-", a spacer and the date edit; the second holds a titled group with twelve
 * month buttons in rows of three; the third holds a bold OK button. languageChange() sets every
 * text before the size is fixed. The last steps wire the widgets to virtual slots that do nothing
 * here, so a subclass gives them their behaviour.
 */
#include "core/DateGui.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

DateGui::DateGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "DateGui"));
    setModal(modal);

    DateGuiLayout = new QGridLayout(this);
    DateGuiLayout->setObjectName(QStringLiteral("DateGuiLayout"));
    DateGuiLayout->setContentsMargins(2, 2, 2, 2);
    DateGuiLayout->setSpacing(2);

    toolButton1 = new QToolButton(this);
    toolButton1->setObjectName(QStringLiteral("toolButton1"));
    DateGuiLayout->addWidget(toolButton1, 0, 0);

    toolButton2 = new QToolButton(this);
    toolButton2->setObjectName(QStringLiteral("toolButton2"));
    DateGuiLayout->addWidget(toolButton2, 0, 1);

    // Pushes the date edit to the right end of the top row.
    DateGuiLayout->addItem(new QSpacerItem(120, 21, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);

    dateEdit1 = new QDateEdit(this);
    dateEdit1->setObjectName(QStringLiteral("dateEdit1"));
    // Four-digit years, in the order the group title and the database use.
    dateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateGuiLayout->addWidget(dateEdit1, 0, 3);

    buttonGroup1 = new QGroupBox(this);
    buttonGroup1->setObjectName(QStringLiteral("buttonGroup1"));
    buttonGroup1ColumnLayout = new QVBoxLayout(buttonGroup1);
    buttonGroup1ColumnLayout->setObjectName(QStringLiteral("buttonGroup1ColumnLayout"));
    buttonGroup1ColumnLayout->setContentsMargins(2, 2, 2, 2);
    buttonGroup1ColumnLayout->setSpacing(2);
    // Made without a parent; addLayout() below hands it to the column layout, which owns it from
    // then on.
    buttonGroup1Layout = new QGridLayout();
    buttonGroup1Layout->setObjectName(QStringLiteral("buttonGroup1Layout"));
    buttonGroup1Layout->setAlignment(Qt::AlignTop);
    buttonGroup1ColumnLayout->addLayout(buttonGroup1Layout);

    // The month buttons are plain push buttons, so the group need not keep one of them down.
    monthButtonGroup = new QButtonGroup(buttonGroup1);
    monthButtonGroup->setObjectName(QStringLiteral("monthButtonGroup"));
    monthButtonGroup->setExclusive(false);
    // Pointers to the twelve fields, so the loop stores the button with `id` in Button(id + 1).
    QToolButton** const months[12] = {&Button1, &Button2, &Button3, &Button4,  &Button5,  &Button6,
                                      &Button7, &Button8, &Button9, &Button10, &Button11, &Button12};
    for (int id = 0; id < 12; ++id) {
        auto* button = new QToolButton(buttonGroup1);
        button->setObjectName(QStringLiteral("Button%1").arg(id + 1));
        // Three columns: `id` 4 (May) goes to row 1, column 1, and December to row 3, column 2.
        buttonGroup1Layout->addWidget(button, id / 3, id % 3);
        monthButtonGroup->addButton(button, id);
        *months[id] = button;
    }
    // The group spans all four columns of row 1.
    DateGuiLayout->addWidget(buttonGroup1, 1, 0, 1, 4);

    pushButton15 = new QPushButton(this);
    pushButton15->setObjectName(QStringLiteral("pushButton15"));
    QFont okFont(pushButton15->font());
    okFont.setBold(true);
    pushButton15->setFont(okFont);
    DateGuiLayout->addWidget(pushButton15, 2, 0, 1, 2);

    DateGuiLayout->addItem(new QSpacerItem(201, 21, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2, 1, 2);

    // The texts come first so that minimumSizeHint() measures them; the dialog is at least 267 by
    // 197.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(267, 197)));

    // Connecting through pointers to virtual slots runs a subclass's override, as DateDialog's
    // incYear() for "+".
    connect(toolButton1, &QToolButton::clicked, this, &DateGui::incYear);
    connect(toolButton2, &QToolButton::clicked, this, &DateGui::decYear);
    connect(monthButtonGroup, &QButtonGroup::idClicked, this, &DateGui::monthSelect);
    connect(pushButton15, &QPushButton::clicked, this, &DateGui::accept);
    // Every change of the edit's date, whether made by the user or by setDate(), reaches
    // dateChanged().
    connect(dateEdit1, &QDateEdit::dateChanged, this, &DateGui::dateChanged);
}

DateGui::~DateGui() = default;

void DateGui::languageChange()
{
    setWindowTitle(tr("Date Selection"));
    toolButton1->setText(tr("+"));
    toolButton2->setText(tr("-"));
    // DateDialog::updateGUI() writes over this with the held year and month.
    buttonGroup1->setTitle(tr("buttonGroup1"));
    Button1->setText(tr("Jan."));
    Button2->setText(tr("Feb."));
    Button3->setText(tr("March"));
    Button4->setText(tr("April"));
    Button5->setText(tr("May"));
    Button6->setText(tr("June"));
    Button7->setText(tr("July"));
    Button8->setText(tr("Aug."));
    Button9->setText(tr("Sep."));
    Button10->setText(tr("Oct."));
    Button11->setText(tr("Nov."));
    Button12->setText(tr("Dec."));
    pushButton15->setText(tr("OK"));
}

// Without an override, the buttons and the edit change nothing.
void DateGui::incYear() {}

void DateGui::decYear() {}

void DateGui::monthSelect(int) {}

void DateGui::dateChanged(const QDate&) {}
