// The catalogue editor's form: its widgets, texts, colours and first state.
#include "catalogue/VendTable.h"

#include "catalogue/BackOfficeGui.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The small button pictures: an arrow up or down, and a wand with a star at its tip.
QPixmap arrowPixmap(bool up)
{
    // A 22 by 22 transparent picture holding only the arrow; the polygon points up with its tip at
    // 11,2.
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(QColor(60, 110, 200));
    QPolygonF arrow{{11, 2}, {20, 11}, {14, 11}, {14, 20}, {8, 20}, {8, 11}, {2, 11}};
    if (!up) {
        // Each y becomes 22 - y, so the tip moves from 11,2 to 11,20 and the base from 20 to 2,
        // turning the arrow downward.
        for (QPointF& point : arrow)
            point.setY(22 - point.y());
    }
    p.drawPolygon(arrow);
    return pixmap;
}

// Draws a black round-capped stroke from 3,19 to 14,8, then a gold ten-point star whose points lie
// around 17,6, near the top end of the stroke.
QPixmap wand()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 19), QPointF(14, 8));
    p.setPen(QPen(QColor(200, 160, 0), 1));
    p.setBrush(QColor(255, 215, 0));
    QPainterPath star;
    star.moveTo(17, 1);
    star.lineTo(18.5, 4.5);
    star.lineTo(22, 5);
    star.lineTo(19, 7.5);
    star.lineTo(20, 11);
    star.lineTo(17, 9);
    star.lineTo(14, 11);
    star.lineTo(15, 7.5);
    star.lineTo(12, 5);
    star.lineTo(15.5, 4.5);
    star.closeSubpath();
    p.drawPath(star);
    return pixmap;
}

QPalette fieldPalette(const QColor& field)
{
    // Built from a fresh palette, not the widget's own: white text on the given field colour, with
    // Button and Base both set to it and Window white.
    QPalette palette;
    palette.setColor(QPalette::Button, field);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

// Creates a W owned by parent, so Qt deletes it with the dialog, and gives it an object name.
template <typename W>
W* make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// blackText only changes ButtonText; a later setPalette replaces this, which is why init sets the
// black text again.
void makeBold(QWidget* w, bool blackText)
{
    QFont font = w->font();
    font.setBold(true);
    w->setFont(font);
    if (blackText) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::ButtonText, Qt::black);
        w->setPalette(palette);
    }
}

} // namespace

VendTable::VendTable(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "VendTable"));
    setModal(modal);
    // The pixmaps are made before buildForm because the wand and arrow buttons take their icons
    // from them.
    wandPixmap = wand();
    upPixmap = arrowPixmap(true);
    downPixmap = arrowPixmap(false);

    // The order matters: buildForm creates VendTableLayout, which buildList adds the list to;
    // languageChange needs every widget; init runs last because it edits the list header and calls
    // clear.
    buildForm();
    buildList();
    languageChange();
    // Opens at 803 by 467 unless the layout needs more.
    resize(minimumSizeHint().expandedTo(QSize(803, 467)));
    connectSignals();

    const QList<QWidget*> order = {CodeEdit,       DescriptionEdit,  UomEdit,         DepartmentComboBox,
                                   TouchEdit,      StockLevelEdit,   ReOrderEdit,     ToQuantityEdit,
                                   OnOrderEdit,    SupplierComboBox, CostEdit,        MarkupEdit,
                                   SellEdit,       Tier1MarkupEdit,  Tier1SellEdit,   Tier2MarkupEdit,
                                   Tier2SellEdit,  NewButton,        UpdateButton,    Tax1CheckBox,
                                   Tax2CheckBox,   DeleteButton,     ListView,        ClearButton,
                                   CloseButton,    SearchButton,     checkBox3,       comboBox3,
                                   DTREdit,        ReturnableCheckBox, pushButton6,   pushButton7};
    // Links each pair of neighbours, so the 32 widgets listed get 31 calls and tab follows the
    // list from CodeEdit to pushButton7.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    init();
}

VendTable::~VendTable()
{
    // The list's rows draw their pictures through m_pictures: the list goes first.
    delete ListView;
    // Null so that any later use sees no list.
    ListView = nullptr;
}

void VendTable::buildForm()
{
    using namespace CatalogueStore;
    VendTableLayout = new QGridLayout(this);
    VendTableLayout->setObjectName(QStringLiteral("VendTableLayout"));
    VendTableLayout->setContentsMargins(11, 11, 11, 11);
    VendTableLayout->setSpacing(6);

    // A label and its field side by side, as one cell of the grid.
    auto pair = [this](QLabel*& label, const char* labelName, QWidget* field) {
        label = make<QLabel>(this, labelName);
        auto* box = new QHBoxLayout;
        box->setSpacing(6);
        box->addWidget(label);
        box->addWidget(field);
        return box;
    };
    auto line = [this](const char* name, int maxLength) {
        auto* edit = make<QLineEdit>(this, name);
        // A length of 0 leaves the editor's default limit; the numeric fields below pass 0.
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        return edit;
    };

    // Row 0: code and description; the picture spans rows 0 and 1 in column 4.
    CodeEdit = line("CodeEdit", kCodeLength);
    // The k-prefixed lengths come from CatalogueStore through the using directive above, so the
    // code and description editors cannot take more than the store holds.
    DescriptionEdit = line("DescriptionEdit", kDescriptionLength);
    VendTableLayout->addLayout(pair(textLabel1, "textLabel1", CodeEdit), 0, 0);
    VendTableLayout->addLayout(pair(textLabel2, "textLabel2", DescriptionEdit), 0, 1, 1, 3);
    toolButton2 = make<QToolButton>(this, "toolButton2");
    // 56 by 56 matches the icon size of the list rows, so the item picture shows at the same scale
    // in both places.
    toolButton2->setMinimumSize(56, 56);
    toolButton2->setIconSize(QSize(56, 56));
    toolButton2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    VendTableLayout->addWidget(toolButton2, 0, 4, 2, 1);

    // Row 1: unit, days to renew, department, touch label.
    UomEdit = line("UomEdit", kUnitLength);
    DTREdit = line("DTREdit", kDtrLength);
    DepartmentComboBox = make<QComboBox>(this, "DepartmentComboBox");
    // Not editable: a department can only be chosen from the list.
    DepartmentComboBox->setEditable(false);
    TouchEdit = line("TouchEdit", kLabelLength);
    VendTableLayout->addLayout(pair(textLabel3, "textLabel3", UomEdit), 1, 0);
    VendTableLayout->addLayout(pair(textLabel1_5, "textLabel1_5", DTREdit), 1, 1);
    VendTableLayout->addLayout(pair(textLabel4, "textLabel4", DepartmentComboBox), 1, 2);
    VendTableLayout->addLayout(pair(textLabel1_3, "textLabel1_3", TouchEdit), 1, 3);

    // Row 2: stock on hand with the recount wand, re-order level, order quantity, on order.
    StockLevelEdit = line("StockLevelEdit", 0);
    // The stock field keeps a fixed 70-pixel width and shows right-aligned white text on blue.
    StockLevelEdit->setFixedWidth(70);
    StockLevelEdit->setAlignment(Qt::AlignRight);
    StockLevelEdit->setPalette(fieldPalette(Qt::blue));
    toolButton1 = make<QToolButton>(this, "toolButton1");
    toolButton1->setIcon(QIcon(wandPixmap));
    auto* stock = pair(textLabel9, "textLabel9", StockLevelEdit);
    // The wand is added after the field, inside the same cell as the stock label and field.
    stock->addWidget(toolButton1);
    VendTableLayout->addLayout(stock, 2, 0);
    ReOrderEdit = line("ReOrderEdit", 0);
    ReOrderEdit->setFixedWidth(70);
    VendTableLayout->addLayout(pair(textLabel10, "textLabel10", ReOrderEdit), 2, 1);
    ToQuantityEdit = line("ToQuantityEdit", 0);
    // A maximum rather than a fixed width lets these two fields shrink when the window is narrow.
    ToQuantityEdit->setMaximumWidth(70);
    VendTableLayout->addLayout(pair(textLabel2_2, "textLabel2_2", ToQuantityEdit), 2, 2);
    OnOrderEdit = line("OnOrderEdit", 0);
    OnOrderEdit->setMaximumWidth(70);
    VendTableLayout->addLayout(pair(textLabel1_2, "textLabel1_2", OnOrderEdit), 2, 3);

    // Row 3: supplier and the department filter.
    SupplierComboBox = make<QComboBox>(this, "SupplierComboBox");
    // Supplier spans columns 0 and 1; the department filter spans columns 2 and 3.
    VendTableLayout->addLayout(pair(textLabel11, "textLabel11", SupplierComboBox), 3, 0, 1, 2);
    comboBox3 = make<QComboBox>(this, "comboBox3");
    VendTableLayout->addLayout(pair(textLabel1_4, "textLabel1_4", comboBox3), 3, 2, 1, 2);

    // Row 4: the price check, commission, returnable, cost, markup, price and the tax boxes.
    checkBox3 = make<QCheckBox>(this, "checkBox3");
    checkBox4 = make<QCheckBox>(this, "checkBox4");
    VendTableLayout->addWidget(checkBox3, 4, 0);
    VendTableLayout->addWidget(checkBox4, 4, 1);
    auto* prices = new QHBoxLayout;
    prices->setSpacing(6);
    ReturnableCheckBox = make<QCheckBox>(this, "ReturnableCheckBox");
    CostEdit = line("CostEdit", 0);
    MarkupEdit = line("MarkupEdit", 0);
    SellEdit = line("SellEdit", 0);
    Tax1CheckBox = make<QCheckBox>(this, "Tax1CheckBox");
    Tax2CheckBox = make<QCheckBox>(this, "Tax2CheckBox");
    textLabel5 = make<QLabel>(this, "textLabel5");
    textLabel6 = make<QLabel>(this, "textLabel6");
    textLabel8 = make<QLabel>(this, "textLabel8");
    // Left to right: returnable, cost, markup, sales price, then the two tax boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{ReturnableCheckBox, textLabel5, CostEdit, textLabel6, MarkupEdit,
                                                      textLabel8, SellEdit, Tax1CheckBox, Tax2CheckBox})
        prices->addWidget(w);
    // The price row spans columns 2 to 4, to the right of the two check boxes.
    VendTableLayout->addLayout(prices, 4, 2, 1, 3);

    // Row 5: the tier markups and prices.
    auto* tiers = new QHBoxLayout;
    tiers->setSpacing(6);
    Tier1MarkupEdit = line("Tier1MarkupEdit", 0);
    Tier1SellEdit = line("Tier1SellEdit", 0);
    Tier2MarkupEdit = line("Tier2MarkupEdit", 0);
    Tier2SellEdit = line("Tier2SellEdit", 0);
    tiers->addLayout(pair(textLabel1_6, "textLabel1_6", Tier1MarkupEdit));
    tiers->addLayout(pair(textLabel2_3, "textLabel2_3", Tier1SellEdit));
    tiers->addLayout(pair(textLabel1_6_2, "textLabel1_6_2", Tier2MarkupEdit));
    tiers->addLayout(pair(textLabel2_3_2, "textLabel2_3_2", Tier2SellEdit));
    // The tier row spans columns 0 to 4, under the fields.
    VendTableLayout->addLayout(tiers, 5, 0, 1, 5);

    // Column 5, rows 0 to 5: the command buttons.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    DeleteButton = make<QPushButton>(this, "DeleteButton");
    makeBold(DeleteButton, true);
    NewButton = make<QPushButton>(this, "NewButton");
    makeBold(NewButton, false);
    UpdateButton = make<QPushButton>(this, "UpdateButton");
    makeBold(UpdateButton, false);
    SearchButton = make<QPushButton>(this, "SearchButton");
    makeBold(SearchButton, true);
    // A click must leave the focus in the field the search looks at.
    SearchButton->setFocusPolicy(Qt::TabFocus);
    pushButton6 = make<QPushButton>(this, "pushButton6");
    pushButton6->setIcon(QIcon(upPixmap));
    pushButton7 = make<QPushButton>(this, "pushButton7");
    pushButton7->setIcon(QIcon(downPixmap));
    // Auto-default is off for every command button, so Return in a field such as SellEdit, which
    // calls forceSell, does not also press a button.
    for (QPushButton* b : {DeleteButton, NewButton, UpdateButton, SearchButton, pushButton6, pushButton7}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // The buttons span rows 0 to 5 in column 5, and the stretch keeps them at the top.
    VendTableLayout->addLayout(buttons, 0, 5, 6, 1);

    // Row 6 the line; row 7 the list (buildList); row 8 CLEAR and Close.
    frame3_2 = make<QFrame>(this, "frame3_2");
    frame3_2->setFrameShape(QFrame::HLine);
    frame3_2->setFrameShadow(QFrame::Sunken);
    // The line spans all six columns.
    VendTableLayout->addWidget(frame3_2, 6, 0, 1, 6);

    ClearButton = make<QPushButton>(this, "ClearButton");
    makeBold(ClearButton, true);
    CloseButton = make<QPushButton>(this, "CloseButton");
    makeBold(CloseButton, false);
    for (QPushButton* b : {ClearButton, CloseButton})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ClearButton);
    // The expanding spacer pushes Close to the right edge.
    bottom->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(CloseButton);
    VendTableLayout->addLayout(bottom, 8, 0, 1, 6);
}

void VendTable::buildList()
{
    ListView = make<QTreeWidget>(this, "ListView");
    // The column count is set before the headers are labelled in languageChange.
    ListView->setColumnCount(ColumnCount);
    ListView->setRootIsDecorated(false);
    ListView->setAllColumnsShowFocus(true);
    ListView->setUniformRowHeights(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row icons show at 56 by 56, the same size as the picture button.
    ListView->setIconSize(QSize(56, 56));
    // The rows come in rank order; a header click on a column that allows it sorts once.
    ListView->setSortingEnabled(false);
    QHeaderView* header = ListView->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The indicator starts on the rank column, ascending, to match the order in which rows arrive.
    header->setSortIndicator(RankColumn, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    // A minimum section size of 0 lets init hide a tax column by giving it width 0.
    header->setMinimumSectionSize(0);
    connect(header, &QHeaderView::sectionClicked, this, &VendTable::headerClicked);
    // The row delegate is installed on the list before any rows exist.
    ZqListItem::installDelegate(ListView);
    VendTableLayout->addWidget(ListView, 7, 0, 1, 6);
}

void VendTable::headerClicked(int column)
{
    // Only these five columns sort; a click on any other column leaves the rows alone.
    static const QList<int> clickable = {Tier1PriceColumn, Tier2PriceColumn, RankColumn, DtrColumn, CommisionColumn};
    QHeaderView* header = ListView->header();
    if (!clickable.contains(column)) {
        // The header may have moved its indicator on the click, so it is put back on the column
        // and order in effect.
        header->setSortIndicator(sortColumn, sortOrder);
        return;
    }
    // Clicking the column already sorted ascending makes it descending; anything else sorts
    // ascending. From rank ascending, Rank gives rank descending, Rank again gives ascending, and
    // DTR gives DTR ascending.
    sortOrder = (column == sortColumn && sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn = column;
    header->setSortIndicator(sortColumn, sortOrder);
    // The rows are sorted once; because sorting stays disabled, rows added later keep the place
    // where they are inserted.
    ListView->sortItems(sortColumn, sortOrder);
}

void VendTable::connectSignals()
{
    // Return in the code field, as a scanner sends after a code, runs barcodeScanned.
    connect(CodeEdit, &QLineEdit::returnPressed, this, &VendTable::barcodeScanned);
    connect(toolButton2, &QToolButton::clicked, this, &VendTable::imageSelection);
    connect(toolButton1, &QToolButton::clicked, this, &VendTable::stockLevelFix);
    connect(comboBox3, &QComboBox::textActivated, this, &VendTable::filterChange);
    // Any edit to cost or a markup, typed or set by code, recomputes the prices through
    // updateSell.
    for (QLineEdit* field : {CostEdit, MarkupEdit, Tier1MarkupEdit, Tier2MarkupEdit})
        connect(field, &QLineEdit::textChanged, this, &VendTable::updateSell);
    // Return in any price field goes to forceSell.
    for (QLineEdit* field : {SellEdit, Tier1SellEdit, Tier2SellEdit})
        connect(field, &QLineEdit::returnPressed, this, &VendTable::forceSell);
    // clicked fires only on user action, not on setChecked from code, so filling the form does not
    // trigger taxableChange.
    for (QCheckBox* box : {Tax1CheckBox, Tax2CheckBox})
        connect(box, &QCheckBox::clicked, this, &VendTable::taxableChange);
    connect(DeleteButton, &QPushButton::clicked, this, &VendTable::deleteEntry);
    connect(NewButton, &QPushButton::clicked, this, &VendTable::newEntry);
    connect(UpdateButton, &QPushButton::clicked, this, &VendTable::updateEntry);
    connect(SearchButton, &QPushButton::clicked, this, &VendTable::searchEntry);
    connect(pushButton6, &QPushButton::clicked, this, &VendTable::rankUp);
    connect(pushButton7, &QPushButton::clicked, this, &VendTable::rankDown);
    // value(0) gives null when nothing is selected; with single selection at most one row is
    // passed.
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
        itemSelected(selected.value(0));
    });
    connect(ClearButton, &QPushButton::clicked, this, &VendTable::clear);
    // Close goes to this class's close, which ends the dialog with done(0).
    connect(CloseButton, &QPushButton::clicked, this, &VendTable::close);
}

void VendTable::languageChange()
{
    setWindowTitle(tr("Kelvarin - Stock Management"));
    // QT_TR_NOOP only marks each text for translation; the tr call in the loop translates it at
    // run time.
    const std::pair<QLabel*, const char*> labels[] = {
        {textLabel1, QT_TR_NOOP("Code")},          {textLabel2, QT_TR_NOOP("Description")},
        {textLabel3, QT_TR_NOOP("UOM")},           {textLabel1_5, QT_TR_NOOP("DTR")},
        {textLabel4, QT_TR_NOOP("Department")},    {textLabel1_3, QT_TR_NOOP("Touch Label")},
        {textLabel9, QT_TR_NOOP("In Stock")},      {textLabel10, QT_TR_NOOP("Re Order @")},
        {textLabel2_2, QT_TR_NOOP("Order Qty.")},  {textLabel1_2, QT_TR_NOOP("On Order")},
        {textLabel11, QT_TR_NOOP("Supplier")},     {textLabel1_4, QT_TR_NOOP("Department Filter")},
        {textLabel5, QT_TR_NOOP("Cost")},          {textLabel6, QT_TR_NOOP("Markup")},
        {textLabel8, QT_TR_NOOP("Sales Price")},   {textLabel1_6, QT_TR_NOOP("Tier1 Markup")},
        {textLabel2_3, QT_TR_NOOP("Tier1 Price")}, {textLabel1_6_2, QT_TR_NOOP("Tier2 Markup")},
        {textLabel2_3_2, QT_TR_NOOP("Tier2 Price")},
    };
    for (const auto& [label, text] : labels)
        label->setText(tr(text));
    toolButton1->setToolTip(tr("Automatically adjust stock level based on stock received and sold"));
    ToQuantityEdit->setToolTip(tr("Set this to 0 to disable stock control"));
    checkBox3->setText(tr("Price Assit"));
    checkBox4->setText(tr("Commision"));
    ReturnableCheckBox->setText(tr("Returnable"));
    Tax1CheckBox->setText(tr("VAT"));
    Tax2CheckBox->setText(tr("PST"));
    DeleteButton->setText(tr("Delete"));
    NewButton->setText(tr("F8 New"));
    // The shortcut comes from a translated string, so a translation can change the key along with
    // the button text.
    NewButton->setShortcut(QKeySequence(tr("F8")));
    UpdateButton->setText(tr("F5 Update"));
    UpdateButton->setShortcut(QKeySequence(tr("F5")));
    SearchButton->setText(tr("Search"));
    ClearButton->setText(tr("CLEAR"));
    CloseButton->setText(tr("Close"));
    // Seventeen headers; their order must agree with the column constants such as RankColumn,
    // Tax1Column and Tax2Column.
    ListView->setHeaderLabels({tr("Code"), tr("Department"), tr("Description"), tr("UOM"), tr("Cost Price"),
                               tr("Sales Price"), tr("Tier1 Price"), tr("Tier2 Price"), tr("In Stock"),
                               tr("Touch Label"), tr("Icon"), tr("Rank"), tr("VAT"), tr("PST"), tr("Returnable"),
                               tr("DTR"), tr("Commision")});
}

void VendTable::init()
{
    // Without utils the buttons keep their default palettes.
    if (utils) {
        ClearButton->setPalette(utils->redPalette);
        DeleteButton->setPalette(utils->redPalette);
        NewButton->setPalette(utils->greenPalette);
        UpdateButton->setPalette(utils->yellowPalette);
        SearchButton->setPalette(utils->bluePalette);
        // The black text of the bold buttons stays black on their palettes.
        for (QPushButton* b : {ClearButton, DeleteButton, SearchButton}) {
            QPalette palette = b->palette();
            palette.setColor(QPalette::ButtonText, Qt::black);
            b->setPalette(palette);
        }
    }

    // The image dialog is made once and kept, so each picture choice reuses it.
    imageDialog = FileDialogs::make(this, QString(), QString(),
                                    {QStringLiteral("Common images (*.jpg *.png *.bmp *.xpm)"),
                                     QStringLiteral("Portable images (*.pbm *.pgm *.png *.ppm)"),
                                     QStringLiteral("All files (*)")});
    imageDialog->setObjectName(tr("Choose Image"));
    imageDialog->setModal(true);
    // ExistingFile lets the user pick exactly one file that exists.
    imageDialog->setFileMode(QFileDialog::ExistingFile);

    // An empty tax name disables its box and blanks its header, replacing the "VAT" and "PST" set
    // in languageChange.
    const QString tax1Name = utils ? utils->tax1Name : QString();
    const QString tax2Name = utils ? utils->tax2Name : QString();
    Tax1CheckBox->setText(tax1Name);
    Tax2CheckBox->setText(tax2Name);
    Tax1CheckBox->setEnabled(!tax1Name.isEmpty());
    Tax2CheckBox->setEnabled(!tax2Name.isEmpty());
    QTreeWidgetItem* header = ListView->headerItem();
    header->setText(Tax1Column, tax1Name);
    header->setText(Tax2Column, tax2Name);
    // With an empty name the column is given width 0 and so hidden; with no utils both tax columns
    // are hidden.
    if (tax1Name.isEmpty())
        ListView->header()->resizeSection(Tax1Column, 0);
    if (tax2Name.isEmpty())
        ListView->header()->resizeSection(Tax2Column, 0);

    // The sort state returns to rank ascending, matching the indicator set in buildList.
    sortColumn = RankColumn;
    sortOrder = Qt::AscendingOrder;
    ListView->header()->setSortIndicator(sortColumn, sortOrder);

    // A fresh palette gives the sales price its own colours instead of the field look of the other
    // editors.
    QPalette sell;
    sell.setColor(QPalette::Button, Qt::white);
    sell.setColor(QPalette::Window, Qt::blue);
    sell.setColor(QPalette::WindowText, Qt::white);
    SellEdit->setPalette(sell);

    // Blue and red field palettes are kept for later use on the form.
    okPalette = fieldPalette(Qt::blue);
    conflictPalette = fieldPalette(Qt::red);

    // clear runs last, once the palettes and the image dialog exist.
    clear();
}

void VendTable::close()
{
    // Ends the dialog with result 0.
    done(0);
}

// Does nothing; a department change has no effect here.
void VendTable::departmentChanged(const QString&) {}

void VendTable::showImage()
{
    // Puts the current itemImage on the picture button through the shared back-office helper.
    BackOfficeGui::showPicture(toolButton2, itemImage);
}

QTreeWidgetItem* VendTable::currentRow() const
{
    // Null when the list has no current row, so callers must check it.
    return ListView->currentItem();
}

void VendTable::showFailure(const CatalogueStore::Failure& failure) const
{
    // When showDBError does not show the failure, a plain warning shows the transaction error;
    // const_cast is there because the warning takes a non-const parent.
    if (!utils->showDBError(failure.query))
        Prompt::warning(const_cast<VendTable*>(this), tr("Database error"), failure.transactionError);
}
