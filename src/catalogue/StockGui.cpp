/*
 * Builds the receive-stock form: a horizontal splitter holds the line-entry fields in a grid on
 * the left and the received-lines tree on the right, with Process and Cancel below it. The
 * constructor creates and names each widget, lays it out, sets the texts through languageChange,
 * fixes a tab order and wires the buttons, the item box and the quantity field to virtual slots,
 * which do nothing here and are overridden by a subclass. Two local helpers draw the add and
 * take-back icons and give the three price editors their bold white-on-blue look.
 */
#include "catalogue/StockGui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A round green "+" (add) or red "-" (take back) button picture.
QIcon signIcon(bool plus)
{
    // The pixmap starts transparent so only the circle shows; the circle of 18 at 1,1 leaves a
    // one-pixel border inside the 20 by 20 picture for the antialiased edge.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(plus ? QColor(20, 150, 40) : QColor(200, 30, 30));
    p.drawEllipse(1, 1, 18, 18);
    p.setBrush(Qt::white);
    // The bar 10 wide and 2 high at 5,9 is the minus sign; the plus adds the same bar upright at
    // 9,5, so both bars cross at the centre, 10,10.
    p.drawRect(5, 9, 10, 2);
    if (plus)
        p.drawRect(9, 5, 2, 10);
    return QIcon(pixmap);
}

// The price editors: bold white text on blue.
void priceLook(QLineEdit* edit)
{
    // Starts from the editor's own palette so only Base and Text change and every other role keeps
    // its style colour.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(0, 24, 202));
    palette.setColor(QPalette::Text, Qt::white);
    edit->setPalette(palette);
    QFont font = edit->font();
    font.setBold(true);
    edit->setFont(font);
}

} // namespace

StockGui::StockGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // A null name falls back to the class name, so the dialog always has an object name.
    setObjectName(QLatin1String(name ? name : "StockGui"));
    setModal(modal);

    // Sets the object name and returns the same widget typed as QWidget*, which is why each call
    // below is cast back to the type it created; every name given matches its member's name.
    auto named = [](QWidget* w, const char* objectName) {
        w->setObjectName(QLatin1String(objectName));
        return w;
    };
    splitter1 = static_cast<QSplitter*>(named(new QSplitter(Qt::Horizontal, this), "splitter1"));
    frame3 = static_cast<QFrame*>(named(new QFrame(splitter1), "frame3"));
    // Each label made here is a child of frame3 and is right-aligned so it sits against its field
    // in grid column 0.
    auto label = [&](const char* objectName) {
        auto* l = static_cast<QLabel*>(named(new QLabel(frame3), objectName));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    textLabel3 = label("textLabel3");
    ItemComboBox = static_cast<QComboBox*>(named(new QComboBox(frame3), "ItemComboBox"));
    ItemComboBox->setEditable(true);
    // NoInsert keeps typed text from becoming a new list entry, duplicates are refused and the
    // completer is removed, so typing never completes from the list and an item is chosen only
    // through textActivated.
    ItemComboBox->setInsertPolicy(QComboBox::NoInsert);
    ItemComboBox->setDuplicatesEnabled(false);
    ItemComboBox->setCompleter(nullptr);
    // With the buddy, the "&Item" mnemonic set in languageChange moves the focus into the item
    // box; the other buddies work the same way.
    textLabel3->setBuddy(ItemComboBox);
    textLabel1 = label("textLabel1");
    SupplierComboBox = static_cast<QComboBox*>(named(new QComboBox(frame3), "SupplierComboBox"));
    SupplierComboBox->setEditable(true);
    SupplierComboBox->setInsertPolicy(QComboBox::NoInsert);
    textLabel1->setBuddy(SupplierComboBox);
    textLabel1_4 = label("textLabel1_4");
    codeLabel = static_cast<QLabel*>(named(new QLabel(frame3), "codeLabel"));
    codeLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    codeLabel->setMargin(2);
    textLabel2 = label("textLabel2");
    QuantityEdit = static_cast<QLineEdit*>(named(new QLineEdit(frame3), "QuantityEdit"));
    textLabel2->setBuddy(QuantityEdit);
    unitsLabel = static_cast<QLabel*>(named(new QLabel(frame3), "unitsLabel"));
    adjustCheckBox = static_cast<QCheckBox*>(named(new QCheckBox(frame3), "adjustCheckBox"));
    // A 7-point font lets the two-line check-box text fit in column 3 beside the quantity and its
    // unit.
    QFont small = adjustCheckBox->font();
    small.setPointSize(7);
    adjustCheckBox->setFont(small);
    checkBox2 = static_cast<QCheckBox*>(named(new QCheckBox(frame3), "checkBox2"));
    textLabel1_3 = label("textLabel1_3");
    costEdit = static_cast<QLineEdit*>(named(new QLineEdit(frame3), "costEdit"));
    costEdit->setAlignment(Qt::AlignRight);
    // Cost, markup and price share the blue look; cost and price are also right-aligned as money.
    priceLook(costEdit);
    textLabel2_2 = label("textLabel2_2");
    markUpEdit = static_cast<QLineEdit*>(named(new QLineEdit(frame3), "markUpEdit"));
    priceLook(markUpEdit);
    textLabel3_2 = label("textLabel3_2");
    priceEdit = static_cast<QLineEdit*>(named(new QLineEdit(frame3), "priceEdit"));
    priceEdit->setAlignment(Qt::AlignRight);
    priceLook(priceEdit);
    textLabel4 = label("textLabel4");
    textEdit1 = static_cast<QTextEdit*>(named(new QTextEdit(frame3), "textEdit1"));
    textEdit1->setAcceptRichText(false);
    textLabel4->setBuddy(textEdit1);
    toolButton1 = static_cast<QToolButton*>(named(new QToolButton(frame3), "toolButton1"));
    // The fixed 25 by 25 size holds the 20 by 20 sign icon with a small margin.
    toolButton1->setFixedSize(25, 25);
    toolButton1->setIcon(signIcon(true));
    toolButton2 = static_cast<QToolButton*>(named(new QToolButton(frame3), "toolButton2"));
    toolButton2->setFixedSize(25, 25);
    toolButton2->setIcon(signIcon(false));

    // Grid rows: 0 item, 1 supplier, 2 code, 3 quantity with unit and adjustment box, 4 price
    // check box, 5 cost and markup, 6 price, 7 notes, 8 the add and take-back buttons; wide fields
    // span columns 1 to 3.
    auto* fields = new QGridLayout(frame3);
    fields->addWidget(textLabel3, 0, 0);
    fields->addWidget(ItemComboBox, 0, 1, 1, 3);
    fields->addWidget(textLabel1, 1, 0);
    fields->addWidget(SupplierComboBox, 1, 1, 1, 3);
    fields->addWidget(textLabel1_4, 2, 0);
    fields->addWidget(codeLabel, 2, 1, 1, 3);
    fields->addWidget(textLabel2, 3, 0);
    fields->addWidget(QuantityEdit, 3, 1);
    fields->addWidget(unitsLabel, 3, 2);
    fields->addWidget(adjustCheckBox, 3, 3);
    fields->addWidget(checkBox2, 4, 1, 1, 3);
    fields->addWidget(textLabel1_3, 5, 0);
    fields->addWidget(costEdit, 5, 1);
    fields->addWidget(textLabel2_2, 5, 2);
    fields->addWidget(markUpEdit, 5, 3);
    fields->addWidget(textLabel3_2, 6, 0);
    fields->addWidget(priceEdit, 6, 1);
    fields->addWidget(textLabel4, 7, 0);
    fields->addWidget(textEdit1, 7, 1, 1, 3);
    auto* lineButtons = new QHBoxLayout;
    // The stretch pushes both sign buttons to the right edge of row 8.
    lineButtons->addStretch();
    lineButtons->addWidget(toolButton1);
    lineButtons->addWidget(toolButton2);
    fields->addLayout(lineButtons, 8, 0, 1, 4);

    // Added to the splitter after frame3, so the list is the right-hand pane.
    listView1 = static_cast<QTreeWidget*>(named(new QTreeWidget(splitter1), "listView1"));
    listView1->setRootIsDecorated(false);
    listView1->setAllColumnsShowFocus(true);

    auto bold = [](QPushButton* b) {
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        // Neither button may become the default, so Return in the quantity field only reaches
        // addItem and never also presses Process.
        b->setAutoDefault(false);
        b->setDefault(false);
    };
    pushButton1 = static_cast<QPushButton*>(named(new QPushButton(this), "pushButton1"));
    bold(pushButton1);
    pushButton2 = static_cast<QPushButton*>(named(new QPushButton(this), "pushButton2"));
    bold(pushButton2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(splitter1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pushButton1);
    buttons->addWidget(pushButton2);
    main->addLayout(buttons);

    // Texts are set before the resize so that minimumSizeHint measures the real labels.
    languageChange();
    // Opens at 710 by 316 unless the layout needs more; expandedTo keeps the larger value of each
    // dimension.
    resize(QSize(710, 316).expandedTo(minimumSizeHint()));

    // Supplier comes before item here, unlike the grid; only these seven widgets are placed in the
    // chain explicitly.
    setTabOrder(SupplierComboBox, ItemComboBox);
    setTabOrder(ItemComboBox, QuantityEdit);
    setTabOrder(QuantityEdit, textEdit1);
    setTabOrder(textEdit1, pushButton1);
    setTabOrder(pushButton1, pushButton2);
    setTabOrder(pushButton2, listView1);

    // Process and Cancel go to ok and cancel, which do nothing in this class.
    connect(pushButton1, &QPushButton::clicked, this, &StockGui::ok);
    connect(pushButton2, &QPushButton::clicked, this, &StockGui::cancel);
    // The add button and Return in the quantity field both lead to addItem.
    connect(toolButton1, &QToolButton::clicked, this, &StockGui::addItem);
    connect(toolButton2, &QToolButton::clicked, this, &StockGui::removeItem);
    // textActivated fires on picking an entry or on Return in the editable box and passes the
    // text, not an index.
    connect(ItemComboBox, &QComboBox::textActivated, this, &StockGui::itemSelected);
    connect(QuantityEdit, &QLineEdit::returnPressed, this, &StockGui::addItem);
}

void StockGui::languageChange()
{
    // Only texts are set here, so the method can run again on a language change; each "&" marks
    // the mnemonic that a label's buddy receives.
    setWindowTitle(tr("Kelvarin - Recieve Stock"));
    textLabel3->setText(tr("&Item"));
    textLabel1->setText(tr("&Supplier"));
    textLabel1_4->setText(tr("Code"));
    textLabel2->setText(tr("&Quantity"));
    adjustCheckBox->setText(tr("Stock evel\nAdjustment"));
    checkBox2->setText(tr("Adjust prices if required"));
    textLabel1_3->setText(tr("Cost"));
    textLabel2_2->setText(tr("Markup"));
    textLabel3_2->setText(tr("Price"));
    textLabel4->setText(tr("&Notes"));
    textEdit1->setToolTip(tr("These notes only get added when <b>Process</b> is pressed"));
    // Nine headers; their order gives the column index of each value in a received line.
    listView1->setHeaderLabels({tr("Qty."), tr("UOM"), tr("Item"), tr("Supplier"), tr("Adjustment"), tr("Price"),
                                tr("Markup"), tr("Cost"), tr("Code")});
    pushButton1->setText(tr("Process"));
    pushButton2->setText(tr("Cancel"));
}
