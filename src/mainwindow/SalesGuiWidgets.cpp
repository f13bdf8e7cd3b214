// The form's pictures, widgets and pages, their texts, the focus order and the mnemonic buddies.
#include "mainwindow/SalesGui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>
#include <tuple>
#include <utility>

namespace {

// ---------------------------------------------------------------- pictures

QPixmap blank(int width, int height, const QColor& fill = Qt::transparent)
{
    // A QPixmap built from a size alone has undefined contents, so it is filled before anyone
    // paints on it. By default the fill is transparent, so unpainted areas stay see-through.
    QPixmap pixmap(width, height);
    pixmap.fill(fill);
    return pixmap;
}

// The window icon: a till with its display and drawer.
QPixmap windowIconPicture()
{
    // The picture is 74 by 86. The display spans x 6 to 68 and y 4 to 30, the keypad y 34 to 64,
    // and the drawer y 66 to 84, so every part fits inside the canvas with a small gap between
    // parts.
    QPixmap pixmap = blank(74, 86);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 60), 2));
    p.setBrush(QColor(60, 90, 160));
    p.drawRoundedRect(QRectF(6, 4, 62, 26), 4, 4); // display
    p.setBrush(QColor(5, 188, 60));
    p.drawRect(QRectF(12, 10, 50, 14));
    p.setBrush(QColor(200, 200, 210));
    p.drawRoundedRect(QRectF(3, 34, 68, 30), 3, 3); // keys
    p.setBrush(QColor(80, 80, 90));
    // There are 3 rows of 6 keys, 18 in all. The last key column starts at 8 + 5 * 10.5 = 60.5 and
    // ends at 67.5. The last row starts at 38 + 2 * 8.5 = 55 and ends at 61. Both stay inside the
    // keypad body, which spans x 3 to 71 and y 34 to 64.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 6; ++col)
            p.drawRect(QRectF(8 + col * 10.5, 38 + row * 8.5, 7, 6));
    }
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(QRectF(1, 66, 72, 18)); // drawer
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(30, 72, 14, 4));
    return pixmap;
}

// The logo: the product name on white.
QPixmap logoPicture()
{
    // The canvas is 353 by 100 on white. The disc occupies x 10 to 90, and the name's text box
    // starts at x 100 and is 253 wide, so it ends exactly at the right edge.
    QPixmap pixmap = blank(353, 100, Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With no pen, the white shapes below cut cleanly into the blue disc without outlines.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 90, 160));
    p.drawEllipse(QRectF(10, 10, 80, 80));
    p.setBrush(Qt::white);
    // The path starts at x 48, the bar's right edge, so the two diagonal arms join the bar and
    // read as one letter.
    p.drawRect(QRectF(38, 24, 10, 52)); // a "K" cut out of the disc
    QPainterPath k;
    k.moveTo(48, 50);
    k.lineTo(70, 24);
    k.lineTo(80, 24);
    k.lineTo(56, 50);
    k.lineTo(80, 76);
    k.lineTo(70, 76);
    k.closeSubpath();
    p.drawPath(k);
    QFont font;
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(60, 90, 160));
    // The text box is the full 100-pixel height, so AlignVCenter centres the name on the disc's
    // centre line at y 50.
    p.drawText(QRect(100, 0, 253, 100), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelvarin"));
    return pixmap;
}

// A 16 by 17 arrow pointing right; the remove picture is its mirror image.
QPixmap arrowPicture()
{
    // The odd height of 17 lets the tip at y 8.5 sit exactly halfway between the top and bottom
    // edges, with the shaft at y 6 to 11 symmetric about it.
    QPixmap pixmap = blank(16, 17);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The tip at x 15 leaves a one-pixel margin on the right, matching the shaft's start at x 1 on
    // the left, so the mirrored copy lines up the same way.
    const QPolygonF arrow{{1, 6}, {8, 6}, {8, 1}, {15, 8.5}, {8, 16}, {8, 11}, {1, 11}};
    p.setPen(QPen(QColor(0, 70, 0), 1));
    p.setBrush(QColor(40, 160, 40));
    p.drawPolygon(arrow);
    return pixmap;
}

// A note pad with a pen lying across it.
QPixmap pendingPicture()
{
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(255, 250, 190));
    // The half-pixel coordinates put the one-pixel outlines on pixel centres. The binding spans y
    // 1.5 to 5.5 and overlaps the pad's top edge at 3.5.
    p.drawRect(QRectF(4.5, 3.5, 20, 26)); // the pad
    p.setBrush(QColor(200, 60, 60));
    p.drawRect(QRectF(4.5, 1.5, 20, 4)); // its binding
    p.setPen(QPen(QColor(120, 140, 200), 1));
    // The rule lines fall at y 10, 14, 18, 22 and 26, five lines inside the pad, which ends at y
    // 29.5.
    for (int y = 10; y <= 26; y += 4)
        p.drawLine(QPointF(7, y), QPointF(22, y));
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(40, 70, 170));
    // The pen is drawn last, so it lies over the pad and its lines. Its tip at (14, 25) points
    // down-left across the page.
    QPolygonF pen{{29, 8}, {31, 10}, {17, 24}, {14, 25}, {15, 22}};
    p.drawPolygon(pen);
    return pixmap;
}

// A keypad: three by four keys.
QPixmap padPicture()
{
    // No antialiasing is set here, so the half-pixel rectangles keep hard edges.
    QPixmap pixmap = blank(36, 36);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRectF(3.5, 0.5, 29, 35), 3, 3);
    p.setBrush(QColor(245, 245, 245));
    // The 3 by 4 keys start at x 6.5, 15 and 23.5 and at y 3.5, 11.5, 19.5 and 27.5. The last key
    // ends at (29.5, 33.5), inside the body, which ends at (32.5, 35.5).
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(6.5 + col * 8.5, 3.5 + row * 8, 6, 6));
    }
    return pixmap;
}

// ---------------------------------------------------------------- widget helpers

template <class W> W* make(QWidget* parent, const char* name)
{
    // The parent takes ownership of the widget. The name goes through QLatin1String, so names
    // passed here must be Latin-1.
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

template <class L> L* makeLayout(const char* name, int margin, int spacing)
{
    // A layout built without an owner belongs to no widget until it is added to another layout
    // with addLayout, which takes it over. Each one in buildWidgets is added right after being
    // filled.
    auto* layout = new L;
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

template <class L> L* makeLayout(QWidget* owner, const char* name, int margin, int spacing)
{
    // Constructing a layout with a widget installs it as that widget's layout, so children added
    // to it are placed inside owner.
    auto* layout = new L(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// A caption label: right-aligned and vertically centred.
QLabel* caption(QWidget* parent, const char* name)
{
    // Captions sit to the left of their fields, so right alignment keeps each text against its
    // field whatever the column width.
    auto* label = make<QLabel>(parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Text and background colours; a label paints its background only when asked to.
void colour(QWidget* w, const QColor& text, const QColor& background = QColor())
{
    // An invalid QColor, the default, means "leave that colour as it is". For example,
    // colour(pushButton22, Qt::black) sets only ButtonText. colour(TotalLCD, green, black) sets
    // WindowText and Window and turns on autoFill, because a label would otherwise not paint its
    // Window colour.
    QPalette palette = w->palette();
    const bool isLabel = qobject_cast<QLabel*>(w) != nullptr;
    // Each widget kind draws its text from a different role: labels use WindowText, buttons use
    // ButtonText, and line edits and item views use Text. Setting the wrong role would have no
    // visible effect.
    const QPalette::ColorRole textRole = isLabel                             ? QPalette::WindowText
                                         : qobject_cast<QAbstractButton*>(w) ? QPalette::ButtonText
                                                                             : QPalette::Text;
    if (text.isValid())
        palette.setColor(textRole, text);
    if (background.isValid()) {
        // Non-labels take the background as Base, which is the fill of line edits and item views,
        // such as CurBalEdit and the document lists.
        palette.setColor(isLabel ? QPalette::Window : QPalette::Base, background);
        if (isLabel)
            w->setAutoFillBackground(true);
    }
    w->setPalette(palette);
}

void pointSize(QWidget* w, int size, const char* family = nullptr)
{
    QFont font = w->font();
    // A null family keeps the widget's current family and changes only the size.
    if (family)
        font.setFamily(QLatin1String(family));
    font.setPointSize(size);
    w->setFont(font);
}

void bold(QWidget* w)
{
    QFont font = w->font();
    font.setBold(true);
    w->setFont(font);
}

// The command buttons of the pages: bold, at most 100 high, and optionally at least `minHeight`.
void commandButton(QPushButton* button, int minHeight = 0)
{
    bold(button);
    button->setMaximumHeight(100);
    // A zero or negative minHeight leaves the default minimum height in place.
    if (minHeight > 0)
        button->setMinimumHeight(minHeight);
}

QTreeWidget* list(QWidget* parent, const char* name, int columns)
{
    // The tree is used as a flat table. Without root decoration no expansion indent is drawn, and
    // allColumnsShowFocus draws the focus across the whole row.
    auto* view = make<QTreeWidget>(parent, name);
    view->setColumnCount(columns);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    return view;
}

QSpacerItem* vSpacer(int height = 20)
{
    // The spacer is expanding only vertically, so in a vertical layout it takes up the spare
    // height and pushes its neighbours apart.
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QSpacerItem* hSpacer(int width = 20)
{
    return new QSpacerItem(width, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void setTab(QTabWidget* tabs, QWidget* page, const QString& label)
{
    // The page is located by indexOf, so it must already be inserted into tabs. widgetTexts relies
    // on buildWidgets having added every page.
    tabs->setTabText(tabs->indexOf(page), label);
}

void setHeader(QTreeWidget* view, const QStringList& titles)
{
    // There is one title per column in order. Every call in widgetTexts passes exactly as many
    // titles as list() gave the view columns, for example 4 for VendListView.
    for (int column = 0; column < titles.size(); ++column)
        view->headerItem()->setText(column, titles.at(column));
}

} // namespace

void SalesGui::buildWidgets()
{
    // The pictures are made first because widgets below use them: the logo label, the Add and
    // Remove arrows, the pending label and the six keypad buttons.
    windowIconPixmap = windowIconPicture();
    logoPixmap = logoPicture();
    addPixmap = arrowPicture();
    // The image is mirrored left to right only, not top to bottom, so the right-pointing arrow
    // becomes a left-pointing one of the same 16 by 17 size.
    removePixmap = QPixmap::fromImage(addPixmap.toImage().mirrored(true, false));
    pendingPixmap = pendingPicture();
    padPixmap = padPicture();

    (void)statusBar();
    setWindowIcon(QIcon(windowIconPixmap));

    qt_central_widget = make<QWidget>(this, "qt_central_widget");
    setCentralWidget(qt_central_widget);
    // The central grid has three columns: logo and client box, transfer button, and total display.
    // Row 1 holds the invoiced-item line, and row 2 holds the page tabs, both spanning all three
    // columns.
    SalesGuiLayout = makeLayout<QGridLayout>(qt_central_widget, "SalesGuiLayout", 2, 2);

    // ---- top of the window
    layout14 = makeLayout<QVBoxLayout>("layout14", 0, 6);

    logoLabel = make<QLabel>(qt_central_widget, "logoLabel");
    colour(logoLabel, QColor(), Qt::white);
    logoLabel->setPixmap(logoPixmap);
    logoLabel->setAlignment(Qt::AlignCenter);
    layout14->addWidget(logoLabel);

    GroupBox1 = make<QGroupBox>(qt_central_widget, "GroupBox1");
    // Disabling the group box also disables every control inside it: PriceComboBox, AccEdit,
    // NameComboBox and WaiterEdit.
    GroupBox1->setEnabled(false);
    // Each row is laid out as caption, control, expanding spacer, and in row 0 the read-only
    // AccEdit in column 3.
    GroupBox1Layout = makeLayout<QGridLayout>(GroupBox1, "GroupBox1Layout", 11, 6);
    textLabel4 = caption(GroupBox1, "textLabel4");
    GroupBox1Layout->addWidget(textLabel4, 0, 0);
    PriceComboBox = make<QComboBox>(GroupBox1, "PriceComboBox");
    GroupBox1Layout->addWidget(PriceComboBox, 0, 1);
    GroupBox1Layout->addItem(hSpacer(), 0, 2);
    AccEdit = make<QLineEdit>(GroupBox1, "AccEdit");
    AccEdit->setReadOnly(true);
    GroupBox1Layout->addWidget(AccEdit, 0, 3);
    TextLabel2 = caption(GroupBox1, "TextLabel2");
    GroupBox1Layout->addWidget(TextLabel2, 1, 0);
    NameComboBox = make<QComboBox>(GroupBox1, "NameComboBox");
    NameComboBox->setEditable(true);
    // NoInsert keeps typed text out of the drop-down list: pressing Enter does not add a new
    // entry.
    NameComboBox->setInsertPolicy(QComboBox::NoInsert);
    // The table combo spans columns 1 and 2, taking the space the spacer holds in rows 0 and 2.
    GroupBox1Layout->addWidget(NameComboBox, 1, 1, 1, 2);
    TextLabel5 = caption(GroupBox1, "TextLabel5");
    GroupBox1Layout->addWidget(TextLabel5, 2, 0);
    WaiterEdit = make<QLineEdit>(GroupBox1, "WaiterEdit");
    GroupBox1Layout->addWidget(WaiterEdit, 2, 1);
    GroupBox1Layout->addItem(hSpacer(), 2, 2, 1, 2);
    layout14->addWidget(GroupBox1);
    SalesGuiLayout->addLayout(layout14, 0, 0);

    pushButton30 = make<QPushButton>(qt_central_widget, "pushButton30");
    // The minimum height of 105 leaves room for the two-line "Transfer\nTable" text set in
    // widgetTexts.
    pushButton30->setMinimumHeight(105);
    SalesGuiLayout->addWidget(pushButton30, 0, 1);

    TotalLCD = make<QLabel>(qt_central_widget, "TotalLCD");
    colour(TotalLCD, QColor(5, 188, 60), Qt::black);
    pointSize(TotalLCD, 72, "Arial");
    // Plain text format makes the total show its text literally, with no rich-text interpretation.
    TotalLCD->setTextFormat(Qt::PlainText);
    TotalLCD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SalesGuiLayout->addWidget(TotalLCD, 0, 2);

    invoicedItemLabel = make<QLabel>(qt_central_widget, "invoicedItemLabel");
    colour(invoicedItemLabel, Qt::red);
    pointSize(invoicedItemLabel, 20);
    // The height is fixed at 38 while word wrap is on, so a long item text wraps inside that
    // height instead of growing the row.
    invoicedItemLabel->setFixedHeight(38);
    invoicedItemLabel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    invoicedItemLabel->setWordWrap(true);
    invoicedItemLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SalesGuiLayout->addWidget(invoicedItemLabel, 1, 0, 1, 3);

    TabWidget2 = make<QTabWidget>(qt_central_widget, "TabWidget2");
    TabWidget2->setMinimumHeight(40);

    // ---- page "F9 Sales"
    tab = make<QWidget>(TabWidget2, "tab");
    tabLayout = makeLayout<QGridLayout>(tab, "tabLayout", 2, 2);
    // Widgets created with splitter1 as parent become its panes in creation order: tabWidget3 on
    // the left and GroupBox2 on the right.
    splitter1 = make<QSplitter>(tab, "splitter1");
    splitter1->setOrientation(Qt::Horizontal);

    tabWidget3 = make<QTabWidget>(splitter1, "tabWidget3");
    // The bold font is inherited by the widgets on the item entry and touch grid pages unless they
    // set a font of their own.
    bold(tabWidget3);

    // item entry
    tab_2 = make<QWidget>(tabWidget3, "tab_2");
    tabLayout_2 = makeLayout<QGridLayout>(tab_2, "tabLayout_2", 2, 2);
    GroupBox3 = make<QGroupBox>(tab_2, "GroupBox3");
    // The group's grid has six columns, 0 to 5. Captions in column 0 and the wide controls
    // spanning 1 to 5 keep the rows aligned.
    GroupBox3Layout = makeLayout<QGridLayout>(GroupBox3, "GroupBox3Layout", 2, 6);

    TextLabel8 = caption(GroupBox3, "TextLabel8");
    GroupBox3Layout->addWidget(TextLabel8, 0, 0);
    SalesGuiPersonEdit = make<QLineEdit>(GroupBox3, "SalesGuiPersonEdit");
    GroupBox3Layout->addWidget(SalesGuiPersonEdit, 0, 1);
    TextLabel14 = caption(GroupBox3, "TextLabel14");
    GroupBox3Layout->addWidget(TextLabel14, 0, 2, 1, 3);
    TypeComboBox = make<QComboBox>(GroupBox3, "TypeComboBox");
    GroupBox3Layout->addWidget(TypeComboBox, 0, 5);

    ItemLabel = caption(GroupBox3, "ItemLabel");
    GroupBox3Layout->addWidget(ItemLabel, 1, 0);
    ItemComboBox = make<QComboBox>(GroupBox3, "ItemComboBox");
    ItemComboBox->setEditable(true);
    ItemComboBox->setInsertPolicy(QComboBox::NoInsert);
    // The item combo spans columns 1 to 5 and, like the table combo, never inserts what the user
    // types.
    GroupBox3Layout->addWidget(ItemComboBox, 1, 1, 1, 5);

    CodeLabel = caption(GroupBox3, "CodeLabel");
    GroupBox3Layout->addWidget(CodeLabel, 2, 0);
    codeLabel = make<QLabel>(GroupBox3, "codeLabel");
    colour(codeLabel, QColor(85, 85, 0));
    codeLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    GroupBox3Layout->addWidget(codeLabel, 2, 1, 1, 5);

    QuantityLabel = caption(GroupBox3, "QuantityLabel");
    GroupBox3Layout->addWidget(QuantityLabel, 3, 0);
    QuantityEdit = make<QLineEdit>(GroupBox3, "QuantityEdit");
    GroupBox3Layout->addWidget(QuantityEdit, 3, 1);
    StockLabel = caption(GroupBox3, "StockLabel");
    GroupBox3Layout->addWidget(StockLabel, 3, 2, 1, 3);
    stockLevelLabel = make<QLabel>(GroupBox3, "stockLevelLabel");
    // White text on blue, and as a label it paints the blue background itself through colour().
    colour(stockLevelLabel, Qt::white, Qt::blue);
    GroupBox3Layout->addWidget(stockLevelLabel, 3, 5);

    LessLabel = caption(GroupBox3, "LessLabel");
    GroupBox3Layout->addWidget(LessLabel, 4, 0);
    LessEdit = make<QLineEdit>(GroupBox3, "LessEdit");
    GroupBox3Layout->addWidget(LessEdit, 4, 1);
    TextLabel16 = caption(GroupBox3, "TextLabel16");
    GroupBox3Layout->addWidget(TextLabel16, 4, 2);
    PriceLabel = caption(GroupBox3, "PriceLabel");
    GroupBox3Layout->addWidget(PriceLabel, 4, 3, 1, 2);
    PriceEdit = make<QLineEdit>(GroupBox3, "PriceEdit");
    PriceEdit->setAlignment(Qt::AlignRight);
    GroupBox3Layout->addWidget(PriceEdit, 4, 5);

    tax1_tb = make<QCheckBox>(GroupBox3, "tax1_tb");
    // Both tax check boxes start disabled and cannot be toggled by the user.
    tax1_tb->setEnabled(false);
    GroupBox3Layout->addWidget(tax1_tb, 5, 1);
    tax2_tb = make<QCheckBox>(GroupBox3, "tax2_tb");
    tax2_tb->setEnabled(false);
    GroupBox3Layout->addWidget(tax2_tb, 5, 2, 1, 2);
    TextLabel12 = caption(GroupBox3, "TextLabel12");
    GroupBox3Layout->addWidget(TextLabel12, 5, 4);
    TotalEdit = make<QLineEdit>(GroupBox3, "TotalEdit");
    // For a line edit, colour() sets Text and Base, so the total shows white figures on a blue
    // field.
    colour(TotalEdit, Qt::white, Qt::blue);
    TotalEdit->setAlignment(Qt::AlignRight);
    GroupBox3Layout->addWidget(TotalEdit, 5, 5);

    NotesEdit = make<QTextEdit>(GroupBox3, "NotesEdit");
    GroupBox3Layout->addWidget(NotesEdit, 6, 1, 1, 5);
    tabLayout_2->addWidget(GroupBox3, 0, 0);

    layout8 = makeLayout<QVBoxLayout>("layout8", 0, 6);
    // Three spacers share the spare height equally, so the two arrow buttons sit in the middle
    // with equal gaps above, between and below.
    layout8->addItem(vSpacer());
    AddButton = make<QPushButton>(tab_2, "AddButton");
    AddButton->setIcon(QIcon(addPixmap));
    // The icon size is the pixmap's own 16 by 17, so the arrow is drawn without scaling.
    AddButton->setIconSize(addPixmap.size());
    layout8->addWidget(AddButton);
    layout8->addItem(vSpacer());
    RemoveButton = make<QPushButton>(tab_2, "RemoveButton");
    RemoveButton->setIcon(QIcon(removePixmap));
    RemoveButton->setIconSize(removePixmap.size());
    layout8->addWidget(RemoveButton);
    layout8->addItem(vSpacer());
    tabLayout_2->addLayout(layout8, 0, 1);
    // Inserting at count() appends, so pages appear in the order they are built.
    tabWidget3->insertTab(tabWidget3->count(), tab_2, QString());

    // touch grid
    tab_3 = make<QWidget>(tabWidget3, "tab_3");
    tabLayout_3 = makeLayout<QGridLayout>(tab_3, "tabLayout_3", 0, 0);
    buttonGroup1 = make<QGroupBox>(tab_3, "buttonGroup1");
    buttonGroup1->setFlat(true);
    buttonGroup1Layout = makeLayout<QGridLayout>(buttonGroup1, "buttonGroup1Layout", 0, 1);
    // A QButtonGroup is not a widget. It is parented to buttonGroup1 for ownership and maps each
    // button to the identifier given in addButton. Being non-exclusive, checking one button does
    // not uncheck the others.
    buttonGroup1Ids = new QButtonGroup(buttonGroup1);
    buttonGroup1Ids->setObjectName(QStringLiteral("buttonGroup1Ids"));
    buttonGroup1Ids->setExclusive(false);
    // The lambda captures this to reach buttonGroup1, its layout and the group. It returns the
    // button so the caller can store it in its member.
    const auto touchButton = [this](const char* name, int id, int row, int column, int columnSpan) {
        auto* button = make<QToolButton>(buttonGroup1, name);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        // Only identifier 4, toolButton21 ("Qty"), skips the 32 by 32 minimum. Every other touch
        // button gets it.
        if (id != 4)
            button->setMinimumSize(32, 32);
        buttonGroup1Layout->addWidget(button, row, column, 1, columnSpan);
        buttonGroup1Ids->addButton(button, id);
        return button;
    };
    // Row 0 holds identifiers 0 to 4 in columns 0 to 4, with QtyLabel in column 5. Rows 1 to 4
    // fill the same six columns with spans 1, 1, 2, 2. That makes 21 buttons with identifiers 0 to
    // 20.
    toolButton1 = touchButton("toolButton1", 0, 0, 0, 1);
    toolButton2 = touchButton("toolButton2", 1, 0, 1, 1);
    toolButton3 = touchButton("toolButton3", 2, 0, 2, 1);
    toolButton4 = touchButton("toolButton4", 3, 0, 3, 1);
    toolButton21 = touchButton("toolButton21", 4, 0, 4, 1);
    QtyLabel = make<QLabel>(buttonGroup1, "QtyLabel");
    pointSize(QtyLabel, 20);
    QtyLabel->setAlignment(Qt::AlignCenter);
    QtyLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QtyLabel->setScaledContents(false);
    buttonGroup1Layout->addWidget(QtyLabel, 0, 5);
    toolButton5 = touchButton("toolButton5", 5, 1, 0, 1);
    toolButton6 = touchButton("toolButton6", 6, 1, 1, 1);
    toolButton7 = touchButton("toolButton7", 7, 1, 2, 2);
    toolButton8 = touchButton("toolButton8", 8, 1, 4, 2);
    toolButton9 = touchButton("toolButton9", 9, 2, 0, 1);
    toolButton10 = touchButton("toolButton10", 10, 2, 1, 1);
    toolButton11 = touchButton("toolButton11", 11, 2, 2, 2);
    toolButton12 = touchButton("toolButton12", 12, 2, 4, 2);
    toolButton13 = touchButton("toolButton13", 13, 3, 0, 1);
    toolButton14 = touchButton("toolButton14", 14, 3, 1, 1);
    toolButton15 = touchButton("toolButton15", 15, 3, 2, 2);
    toolButton16 = touchButton("toolButton16", 16, 3, 4, 2);
    toolButton17 = touchButton("toolButton17", 17, 4, 0, 1);
    toolButton18 = touchButton("toolButton18", 18, 4, 1, 1);
    // The last two are made in the reverse order of their identifiers; the identifier is what counts.
    toolButton20 = touchButton("toolButton20", 20, 4, 4, 2);
    toolButton19 = touchButton("toolButton19", 19, 4, 2, 2);
    // The group box goes in row 1, column 0 of the page's grid.
    tabLayout_3->addWidget(buttonGroup1, 1, 0);
    tabWidget3->insertTab(tabWidget3->count(), tab_3, QString());

    // invoiced items
    GroupBox2 = make<QGroupBox>(splitter1, "GroupBox2");
    GroupBox2Layout = makeLayout<QGridLayout>(GroupBox2, "GroupBox2Layout", 2, 2);
    // Four columns, matching the four titles Qty., Description, Disc.% and Amount set in
    // widgetTexts.
    VendListView = list(GroupBox2, "VendListView", 4);
    GroupBox2Layout->addWidget(VendListView, 0, 0);
    layout14_2 = makeLayout<QVBoxLayout>("layout14_2", 0, 6);
    // Each call appends to layout14_2, so the column reads from top to bottom in call order:
    // Preview, Clear All, Delete, Edit, the pending picture, Order, then Print Bill, with spacers
    // around Order.
    const auto saleButton = [this](const char* name) {
        auto* button = make<QPushButton>(GroupBox2, name);
        commandButton(button);
        layout14_2->addWidget(button);
        return button;
    };
    PreviewPushButton = saleButton("PreviewPushButton");
    PushButton3 = saleButton("PushButton3");
    PushButton4 = saleButton("PushButton4");
    EditPushButton = saleButton("EditPushButton");
    PendingLabel = make<QLabel>(GroupBox2, "PendingLabel");
    PendingLabel->setPixmap(pendingPixmap);
    PendingLabel->setAlignment(Qt::AlignCenter);
    layout14_2->addWidget(PendingLabel);
    layout14_2->addItem(vSpacer());
    OrderButton = saleButton("OrderButton");
    layout14_2->addItem(vSpacer());
    PushButton5 = saleButton("PushButton5");
    GroupBox2Layout->addLayout(layout14_2, 0, 1);

    tabLayout->addWidget(splitter1, 0, 0);
    TabWidget2->insertTab(TabWidget2->count(), tab, QString());

    // ---- page "F10 Receipt"
    tab_4 = make<QWidget>(TabWidget2, "tab_4");
    // This page uses wider margins and spacing (11 and 6) than the sales page (2 and 2).
    tabLayout_4 = makeLayout<QGridLayout>(tab_4, "tabLayout_4", 11, 6);
    Frame4 = make<QFrame>(tab_4, "Frame4");
    Frame4->setFrameShape(QFrame::Box);
    Frame4->setFrameShadow(QFrame::Raised);
    Frame4Layout = makeLayout<QGridLayout>(Frame4, "Frame4Layout", 2, 2);

    layout11 = makeLayout<QGridLayout>("layout11", 0, 6);
    // Each balance field is read-only, right-aligned, 28-point and white on the given colour,
    // placed in column 1 of its row. Its caption is placed separately in column 0.
    const auto balanceEdit = [this](const char* name, int row, const QColor& background) {
        auto* edit = make<QLineEdit>(Frame4, name);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        pointSize(edit, 28, "Luxi Mono");
        colour(edit, Qt::white, background);
        layout11->addWidget(edit, row, 1);
        return edit;
    };
    TextLabel18 = caption(Frame4, "TextLabel18");
    layout11->addWidget(TextLabel18, 0, 0);
    CurBalEdit = balanceEdit("CurBalEdit", 0, Qt::blue);
    TextLabel19 = caption(Frame4, "TextLabel19");
    layout11->addWidget(TextLabel19, 1, 0);
    OutBalEdit = balanceEdit("OutBalEdit", 1, Qt::red);
    ChangeDueLabel = caption(Frame4, "ChangeDueLabel");
    layout11->addWidget(ChangeDueLabel, 2, 0);
    ChangeEdit = balanceEdit("ChangeEdit", 2, Qt::blue);
    // Row 3 has a spacer in column 0 and the disabled Keep Credit box under the balances in column
    // 1.
    layout11->addItem(hSpacer(), 3, 0);
    checkBox4 = make<QCheckBox>(Frame4, "checkBox4");
    checkBox4->setEnabled(false);
    layout11->addWidget(checkBox4, 3, 1);
    Frame4Layout->addLayout(layout11, 0, 0);

    layout15 = makeLayout<QGridLayout>("layout15", 0, 6);
    // Each row gets an amount field in column 1 and a keypad button in column 2. The pair is
    // unpacked by std::tie into the two members. The keypad is 40 wide, since minimum and maximum
    // width are both 40, and at least 40 high.
    const auto amountRow = [this](int row, const char* editName, const char* padName) {
        auto* edit = make<QLineEdit>(Frame4, editName);
        edit->setAlignment(Qt::AlignRight);
        pointSize(edit, 16, "Luxi Mono");
        edit->setMinimumHeight(40);
        layout15->addWidget(edit, row, 1);
        auto* pad = make<QPushButton>(Frame4, padName);
        pad->setIcon(QIcon(padPixmap));
        pad->setIconSize(padPixmap.size());
        pad->setMinimumSize(40, 40);
        pad->setMaximumWidth(40);
        layout15->addWidget(pad, row, 2);
        return std::make_pair(edit, pad);
    };
    const auto assistButton = [this](const char* name, int row) {
        auto* button = make<QPushButton>(Frame4, name);
        bold(button);
        button->setMinimumHeight(40);
        layout15->addWidget(button, row, 0);
        return button;
    };
    // Rows 0 to 5 of layout15 are cash, card, cheque, coupon, EFT and tip. Column 0 holds either a
    // caption or an assist button.
    TextLabel17 = caption(Frame4, "TextLabel17");
    layout15->addWidget(TextLabel17, 0, 0);
    std::tie(CashAmountEdit, pushButton32) = amountRow(0, "CashAmountEdit", "pushButton32");
    CardAssistPushButton = assistButton("CardAssistPushButton", 1);
    std::tie(CardAmountEdit, pushButton33) = amountRow(1, "CardAmountEdit", "pushButton33");
    ChequeAssistPushButton = assistButton("ChequeAssistPushButton", 2);
    std::tie(ChequeAmountEdit, pushButton34) = amountRow(2, "ChequeAmountEdit", "pushButton34");
    textLabel6 = caption(Frame4, "textLabel6");
    layout15->addWidget(textLabel6, 3, 0);
    std::tie(CouponAmountEdit, pushButton35) = amountRow(3, "CouponAmountEdit", "pushButton35");
    EFTAssistPushButton = assistButton("EFTAssistPushButton", 4);
    std::tie(EFTAmountEdit, pushButton36) = amountRow(4, "EFTAmountEdit", "pushButton36");
    textLabel1_4 = caption(Frame4, "textLabel1_4");
    layout15->addWidget(textLabel1_4, 5, 0);
    std::tie(TipAmountEdit, pushButton37) = amountRow(5, "TipAmountEdit", "pushButton37");
    Frame4Layout->addLayout(layout15, 0, 1);

    layout12 = makeLayout<QHBoxLayout>("layout12", 0, 6);
    PayRefLabel = caption(Frame4, "PayRefLabel");
    PayRefLabel->setWordWrap(true);
    layout12->addWidget(PayRefLabel);
    PayRefEdit = make<QLineEdit>(Frame4, "PayRefEdit");
    layout12->addWidget(PayRefEdit);
    // The reference row spans both columns under the balances and amounts. Row 2 takes the spare
    // height, and the note buttons go in row 3.
    Frame4Layout->addLayout(layout12, 1, 0, 1, 2);
    Frame4Layout->addItem(vSpacer(), 2, 0);

    layout7 = makeLayout<QHBoxLayout>("layout7", 0, 6);
    // An array of pointers to the members lets one loop create and store all six buttons.
    QPushButton** bankNotes[] = {&bankNoteButton1, &bankNoteButton2, &bankNoteButton3,
                                 &bankNoteButton4, &bankNoteButton5, &bankNoteButton6};
    for (int i = 0; i < 6; ++i) {
        *bankNotes[i] = make<QPushButton>(Frame4, QStringLiteral("bankNoteButton%1").arg(i + 1).toLatin1().constData());
        layout7->addWidget(*bankNotes[i]);
    }
    Frame4Layout->addLayout(layout7, 3, 0, 1, 2);
    tabLayout_4->addWidget(Frame4, 0, 0);

    PayListView = list(tab_4, "PayListView", 2);
    // MultiSelection makes each click toggle a row without modifier keys, so several invoices can
    // be marked at once.
    PayListView->setSelectionMode(QAbstractItemView::MultiSelection);
    PayListView->setMinimumWidth(132);
    tabLayout_4->addWidget(PayListView, 0, 1);

    layout15_2 = makeLayout<QVBoxLayout>("layout15_2", 0, 6);
    pushButton37_2 = make<QPushButton>(tab_4, "pushButton37_2");
    layout15_2->addWidget(pushButton37_2);
    // Every receipt button is preceded by a spacer, so the four spacers share the free height
    // between pushButton37_2 and the buttons below it.
    const auto receiptButton = [this](const char* name) {
        layout15_2->addItem(vSpacer());
        auto* button = make<QPushButton>(tab_4, name);
        commandButton(button);
        layout15_2->addWidget(button);
        return button;
    };
    PushButton10 = receiptButton("PushButton10");
    pushButton23 = receiptButton("pushButton23");
    pushButton23_2 = receiptButton("pushButton23_2");
    PushButton11 = receiptButton("PushButton11");
    tabLayout_4->addLayout(layout15_2, 0, 2);
    TabWidget2->insertTab(TabWidget2->count(), tab_4, QString());

    // ---- page "&Documents"
    tab_5 = make<QWidget>(TabWidget2, "tab_5");
    tabLayout_5 = makeLayout<QGridLayout>(tab_5, "tabLayout_5", 2, 2);
    // The view's background goes to Base through colour(), so each document kind gets its own
    // tint.
    const auto documentList = [this](const char* name, int columns, const QColor& background) {
        auto* view = list(tab_5, name, columns);
        colour(view, QColor(), background);
        return view;
    };
    // Invoices and receipts each span both rows. Quotes (row 0) and refunds (row 1) share column
    // 2, and the buttons take column 3.
    InvoiceListView = documentList("InvoiceListView", 4, QColor(255, 205, 205));
    tabLayout_5->addWidget(InvoiceListView, 0, 0, 2, 1);
    ReceiptListView = documentList("ReceiptListView", 3, QColor(211, 255, 219));
    tabLayout_5->addWidget(ReceiptListView, 0, 1, 2, 1);
    QuoteListView = documentList("QuoteListView", 3, QColor(174, 231, 255));
    tabLayout_5->addWidget(QuoteListView, 0, 2);
    RefundListView = documentList("RefundListView", 3, QColor(242, 228, 255));
    tabLayout_5->addWidget(RefundListView, 1, 2);

    layout12_2 = makeLayout<QVBoxLayout>("layout12_2", 0, 6);
    const auto documentButton = [this](const char* name) {
        auto* button = make<QPushButton>(tab_5, name);
        // The document buttons are at least 40 high and, as command buttons, at most 100.
        commandButton(button, 40);
        layout12_2->addWidget(button);
        return button;
    };
    PushButton17 = documentButton("PushButton17");
    PushButton18 = documentButton("PushButton18");
    PushButton17_2 = documentButton("PushButton17_2");
    pushButton22 = documentButton("pushButton22");
    colour(pushButton22, Qt::black);
    pushButton21 = documentButton("pushButton21");
    pushButton28 = documentButton("pushButton28");
    pushButton29 = documentButton("pushButton29");
    textLabel1_3 = caption(tab_5, "textLabel1_3");
    layout12_2->addWidget(textLabel1_3);
    // comboBox5 is filled in widgetTexts with five periods, at indices 0 (Today) to 4 (Forever).
    comboBox5 = make<QComboBox>(tab_5, "comboBox5");
    layout12_2->addWidget(comboBox5);
    layout12_2->addItem(vSpacer());
    tabLayout_5->addLayout(layout12_2, 0, 3, 2, 1);
    TabWidget2->insertTab(TabWidget2->count(), tab_5, QString());

    // ---- page "Client"
    tab_6 = make<QWidget>(TabWidget2, "tab_6");
    tabLayout_6 = makeLayout<QHBoxLayout>(tab_6, "tabLayout_6", 2, 2);
    Frame5 = make<QFrame>(tab_6, "Frame5");
    Frame5->setFrameShape(QFrame::Box);
    Frame5->setFrameShadow(QFrame::Raised);
    Frame5Layout = makeLayout<QGridLayout>(Frame5, "Frame5Layout", 11, 6);

    // Each field puts its caption in column 0 and its line edit in column 1 of the given row, and
    // returns both for std::tie.
    const auto field = [this](int row, const char* labelName, const char* editName) {
        auto* label = caption(Frame5, labelName);
        Frame5Layout->addWidget(label, row, 0);
        auto* edit = make<QLineEdit>(Frame5, editName);
        Frame5Layout->addWidget(edit, row, 1);
        return std::make_pair(label, edit);
    };
    std::tie(TextLabel1_2, SetNameEdit) = field(0, "TextLabel1_2", "SetNameEdit");
    CheckBox2 = make<QCheckBox>(Frame5, "CheckBox2");
    Frame5Layout->addWidget(CheckBox2, 0, 2);
    checkBox5 = make<QCheckBox>(Frame5, "checkBox5");
    Frame5Layout->addWidget(checkBox5, 0, 3);
    GroupBox1_2 = make<QGroupBox>(Frame5, "GroupBox1_2");
    GroupBox1_2Layout = makeLayout<QHBoxLayout>(GroupBox1_2, "GroupBox1_2Layout", 11, 6);
    TextLabel3_2 = caption(GroupBox1_2, "TextLabel3_2");
    GroupBox1_2Layout->addWidget(TextLabel3_2);
    SetDiscountAEdit = make<QLineEdit>(GroupBox1_2, "SetDiscountAEdit");
    // Both discount fields are capped at 48 pixels wide.
    SetDiscountAEdit->setMaximumWidth(48);
    GroupBox1_2Layout->addWidget(SetDiscountAEdit);
    TextLabel5_2 = caption(GroupBox1_2, "TextLabel5_2");
    GroupBox1_2Layout->addWidget(TextLabel5_2);
    SetDiscountCEdit = make<QLineEdit>(GroupBox1_2, "SetDiscountCEdit");
    SetDiscountCEdit->setMaximumWidth(48);
    GroupBox1_2Layout->addWidget(SetDiscountCEdit);
    // The discount box takes column 4 and spans rows 0 and 1.
    Frame5Layout->addWidget(GroupBox1_2, 0, 4, 2, 1);

    std::tie(TextLabel2_2, SetEmailEdit) = field(1, "TextLabel2_2", "SetEmailEdit");
    layout38 = makeLayout<QHBoxLayout>("layout38", 0, 6);
    textLabel5 = caption(Frame5, "textLabel5");
    layout38->addWidget(textLabel5);
    comboBox20 = make<QComboBox>(Frame5, "comboBox20");
    layout38->addWidget(comboBox20);
    Frame5Layout->addLayout(layout38, 1, 2, 1, 2);

    std::tie(TextLabel8_2, SetIdEdit) = field(2, "TextLabel8_2", "SetIdEdit");
    layout7_2 = makeLayout<QGridLayout>("layout7_2", 0, 6);
    TextLabel7_2 = make<QLabel>(Frame5, "TextLabel7_2");
    TextLabel7_2->setAlignment(Qt::AlignCenter);
    layout7_2->addWidget(TextLabel7_2, 0, 0);
    SetPostalText = make<QTextEdit>(Frame5, "SetPostalText");
    layout7_2->addWidget(SetPostalText, 0, 1);
    TextLabel9_2 = make<QLabel>(Frame5, "TextLabel9_2");
    TextLabel9_2->setAlignment(Qt::AlignCenter);
    layout7_2->addWidget(TextLabel9_2, 1, 0);
    SetShippingText = make<QTextEdit>(Frame5, "SetShippingText");
    layout7_2->addWidget(SetShippingText, 1, 1);
    // The address block spans rows 2 to 7 and columns 2 to 4, beside the single-line fields in
    // columns 0 and 1.
    Frame5Layout->addLayout(layout7_2, 2, 2, 6, 3);

    std::tie(TextLabel10_2, SetPhoneEdit) = field(3, "TextLabel10_2", "SetPhoneEdit");
    std::tie(textLabel1, SetFaxEdit) = field(4, "textLabel1", "SetFaxEdit");
    std::tie(textLabel2, SetCellEdit) = field(5, "textLabel2", "SetCellEdit");
    std::tie(textLabel1_2, SetVatEdit) = field(6, "textLabel1_2", "SetVatEdit");
    TextLabel6_2 = caption(Frame5, "TextLabel6_2");
    Frame5Layout->addWidget(TextLabel6_2, 7, 0);
    SetNotesText = make<QTextEdit>(Frame5, "SetNotesText");
    Frame5Layout->addWidget(SetNotesText, 7, 1);
    tabLayout_6->addWidget(Frame5);

    Layout13 = makeLayout<QVBoxLayout>("Layout13", 0, 6);
    PushButton1_2 = make<QPushButton>(tab_6, "PushButton1_2");
    commandButton(PushButton1_2, 40);
    colour(PushButton1_2, Qt::black);
    Layout13->addWidget(PushButton1_2);
    PushButton2_2 = make<QPushButton>(tab_6, "PushButton2_2");
    commandButton(PushButton2_2, 40);
    Layout13->addWidget(PushButton2_2);
    // The spacer below New and Update keeps the two buttons at the top of the column.
    Layout13->addItem(vSpacer());
    tabLayout_6->addLayout(Layout13);
    TabWidget2->insertTab(TabWidget2->count(), tab_6, QString());

    SalesGuiLayout->addWidget(TabWidget2, 2, 0, 1, 3);

    // The window opens on the sale with the item entry in front.
    TabWidget2->setCurrentWidget(tab);
    // setCurrentWidget selects by page, so this holds whatever order the pages were inserted in.
    tabWidget3->setCurrentWidget(tab_2);
}

// Every visible text goes through tr so it can be translated. The combo boxes are cleared before
// being filled, so calling this again does not duplicate their entries.
void SalesGui::widgetTexts()
{
    // top of the window
    GroupBox1->setTitle(tr("Client"));
    textLabel4->setText(tr("Pricing"));
    // The & marks T as the mnemonic. Through setBuddies, Alt+T moves focus to NameComboBox.
    TextLabel2->setText(tr("F1 &Table"));
    NameComboBox->setToolTip(tr("Enter the table number here"));
    TextLabel5->setText(tr("&Waiter #"));
    pushButton30->setText(tr("Transfer\nTable"));

    // page "F9 Sales"
    setTab(TabWidget2, tab, tr("F9 Sales"));
    TextLabel8->setText(tr("Waiter"));
    TextLabel14->setText(tr("&Cat."));
    TypeComboBox->clear();
    // TypeComboBox indices are 0 Inventory, 1 Remarks and 2 Pvt. Notes.
    TypeComboBox->addItem(tr("Inventory"));
    TypeComboBox->addItem(tr("Remarks"));
    TypeComboBox->addItem(tr("Pvt. Notes"));
    ItemLabel->setText(tr("F2 &Item"));
    CodeLabel->setText(tr("Code"));
    codeLabel->setText(QString());
    codeLabel->setToolTip(tr("This indicates the code for the selected Item."));
    QuantityLabel->setText(tr("Qty."));
    StockLabel->setText(tr("Stock"));
    LessLabel->setText(tr("Less"));
    TextLabel16->setText(tr("%"));
    PriceLabel->setText(tr("Unit Price."));
    tax1_tb->setText(tr("VAT"));
    tax2_tb->setText(tr("PST"));
    TextLabel12->setText(tr("Total."));
    // A button's text resets its shortcut to the text's mnemonic, so the accelerators come after it.
    AddButton->setText(QString());
    // Passing the key names through tr lets a translation change the accelerators along with the
    // texts.
    AddButton->setShortcut(QKeySequence(tr("Ctrl+A")));
    RemoveButton->setText(QString());
    RemoveButton->setShortcut(QKeySequence(tr("Ctrl+R")));
    // The tab text "F2" sets no shortcut by itself. Only the & mnemonics and explicit setShortcut
    // calls bind keys.
    setTab(tabWidget3, tab_2, tr("F2"));

    toolButton1->setText(tr("Top Level"));
    toolButton2->setText(tr("Delete"));
    toolButton3->setText(tr("Prev"));
    toolButton4->setText(tr("Next"));
    toolButton21->setText(tr("Qty"));
    QtyLabel->setText(QString());
    setTab(tabWidget3, tab_3, tr("F11 Department Selection"));

    GroupBox2->setTitle(tr("Invoiced Items"));
    setHeader(VendListView, {tr("Qty."), tr("Description"), tr("Disc.%"), tr("Amount")});
    PreviewPushButton->setText(tr("F3 Preview"));
    // "F3 Preview" contains no &, so the F3 key comes only from this explicit shortcut.
    PreviewPushButton->setShortcut(QKeySequence(tr("F3")));
    PushButton3->setText(tr("F5 Clear All"));
    PushButton3->setShortcut(QKeySequence(tr("F5")));
    PushButton4->setText(tr("F6 Delete"));
    PushButton4->setShortcut(QKeySequence(tr("F6")));
    EditPushButton->setText(tr("Edit"));
    // An empty key sequence clears any shortcut, so Edit has no key binding.
    EditPushButton->setShortcut(QKeySequence());
    OrderButton->setText(tr("F7 Order"));
    OrderButton->setShortcut(QKeySequence(tr("F7")));
    PushButton5->setText(tr("F8 Print Bill"));
    PushButton5->setShortcut(QKeySequence(tr("F8")));

    // page "F10 Receipt"
    setTab(TabWidget2, tab_4, tr("F10 Receipt"));
    TextLabel18->setText(tr("Balance"));
    TextLabel19->setText(tr("Outstanding"));
    ChangeDueLabel->setText(tr("Change Due"));
    checkBox4->setText(tr("Keep Credit"));
    TextLabel17->setText(tr("F10 Cash"));
    CardAssistPushButton->setText(tr("C/Card"));
    ChequeAssistPushButton->setText(tr("Cheque"));
    textLabel6->setText(tr("&Coupon"));
    EFTAssistPushButton->setText(tr("EFT"));
    textLabel1_4->setText(tr("T&ip"));
    // The six keypad buttons show only the keypad picture.
    for (QPushButton* pad : {pushButton32, pushButton33, pushButton34, pushButton35, pushButton36, pushButton37})
        pad->setText(QString());
    PayRefLabel->setText(tr("&Ref Notes"));
    setHeader(PayListView, {tr("Inv. #"), tr("Amount")});
    pushButton37_2->setText(tr("F5 Clear All"));
    pushButton37_2->setShortcut(QKeySequence(tr("F5")));
    PushButton10->setText(tr("F3 Refresh"));
    PushButton10->setShortcut(QKeySequence(tr("F3")));
    pushButton23->setText(tr("F6 Cash Draw"));
    pushButton23->setShortcut(QKeySequence(tr("F6")));
    pushButton23_2->setText(tr("F12 SnapScan"));
    pushButton23_2->setShortcut(QKeySequence(tr("F12")));
    PushButton11->setText(tr("F8 Process"));
    PushButton11->setShortcut(QKeySequence(tr("F8")));

    // page "&Documents"
    setTab(TabWidget2, tab_5, tr("&Documents"));
    setHeader(InvoiceListView, {tr("Invoice #"), tr("Date"), tr("Amount"), tr("Receipt #")});
    setHeader(ReceiptListView, {tr("Receipt #"), tr("Date"), tr("Amount")});
    setHeader(QuoteListView, {tr("Quote #"), tr("Date"), tr("Amount")});
    setHeader(RefundListView, {tr("Return #"), tr("Date"), tr("Amount")});
    PushButton17->setText(tr("View Invoice"));
    PushButton18->setText(tr("View Receipt"));
    PushButton17_2->setText(tr("View Quote"));
    pushButton22->setText(tr("Pull Quote"));
    // The <em> markup makes the tooltip rich text, so the word is shown emphasised.
    pushButton22->setToolTip(tr("<em>Pull</em> the selected quote into the Sales editor"));
    pushButton21->setText(tr("View Return"));
    pushButton28->setText(tr("Void Receipt"));
    pushButton29->setText(tr("Void Invoice"));
    textLabel1_3->setText(tr("History Over"));
    comboBox5->clear();
    comboBox5->addItem(tr("Today"));
    comboBox5->addItem(tr("This Week"));
    comboBox5->addItem(tr("This Month"));
    comboBox5->addItem(tr("This Year"));
    comboBox5->addItem(tr("Forever"));

    // page "Client"
    setTab(TabWidget2, tab_6, tr("Client"));
    TextLabel1_2->setText(tr("Name"));
    CheckBox2->setText(tr("Bad Debt"));
    checkBox5->setText(tr("Keep Credit"));
    GroupBox1_2->setTitle(tr("Discount"));
    TextLabel3_2->setText(tr("Inventory"));
    TextLabel5_2->setText(tr("Other"));
    TextLabel2_2->setText(tr("Email"));
    textLabel5->setText(tr("Pricing"));
    TextLabel8_2->setText(tr("ID#"));
    TextLabel7_2->setText(tr("Name\nPostal\nAddress"));
    TextLabel9_2->setText(tr("Home\nAddress"));
    TextLabel10_2->setText(tr("Phone"));
    textLabel1->setText(tr("Fax"));
    textLabel2->setText(tr("Cell"));
    // The label text is rich text, so its right alignment comes from the paragraph attribute
    // inside the markup.
    textLabel1_2->setText(tr("<p align=\"right\">Vat#</p>"));
    TextLabel6_2->setText(tr("Notes"));
    PushButton1_2->setText(tr("New"));
    PushButton2_2->setText(tr("Update"));
}

// The array is a single chain of 73 widgets. Each one is linked to the one after it, giving 72
// setTabOrder calls. Widgets not listed keep their default place in the focus chain.
void SalesGui::setFocusOrder()
{
    // clang-format off
    QWidget* const order[] = {
        NameComboBox, ItemComboBox, QuantityEdit, LessEdit,
        PriceEdit, WaiterEdit, SetNameEdit, CheckBox2,
        SetDiscountAEdit, SetDiscountCEdit, SetEmailEdit, SetIdEdit,
        SetPhoneEdit, SetFaxEdit, SetCellEdit, SetPostalText,
        SetShippingText, SetNotesText, PushButton2_2, PushButton1_2,
        TabWidget2, SalesGuiPersonEdit, TypeComboBox, NotesEdit,
        RemoveButton, AddButton, VendListView, PushButton3,
        PushButton4, PushButton5, CashAmountEdit, PushButton10,
        PushButton11, InvoiceListView, ReceiptListView, PushButton17,
        PushButton18, tax1_tb, tax2_tb, PushButton17_2,
        QuoteListView, tabWidget3, TotalEdit, OrderButton,
        EditPushButton, bankNoteButton1, bankNoteButton2, bankNoteButton3,
        bankNoteButton4, bankNoteButton5, bankNoteButton6, PayListView,
        PayRefEdit, checkBox4, OutBalEdit, ChangeEdit,
        CurBalEdit, ChequeAmountEdit, CouponAmountEdit, TipAmountEdit,
        CardAmountEdit, ChequeAssistPushButton, EFTAssistPushButton, EFTAmountEdit,
        CardAssistPushButton, pushButton23, RefundListView, pushButton22,
        pushButton21, pushButton28, pushButton29, comboBox5,
        SetVatEdit
    };
    // clang-format on
    // Tab leaves a tab widget from its bar: anchored on the tab widget itself, the next widget would
    // land behind everything already chained inside its pages.
    const auto anchor = [](QWidget* w) -> QWidget* {
        // Only the two tab widgets in the list, TabWidget2 and tabWidget3, are replaced here. For
        // example, the step from TabWidget2 becomes setTabOrder(its tab bar, SalesGuiPersonEdit).
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // The search is limited to direct children because TabWidget2's pages contain
            // tabWidget3. A recursive search could return that inner bar instead of TabWidget2's
            // own.
            if (auto* bar = tabs->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
                return bar;
        }
        // Without a tab bar found, or for any other widget, the widget itself is the anchor.
        return w;
    };
    // Starting at 1 pairs each widget with its predecessor, so the first widget only appears as a
    // source.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(anchor(order[i - 1]), order[i]);
}

void SalesGui::setBuddies()
{
    TextLabel5->setBuddy(WaiterEdit);
    TextLabel2->setBuddy(NameComboBox);
    TextLabel14->setBuddy(TypeComboBox);
    ItemLabel->setBuddy(ItemComboBox);
    PayRefLabel->setBuddy(PayRefEdit);
    textLabel6->setBuddy(CouponAmountEdit);
    textLabel1_4->setBuddy(TipAmountEdit);
    TextLabel17->setBuddy(CashAmountEdit);
}
