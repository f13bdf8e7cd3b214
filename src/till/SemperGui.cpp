/*
 * A modal picker that lists a "CASH SALE" row followed by entries parsed from a lookup reply, and
 * shows the current row's text in a sunken label under the list. The up and down buttons move the
 * current row, each change of current row copies its text into the label, and the F8 button
 * accepts the dialog. A caller fills the list with populate, runs the dialog, then reads
 * getSelection, which is the label text, not the list row.
 */
#include "till/SemperGui.h"

#include "core/Utility.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

SemperGui::SemperGui(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SemperGui"));
    setModal(true);

    QFont big = font();
    big.setPointSize(14);

    auto* grid = new QGridLayout(this);
    listBox1 = new QListWidget(this);
    listBox1->setObjectName(QStringLiteral("listBox1"));
    listBox1->setFont(big);
    grid->addWidget(listBox1, 0, 0, 5, 1);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setFont(big);
    textLabel1->setFrameShape(QFrame::Panel);
    textLabel1->setFrameShadow(QFrame::Sunken);
    grid->addWidget(textLabel1, 5, 0);

    pushButton1 = new QPushButton(this);
    pushButton1->setObjectName(QStringLiteral("pushButton1"));
    pushButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    // With auto-default off, focusing an arrow button does not make it the default button, so
    // Return does not press it.
    pushButton1->setAutoDefault(false);
    grid->addWidget(pushButton1, 1, 1, 1, 2);

    pushButton2 = new QPushButton(this);
    pushButton2->setObjectName(QStringLiteral("pushButton2"));
    pushButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    pushButton2->setAutoDefault(false);
    grid->addWidget(pushButton2, 3, 1, 1, 2);

    pushButton3 = new QPushButton(this);
    pushButton3->setObjectName(QStringLiteral("pushButton3"));
    QFont bold = pushButton3->font();
    bold.setWeight(Utility::fontWeight(75));
    pushButton3->setFont(bold);
    pushButton3->setMinimumHeight(48);
    grid->addWidget(pushButton3, 5, 1, 1, 2);

    languageChange();
    resize(QSize(278, 383).expandedTo(minimumSizeHint()));

    connect(pushButton1, &QPushButton::clicked, this, &SemperGui::selUp);
    connect(pushButton2, &QPushButton::clicked, this, &SemperGui::selDown);
    connect(pushButton3, &QPushButton::clicked, this, &QDialog::accept);
    // A null current item, as when the list is emptied, is ignored by itemSelected, so the label
    // keeps its previous text.
    connect(listBox1, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) { itemSelected(current); });
}

void SemperGui::languageChange()
{
    setWindowTitle(tr("Room/Acc"));
    // Emptying the label here also empties getSelection, even after a row was chosen.
    textLabel1->setText(QString());
    pushButton1->setText(QString());
    pushButton2->setText(QString());
    pushButton3->setText(tr("F8 Process"));
    pushButton3->setShortcut(QKeySequence(tr("F8")));
}

void SemperGui::populate(const QString& reply)
{
    if (utils)
        pushButton3->setPalette(utils->lightGreenPalette);

    listBox1->clear();
    listBox1->addItem(tr("CASH SALE"));

    // A trailing "<EOF>" leaves a last empty section, and the loop below stops at the first empty
    // section, so nothing after one is read.
    const QStringList sections = reply.split(QStringLiteral("<EOF>"));
    for (const QString& section : sections) {
        if (section.isEmpty())
            break;
        if (section.startsWith(QLatin1String("<GST>"))) {
            QString body = section;
            const QStringList fields = body.remove(QStringLiteral("<GST>")).split(QLatin1Char(','));
            // Six fields to a guest record, read until a record starts with an empty field; only
            // records whose sixth field is "In House" are listed. For "<GST>a,b,c,d,e,In House"
            // the row is "a,b,d".
            for (int at = 0; at < fields.size() && !fields.at(at).isEmpty(); at += 6) {
                if (fields.value(at + 5) == QLatin1String("In House"))
                    listBox1->addItem(fields.at(at) + QLatin1Char(',') + fields.value(at + 1) + QLatin1Char(',') +
                                      fields.value(at + 3));
            }
        } else if (section.startsWith(QLatin1String("<ACC>"))) {
            QString body = section;
            const QStringList fields = body.remove(QStringLiteral("<ACC>")).split(QLatin1Char(','));
            // Four fields to an account record, showing the first and third: "<ACC>a,b,c,d" gives
            // "a,c".
            for (int at = 0; at < fields.size() && !fields.at(at).isEmpty(); at += 4)
                listBox1->addItem(fields.at(at) + QLatin1Char(',') + fields.value(at + 2));
        }
    }
}

QString SemperGui::getSelection() const
{
    // Empty until some row has become current; choosing the first row returns "CASH SALE" as
    // written.
    return textLabel1->text();
}

void SemperGui::itemSelected(QListWidgetItem* item)
{
    if (item)
        textLabel1->setText(item->text());
}

void SemperGui::selUp()
{
    const int row = listBox1->currentRow();
    // With no current row the row is -1, so neither 0 nor -1 moves up.
    if (row > 0)
        listBox1->setCurrentRow(row - 1);
}

void SemperGui::selDown()
{
    const int row = listBox1->currentRow();
    // From no current row (-1) this selects the first row; at the last row it does nothing.
    if (row < listBox1->count() - 1)
        listBox1->setCurrentRow(row + 1);
}
