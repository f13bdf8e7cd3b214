/*
 * Builds the supplier form: six label-and-field pairs in a two-column grid, three plain-text boxes
 * below them, New, Delete and Update in a side column, the supplier list across the bottom and
 * Clear and Close under it. Four lambdas create, name and style each kind of widget; the
 * constructor lays them out, sets their texts through languageChange and connects the buttons and
 * list clicks to virtual slots, which do nothing here and are overridden by a subclass.
 */
#include "catalogue/SupplierGui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

SupplierGui::SupplierGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "SupplierGui"));
    setModal(modal);

    // Each label is owned by the dialog and right-aligned so it sits against the field to its
    // right.
    auto label = [this](const char* objectName) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(objectName));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto line = [this](const char* objectName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(objectName));
        return e;
    };
    auto text = [this](const char* objectName) {
        auto* e = new QTextEdit(this);
        e->setObjectName(QLatin1String(objectName));
        // Only plain text is accepted, so pasted formatting never reaches the text read back with
        // toPlainText.
        e->setAcceptRichText(false);
        return e;
    };
    auto button = [this](const char* objectName) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(objectName));
        // Auto-default is off so that Return in a field does not press one of these buttons.
        b->setAutoDefault(false);
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        return b;
    };

    TextLabel1_2 = label("TextLabel1_2");
    LineEdit1 = line("LineEdit1");
    TextLabel2_2 = label("TextLabel2_2");
    LineEdit2 = line("LineEdit2");
    textLabel1 = label("textLabel1");
    lineEdit5 = line("lineEdit5");
    TextLabel10 = label("TextLabel10");
    LineEdit7 = line("LineEdit7");
    TextLabel8 = label("TextLabel8");
    LineEdit3 = line("LineEdit3");
    textLabel2 = label("textLabel2");
    lineEdit6 = line("lineEdit6");
    TextLabel6 = label("TextLabel6");
    TextEdit1 = text("TextEdit1");
    TextLabel7 = label("TextLabel7");
    TextEdit2 = text("TextEdit2");
    TextLabel9 = label("TextLabel9");
    TextEdit3 = text("TextEdit3");
    ListView4 = new QTreeWidget(this);
    ListView4->setObjectName(QStringLiteral("ListView4"));
    ListView4->setRootIsDecorated(false);
    ListView4->setAllColumnsShowFocus(true);
    PushButton1 = button("PushButton1");
    PushButton3 = button("PushButton3");
    PushButton4 = button("PushButton4");
    PushButton2 = button("PushButton2");
    PushButton12 = button("PushButton12");

    layout = new QGridLayout(this);
    QLabel* labels[] = {TextLabel1_2, TextLabel2_2, textLabel1, TextLabel10, TextLabel8, textLabel2};
    QLineEdit* lines[] = {LineEdit1, LineEdit2, lineEdit5, LineEdit7, LineEdit3, lineEdit6};
    for (int i = 0; i < 6; ++i) {
        // i / 2 gives the row and (i % 2) * 2 the label column: i = 0 is row 0, columns 0 and 1; i
        // = 1 is row 0, columns 2 and 3; i = 5 is row 2, columns 2 and 3.
        layout->addWidget(labels[i], i / 2, (i % 2) * 2);
        layout->addWidget(lines[i], i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(TextLabel6, 3, 0);
    layout->addWidget(TextEdit1, 3, 1);
    layout->addWidget(TextLabel7, 3, 2);
    layout->addWidget(TextEdit2, 3, 3);
    // The collection address sits under the postal address in columns 2 and 3; row 4, columns 0
    // and 1, stays empty.
    layout->addWidget(TextLabel9, 4, 2);
    layout->addWidget(TextEdit3, 4, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(PushButton1);
    side->addWidget(PushButton3);
    side->addWidget(PushButton4);
    side->addStretch();
    // The side buttons span rows 0 to 4 in column 4, and the stretch keeps them at the top.
    layout->addLayout(side, 0, 4, 5, 1);
    // The list spans all five columns under the fields.
    layout->addWidget(ListView4, 5, 0, 1, 5);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PushButton2);
    bottom->addStretch();
    bottom->addWidget(PushButton12);
    layout->addLayout(bottom, 6, 0, 1, 5);

    languageChange();
    // The dialog cannot shrink below 790 by 449.
    setMinimumSize(790, 449);

    connect(PushButton12, &QPushButton::clicked, this, &SupplierGui::saveSettings);
    connect(PushButton1, &QPushButton::clicked, this, &SupplierGui::newSupplier);
    connect(PushButton2, &QPushButton::clicked, this, &SupplierGui::clearSupplier);
    connect(PushButton3, &QPushButton::clicked, this, &SupplierGui::deleteSupplier);
    connect(PushButton4, &QPushButton::clicked, this, &SupplierGui::updateSupplier);
    // The column that itemClicked passes is dropped; every click reaches supplierSelected with
    // only the row.
    connect(ListView4, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { supplierSelected(item); });
}

void SupplierGui::languageChange()
{
    setWindowTitle(tr("Kelvarin - Supplier Management"));
    TextLabel1_2->setText(tr("Name"));
    TextLabel2_2->setText(tr("Contact"));
    textLabel1->setText(tr("Email"));
    TextLabel10->setText(tr("Phone"));
    TextLabel8->setText(tr("Fax"));
    textLabel2->setText(tr("Cell"));
    TextLabel6->setText(tr("Notes"));
    TextLabel7->setText(tr("Postal\nAddress"));
    TextLabel9->setText(tr("Collection\nAddress"));
    // Nine headers, in the same order as the fields that the subclass writes into each row.
    ListView4->setHeaderLabels({tr("Company Name"), tr("Contact"), tr("Email"), tr("Phone"), tr("Fax"), tr("Cell"),
                                tr("Notes"), tr("Postal Addr."), tr("Collection Addr.")});
    PushButton1->setText(tr("New"));
    PushButton3->setText(tr("Delete"));
    PushButton4->setText(tr("Update"));
    PushButton2->setText(tr("Clear"));
    PushButton12->setText(tr("Close"));
}
