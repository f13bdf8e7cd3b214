// The preferences form: widgets and layouts tab by tab, and the wiring of their signals to the
// dialog's slots. Texts are set in PrefsGuiTexts.cpp.
#include "preferences/PrefsGui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fills the widget's own background with `colour`: the palette's Window role is changed and
// autoFillBackground is switched on, because without it a child widget is drawn over its parent's
// background and the new colour never shows.
void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Works on a copy of the widget's current font, so its family and size stay as they are and only
// the weight becomes bold.
void setBold(QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// The range is set before the value because QSpinBox clamps a value to its current range. With the
// default range of 0 to 99, setting 652 first would leave 99. The box is returned so a
// make<QSpinBox>() call can be wrapped inline.
QSpinBox* range(QSpinBox* box, int low, int high, int value)
{
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// The maker's banner that the company-logo preview shows until the configured logo is loaded.
QPixmap banner()
{
    // The picture is 126 by 32 pixels. fill() must happen before the painter is opened, since a
    // pixmap cannot be filled while it is being painted on. The text is then centred in the whole
    // rect in an 18-pixel bold font.
    QPixmap picture(126, 32);
    picture.fill(QColor(0x1c, 0x3f, 0x7a));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(18);
    painter.setFont(f);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Ondrema"));
    return picture;
}

} // namespace

// The new widget is owned by `parent`, so Qt deletes it with the parent and no member is deleted
// by hand. The object name is the Latin-1 text of `name`.
template <typename W>
W* PrefsGui::make(QWidget* parent, const char* name)
{
    W* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Nothing is set on the widget here. The entry only records the target, its untranslated source
// and which kind of text it is for. A target may be recorded more than once with different kinds:
// checkBox34 gets both a text and a tool tip.
void PrefsGui::caption(QObject* target, const char* source, TextKind kind)
{
    m_captions.append({target, source, kind});
}

// Labels are recorded with the default text kind. `name` is optional, and a null one leaves the
// object name empty; most labels in this form are made that way.
QLabel* PrefsGui::label(QWidget* parent, const char* source, const char* name)
{
    auto* l = new QLabel(parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    caption(l, source);
    return l;
}

PrefsGui::PrefsGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // A null `name` gives the dialog the object name "PrefsGui".
    setObjectName(QLatin1String(name ? name : "PrefsGui"));
    setModal(modal);
    // image0 must be filled before buildPrintersTab(), which hands it to the logo preview with
    // setPixmap(). If it were assigned later, the preview would start out empty.
    image0 = banner();

    // The dialog's own grid puts the tab widget in row 0, spanning both columns, and the OK button
    // alone in row 1.
    auto* frame = new QGridLayout(this);
    TabWidget3 = make<QTabWidget>(this, "TabWidget3");
    tab = make<QWidget>(TabWidget3, "tab");
    tab_2 = make<QWidget>(TabWidget3, "tab_2");
    tab_3 = make<QWidget>(TabWidget3, "tab_3");
    TabPage = make<QWidget>(TabWidget3, "TabPage");
    // The four pages are added with empty titles; this file records no caption for them.
    for (QWidget* page : {tab, tab_2, tab_3, TabPage})
        TabWidget3->addTab(page, QString());
    // Each build step fills one page and assigns the member pointers that connectSignals() later
    // dereferences, so all of them must run before it.
    buildSysInfoTab();
    buildPersonnelTab();
    buildPrintersTab();
    buildMiscTab();
    frame->addWidget(TabWidget3, 0, 0, 1, 2);
    PushButton12 = make<QPushButton>(this, "PushButton12");
    setBold(PushButton12);
    // autoDefault is off so that pressing Enter in one of the form's edits does not press OK and
    // call saveSettings. In a QDialog, an autoDefault button can take the Enter key.
    PushButton12->setAutoDefault(false);
    caption(PushButton12, QT_TR_NOOP("OK"));
    frame->addWidget(PushButton12, 1, 0);
    // Column 1 of row 1 is empty and takes all the spare width, so OK keeps its natural size at
    // the left instead of stretching across the dialog.
    frame->setColumnStretch(1, 1);

    // Called only after every build step has recorded its captions, and before the resize, so the
    // minimum size hint is measured with the texts in place.
    languageChange();
    // 837 by 602 is the starting size, grown in either direction to the layout's minimum size hint
    // where that is larger. A minimum width of 900 would give 900 by 602.
    resize(QSize(837, 602).expandedTo(minimumSizeHint()));
    // Runs last, once every widget it connects exists.
    connectSignals();
}

PrefsGui::~PrefsGui() = default;

void PrefsGui::buildSysInfoTab()
{
    // Two columns: the business, address and footer lines on the left; language, tax and price
    // categories on the right.
    auto* grid = new QGridLayout(tab);
    auto* left = new QVBoxLayout;
    // Every group box on this page is parented to `tab`. Its title is recorded with
    // TextKind::Title rather than as plain text.
    auto group = [this](const char* name, const char* title) {
        QGroupBox* g = make<QGroupBox>(tab, name);
        caption(g, title, TextKind::Title);
        return g;
    };
    // Gives the group a vertical layout with one line edit per pair, stacked in list order. Each
    // new edit is written into the member the pair points to, so after the call below ALINE2 to
    // ALINE7 hold the six address lines from top to bottom.
    auto lines = [this](QGroupBox* g, std::initializer_list<std::pair<QLineEdit**, const char*>> edits) {
        auto* box = new QVBoxLayout(g);
        for (const auto& e : edits) {
            *e.first = make<QLineEdit>(g, e.second);
            box->addWidget(*e.first);
        }
    };
    groupBox20 = group("groupBox20", QT_TR_NOOP("Resturant"));
    lines(groupBox20, {{&ALINE1, "ALINE1"}});
    GroupBox5 = group("GroupBox5", QT_TR_NOOP("Address"));
    lines(GroupBox5, {{&ALINE2, "ALINE2"},
                      {&ALINE3, "ALINE3"},
                      {&ALINE4, "ALINE4"},
                      {&ALINE5, "ALINE5"},
                      {&ALINE6, "ALINE6"},
                      {&ALINE7, "ALINE7"}});
    GroupBox7 = group("GroupBox7", QT_TR_NOOP("Receipt Footer"));
    lines(GroupBox7, {{&RecFooter, "RecFooter"}});
    GroupBox8 = group("GroupBox8", QT_TR_NOOP("Invoice Footers"));
    lines(GroupBox8, {{&InvFooter1, "InvFooter1"}, {&InvFooter2, "InvFooter2"}});
    GroupBox9 = group("GroupBox9", QT_TR_NOOP("Statement Footers"));
    lines(GroupBox9,
          {{&StatementFooter1, "StatementFooter1"}, {&StatementFooter2, "StatementFooter2"}, {&StatementFooter3, "StatementFooter3"}});
    groupBox14 = group("groupBox14", QT_TR_NOOP("Hand Over Footer"));
    lines(groupBox14, {{&HandOverFooter, "HandOverFooter"}});
    // Tool tips are recorded only for the first, second, sixth and seventh lines; the other lines
    // have none.
    caption(ALINE1, QT_TR_NOOP("Enter you business name here"), TextKind::ToolTip);
    caption(ALINE2, QT_TR_NOOP("Enter you co. registration number here"), TextKind::ToolTip);
    caption(ALINE6, QT_TR_NOOP("Enter your phone number here"), TextKind::ToolTip);
    caption(ALINE7, QT_TR_NOOP("Enter you VAT registration number here"), TextKind::ToolTip);
    for (QGroupBox* g : {groupBox20, GroupBox5, GroupBox7, GroupBox8, GroupBox9, groupBox14})
        left->addWidget(g);
    grid->addLayout(left, 0, 0);

    auto* right = new QVBoxLayout;
    groupBox18_3 = group("groupBox18_3", QT_TR_NOOP("Language"));
    LangComboBox = make<QComboBox>(groupBox18_3, "LangComboBox");
    (new QVBoxLayout(groupBox18_3))->addWidget(LangComboBox);
    right->addWidget(groupBox18_3);

    GroupBox6 = group("GroupBox6", QT_TR_NOOP("Tax"));
    auto* tax = new QGridLayout(GroupBox6);
    TaxMode = make<QComboBox>(GroupBox6, "TaxMode");
    Tax1 = make<QLineEdit>(GroupBox6, "Tax1");
    Tax1Name = make<QLineEdit>(GroupBox6, "Tax1Name");
    Tax2 = make<QLineEdit>(GroupBox6, "Tax2");
    Tax2Name = make<QLineEdit>(GroupBox6, "Tax2Name");
    // The 100-pixel cap keeps the short levy and name fields from stretching across the group.
    for (QLineEdit* e : {Tax1, Tax1Name, Tax2, Tax2Name})
        e->setMaximumWidth(100);
    tax->addWidget(label(GroupBox6, QT_TR_NOOP("<p align=\"right\">Mode</p>")), 0, 0);
    tax->addWidget(TaxMode, 0, 1);
    // Rows 1 and 4 hold no widget. Their minimum height of 8 leaves a gap between the mode and the
    // first levy, and between the two levies.
    tax->setRowMinimumHeight(1, 8);
    tax->addWidget(label(GroupBox6, QT_TR_NOOP("<p align=\"right\">Levy</p>")), 2, 0);
    tax->addWidget(Tax1, 2, 1);
    tax->addWidget(label(GroupBox6, QT_TR_NOOP("<p align=\"right\">Name</p>")), 3, 0);
    tax->addWidget(Tax1Name, 3, 1);
    tax->setRowMinimumHeight(4, 8);
    tax->addWidget(label(GroupBox6, QT_TR_NOOP("<p align=\"right\">Levy</p>")), 5, 0);
    tax->addWidget(Tax2, 5, 1);
    tax->addWidget(label(GroupBox6, QT_TR_NOOP("<p align=\"right\">Name</p>")), 6, 0);
    tax->addWidget(Tax2Name, 6, 1);
    right->addWidget(GroupBox6);

    groupBox21 = group("groupBox21", QT_TR_NOOP("Price Categories"));
    auto* tiers = new QVBoxLayout(groupBox21);
    // Builds one tier in its own titled box inside groupBox21 and appends it to `tiers`, which the
    // lambda captures by reference. The markup edit is right-aligned like a number column.
    auto tier = [&](QGroupBox** box, const char* name, const char* title, QLineEdit** nameEdit, const char* nameName,
                    QLineEdit** markup, const char* markupName) {
        *box = make<QGroupBox>(groupBox21, name);
        caption(*box, title, TextKind::Title);
        auto* g = new QGridLayout(*box);
        *nameEdit = make<QLineEdit>(*box, nameName);
        *markup = make<QLineEdit>(*box, markupName);
        (*markup)->setAlignment(Qt::AlignRight);
        g->addWidget(label(*box, QT_TR_NOOP("Name")), 0, 0);
        g->addWidget(*nameEdit, 0, 1);
        g->addWidget(label(*box, QT_TR_NOOP("Markup")), 1, 0);
        g->addWidget(*markup, 1, 1);
        tiers->addWidget(*box);
    };
    // Each call fills a name edit and then a markup edit: lineEdit55 holds the base price's name
    // and lineEdit56 its markup, up to lineEdit60 for the markup of tier 2.
    tier(&groupBox22, "groupBox22", QT_TR_NOOP("Base Price"), &lineEdit55, "lineEdit55", &lineEdit56, "lineEdit56");
    tier(&groupBox22_2, "groupBox22_2", QT_TR_NOOP("Tier 1"), &lineEdit57, "lineEdit57", &lineEdit58, "lineEdit58");
    tier(&groupBox22_3, "groupBox22_3", QT_TR_NOOP("Tier 2"), &lineEdit59, "lineEdit59", &lineEdit60, "lineEdit60");
    right->addWidget(groupBox21);
    // The stretch pushes the language, tax and tier groups to the top of the right column.
    right->addStretch();
    grid->addLayout(right, 0, 1);
}

void PrefsGui::buildPersonnelTab()
{
    auto* grid = new QGridLayout(tab_2);
    // This one colour is shared by the users box and the commission box.
    const QColor panel(0xce, 0xdb, 0xef);

    GroupBox10 = make<QGroupBox>(tab_2, "GroupBox10");
    caption(GroupBox10, QT_TR_NOOP("Users"), TextKind::Title);
    // The 150-pixel cap keeps the user list narrow, so the rights grid gets the rest of the width.
    GroupBox10->setMaximumWidth(150);
    setBackground(GroupBox10, panel);
    auto* users = new QVBoxLayout(GroupBox10);
    ListBox1 = make<QListWidget>(GroupBox10, "ListBox1");
    users->addWidget(ListBox1);
    auto* codes = new QGridLayout;
    LineEdit30 = make<QLineEdit>(GroupBox10, "LineEdit30");
    LineEdit31 = make<QLineEdit>(GroupBox10, "LineEdit31");
    // A login code is a secret: what is typed is hidden, and a stored one is never shown.
    LineEdit31->setEchoMode(QLineEdit::Password);
    // The code field's text colour is set to grey, on top of the hidden echo.
    QPalette grey = LineEdit31->palette();
    grey.setColor(QPalette::Text, QColor(0x95, 0x95, 0x95));
    LineEdit31->setPalette(grey);
    QLabel* sp = label(GroupBox10, QT_TR_NOOP("S/P"));
    QLabel* code = label(GroupBox10, QT_TR_NOOP("Code"));
    sp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    code->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    codes->addWidget(sp, 0, 0);
    codes->addWidget(LineEdit30, 0, 1);
    codes->addWidget(code, 1, 0);
    codes->addWidget(LineEdit31, 1, 1);
    users->addLayout(codes);
    PushButton14 = make<QPushButton>(GroupBox10, "PushButton14");
    PushButton15 = make<QPushButton>(GroupBox10, "PushButton15");
    PushButton16 = make<QPushButton>(GroupBox10, "PushButton16");
    caption(PushButton14, QT_TR_NOOP("Delete"));
    caption(PushButton15, QT_TR_NOOP("Update"));
    caption(PushButton16, QT_TR_NOOP("New"));
    // Same treatment as OK: bold, and not autoDefault, so Enter in the S/P or code field presses
    // none of Delete, Update or New.
    for (QPushButton* b : {PushButton14, PushButton15, PushButton16}) {
        setBold(b);
        b->setAutoDefault(false);
        users->addWidget(b);
    }
    // The users box fills rows 0 to 4 of column 0. Row 4 is the stretching row, so the list takes
    // the tab's full height.
    grid->addWidget(GroupBox10, 0, 0, 5, 1);

    GroupBox11 = make<QGroupBox>(tab_2, "GroupBox11");
    caption(GroupBox11, QT_TR_NOOP("Commision"), TextKind::Title);
    setBackground(GroupBox11, panel);
    auto* commission = new QHBoxLayout(GroupBox11);
    LineEdit32 = make<QLineEdit>(GroupBox11, "LineEdit32");
    LineEdit32->setMaximumWidth(100);
    // This is the only editor on the page whose change is not wired to a slot in connectSignals();
    // the tool tip tells the user to press Update.
    caption(LineEdit32, QT_TR_NOOP("The <b>Update<b> button must be activated after changing this value."),
            TextKind::ToolTip);
    RadioButton1 = make<QRadioButton>(GroupBox11, "RadioButton1");
    RadioButton2 = make<QRadioButton>(GroupBox11, "RadioButton2");
    caption(RadioButton1, QT_TR_NOOP("Gross"));
    caption(RadioButton2, QT_TR_NOOP("Nett."));
    // Gross starts checked and both buttons are disabled, so the commission basis is visible but
    // cannot be changed from this form.
    RadioButton1->setChecked(true);
    RadioButton1->setEnabled(false);
    RadioButton2->setEnabled(false);
    commission->addWidget(LineEdit32);
    commission->addWidget(label(GroupBox11, QT_TR_NOOP("%")));
    commission->addStretch();
    commission->addWidget(RadioButton1);
    commission->addStretch();
    commission->addWidget(RadioButton2);
    // Commission spans columns 1 and 2 of row 0, above both the cash account box and the rights
    // box.
    grid->addWidget(GroupBox11, 0, 1, 1, 2);

    groupBox16 = make<QGroupBox>(tab_2, "groupBox16");
    caption(groupBox16, QT_TR_NOOP("Cash Account"), TextKind::Title);
    CashAccComboBox = make<QComboBox>(groupBox16, "CashAccComboBox");
    (new QVBoxLayout(groupBox16))->addWidget(CashAccComboBox);
    grid->addWidget(groupBox16, 1, 1, 1, 2);

    groupBox17 = make<QGroupBox>(tab_2, "groupBox17");
    caption(groupBox17, QT_TR_NOOP("GUI Style"), TextKind::Title);
    auto* style = new QVBoxLayout(groupBox17);
    StyleComboBox = make<QComboBox>(groupBox17, "StyleComboBox");
    checkBox34 = make<QCheckBox>(groupBox17, "checkBox34");
    caption(checkBox34, QT_TR_NOOP("Touch Interface"));
    caption(checkBox34, QT_TR_NOOP("Check this option to show the touch interface by default"), TextKind::ToolTip);
    style->addWidget(StyleComboBox);
    style->addWidget(checkBox34);
    grid->addWidget(groupBox17, 2, 1);

    pushButton17 = make<QPushButton>(tab_2, "pushButton17");
    caption(pushButton17, QT_TR_NOOP("Unlock"));
    setBold(pushButton17);
    pushButton17->setAutoDefault(false);
    // The Unlock button's text colour is fixed to black through its palette, whatever the style's
    // default is.
    QPalette black = pushButton17->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    pushButton17->setPalette(black);
    grid->addWidget(pushButton17, 3, 1);
    // Row 4 takes all spare height, so the widgets in rows 0 to 3 keep their natural sizes at the
    // top. The permissions box spans rows 2 to 4, so it grows with that row.
    grid->setRowStretch(4, 1);

    GroupB12 = make<QGroupBox>(tab_2, "GroupB12");
    caption(GroupB12, QT_TR_NOOP("Permissions"), TextKind::Title);
    // The group is not exclusive, so each right can be ticked on its own. It gives every box an id
    // and one idClicked signal for all of them.
    GroupB12Buttons = new QButtonGroup(GroupB12);
    GroupB12Buttons->setObjectName(QStringLiteral("GroupB12Buttons"));
    GroupB12Buttons->setExclusive(false);
    auto* rights = new QGridLayout(GroupB12);
    // Where one rights box goes: grid row, column and row span, with the member to fill and its
    // object name.
    struct Right {
        QCheckBox** box;
        const char* name;
        const char* text;
        int row;
        int column;
        int rowSpan;
    };
    // There are 32 entries, listed row by row with the left column first. The last three stagger
    // the spans: checkBox36 covers rows 14 and 15 on the right, checkBox38 rows 15 and 16 on the
    // left, and checkBox39 sits alone at row 16 on the right.
    const Right boxes[] = {
        {&CheckBox2, "CheckBox2", QT_TR_NOOP("Mail Statements"), 0, 0, 1},
        {&CheckBox13, "CheckBox13", QT_TR_NOOP("View Audit Trails"), 0, 1, 1},
        {&CheckBox3, "CheckBox3", QT_TR_NOOP("Email Runs"), 1, 0, 1},
        {&CheckBox14, "CheckBox14", QT_TR_NOOP("View Journal Trails"), 1, 1, 1},
        {&CheckBox4, "CheckBox4", QT_TR_NOOP("Backup Database"), 2, 0, 1},
        {&CheckBox15, "CheckBox15", QT_TR_NOOP("View Statements"), 2, 1, 1},
        {&CheckBox5, "CheckBox5", QT_TR_NOOP("Cash Up"), 3, 0, 1},
        {&CheckBox21, "CheckBox21", QT_TR_NOOP("Discount Sales"), 3, 1, 1},
        {&checkBox29, "checkBox29", QT_TR_NOOP("Cash Date"), 4, 0, 1},
        {&CheckBox16, "CheckBox16", QT_TR_NOOP("Modify Preferences"), 4, 1, 1},
        {&CheckBox6, "CheckBox6", QT_TR_NOOP("Month End"), 5, 0, 1},
        {&CheckBox24, "CheckBox24", QT_TR_NOOP("Tax Control"), 5, 1, 1},
        {&checkBox32, "checkBox32", QT_TR_NOOP("Add/Modify Clients"), 6, 0, 1},
        {&CheckBox25, "CheckBox25", QT_TR_NOOP("Price Overide"), 6, 1, 1},
        {&CheckBox9, "CheckBox9", QT_TR_NOOP("Merge Clients"), 7, 0, 1},
        {&CheckBox26, "CheckBox26", QT_TR_NOOP("Allow Unvalidated Items"), 7, 1, 1},
        {&CheckBox8, "CheckBox8", QT_TR_NOOP("Purge Clients"), 8, 0, 1},
        {&checkBox37, "checkBox37", QT_TR_NOOP("Sticky Cash Acc"), 8, 1, 1},
        {&CheckBox10, "CheckBox10", QT_TR_NOOP("Manage Inventory"), 9, 0, 1},
        {&CheckBox28, "CheckBox28", QT_TR_NOOP("Select only Table/Room"), 9, 1, 1},
        {&CheckBox11, "CheckBox11", QT_TR_NOOP("Manage Departments"), 10, 0, 1},
        {&CheckBox29, "CheckBox29", QT_TR_NOOP("Allow Refunds"), 10, 1, 1},
        {&CheckBox22, "CheckBox22", QT_TR_NOOP("Manage Suppliers"), 11, 0, 1},
        {&CheckBox23, "CheckBox23", QT_TR_NOOP("Order Stock"), 11, 1, 1},
        {&checkBox33, "checkBox33", QT_TR_NOOP("Access Documents"), 12, 0, 1},
        {&CheckBox7, "CheckBox7", QT_TR_NOOP("Receive Stock"), 12, 1, 1},
        {&CheckBox27, "CheckBox27", QT_TR_NOOP("View Action Report"), 13, 0, 1},
        {&checkBox35, "checkBox35", QT_TR_NOOP("Adjust Rec. Stock Prices"), 13, 1, 1},
        {&CheckBox12, "CheckBox12", QT_TR_NOOP("View Reports"), 14, 0, 1},
        {&checkBox36, "checkBox36", QT_TR_NOOP("View Stock Prices"), 14, 1, 2},
        {&checkBox38, "checkBox38", QT_TR_NOOP("Void Invoices"), 15, 0, 2},
        {&checkBox39, "checkBox39", QT_TR_NOOP("Void Receipts"), 16, 1, 1},
    };
    // Ids follow table order, not columns: CheckBox2 gets 0, CheckBox13 gets 1, CheckBox3 gets 2,
    // and checkBox39 gets 31.
    int id = 0;
    for (const Right& r : boxes) {
        *r.box = make<QCheckBox>(GroupB12, r.name);
        caption(*r.box, r.text);
        rights->addWidget(*r.box, r.row, r.column, r.rowSpan, 1);
        GroupB12Buttons->addButton(*r.box, id++);
    }
    // Starts in row 2, next to the style box, and spans rows 2 to 4, so it lines up with the
    // stretching row.
    grid->addWidget(GroupB12, 2, 2, 3, 1);
}

void PrefsGui::buildPrintersTab()
{
    // Column 0 stacks five printer boxes, then the email settings and the page colours. Column 1
    // holds the logo and the slip code tabs.
    auto* grid = new QGridLayout(tab_3);
    // One printer box: the member slots to fill with their object names, plus what differs between
    // printers. That is the first mode's text, whether Slip40 rather than the first mode starts
    // checked, and an optional preview box with its tip.
    struct Printer {
        QGroupBox** group;
        const char* groupName;
        const char* title;
        QLineEdit** name;
        const char* nameName;
        QPushButton** setup;
        const char* setupName;
        QRadioButton** radios[4];
        const char* radioNames[4];
        const char* firstText;
        bool slip40Checked;
        QCheckBox** preview;
        const char* previewName;
        const char* previewTip;
    };
    // The invoice tip is used once. The receipt tip is shared by the receipt printer and both
    // kitchen printers.
    const char* invoiceTip = QT_TR_NOOP("Enable this to <b>Preview</b> your invoices before printing.<p>You need "
                                        "this enabled if you require email support.");
    const char* receiptTip = QT_TR_NOOP("Enable this to <b>Preview</b> your receipts before printing.<p>You need "
                                        "this enabled if you require email support.");
    // Five printers in screen order. Only Mailing has null preview fields, so it alone gets no
    // preview box. Both kitchen printers start on Slip40; the others start on their first mode.
    const Printer printers[] = {
        {&InvoiceGroupBox, "InvoiceGroupBox", QT_TR_NOOP("Invoice"), &InvoicePr, "InvoicePr", &PushButton20_2,
         "PushButton20_2", {&radioButton3, &radioButton4, &radioButton5, &radioButton27},
         {"radioButton3", "radioButton4", "radioButton5", "radioButton27"}, QT_TR_NOOP("Logo"), false, &checkBox27,
         "checkBox27", invoiceTip},
        {&GroupBox13, "GroupBox13", QT_TR_NOOP("Receipt"), &ReceiptPr, "ReceiptPr", &PushButton20, "PushButton20",
         {&radioButton6, &radioButton7, &radioButton8, &radioButton28},
         {"radioButton6", "radioButton7", "radioButton8", "radioButton28"}, QT_TR_NOOP("Logo"), false, &checkBox28,
         "checkBox28", receiptTip},
        {&GroupBox14, "GroupBox14", QT_TR_NOOP("Mailing"), &MailPr, "MailPr", &PushButton21_2, "PushButton21_2",
         {&radioButton6_2, &radioButton7_2, &radioButton8_2, &radioButton29},
         {"radioButton6_2", "radioButton7_2", "radioButton8_2", "radioButton29"}, QT_TR_NOOP("Logo"), false, nullptr,
         nullptr, nullptr},
        {&GroupBox15, "GroupBox15", QT_TR_NOOP("Kitchen 1"), &LabelPr, "LabelPr", &PushButton22, "PushButton22",
         {&radioButton21, &radioButton7_2_2, &radioButton8_2_2, &radioButton29_2},
         {"radioButton21", "radioButton7_2_2", "radioButton8_2_2", "radioButton29_2"}, QT_TR_NOOP("Off"), true,
         &checkBox28_2, "checkBox28_2", receiptTip},
        {&GroupBox15_2, "GroupBox15_2", QT_TR_NOOP("Kitchen 2"), &KitchenPr, "KitchenPr", &PushButton22_2,
         "PushButton22_2", {&radioButton21_2, &radioButton7_2_2_2, &radioButton8_2_2_2, &radioButton29_2_2},
         {"radioButton21_2", "radioButton7_2_2_2", "radioButton8_2_2_2", "radioButton29_2_2"}, QT_TR_NOOP("Off"), true,
         &checkBox28_2_2, "checkBox28_2_2", receiptTip},
    };
    // Index 0 is null because the first radio takes its text from the printer entry, "Logo" or
    // "Off". Only indexes 1 to 3 are read from this array.
    const char* modeTexts[] = {nullptr, QT_TR_NOOP("Page"), QT_TR_NOOP("Slip80"), QT_TR_NOOP("Slip40")};
    int row = 0;
    // `row` counts the printer boxes, so it is 5 once the loop ends, and the rows below are placed
    // relative to it.
    for (const Printer& p : printers) {
        QGroupBox* g = *p.group = make<QGroupBox>(tab_3, p.groupName);
        caption(g, p.title, TextKind::Title);
        auto* layout = new QGridLayout(g);
        *p.name = make<QLineEdit>(g, p.nameName);
        (*p.name)->setReadOnly(true);
        // The name field is read-only, and its base colour is greyed so it looks different from
        // the editable fields.
        QPalette shade = (*p.name)->palette();
        shade.setColor(QPalette::Base, QColor(0xee, 0xee, 0xee));
        (*p.name)->setPalette(shade);
        *p.setup = make<QPushButton>(g, p.setupName);
        (*p.setup)->setAutoDefault(false);
        caption(*p.setup, QT_TR_NOOP("Setup .."));
        layout->addWidget(label(g, QT_TR_NOOP("Printer")), 0, 0);
        layout->addWidget(*p.name, 0, 1, 1, 4);
        layout->addWidget(*p.setup, 0, 5);
        layout->addWidget(label(g, QT_TR_NOOP("Mode")), 1, 0);
        // The four radios share the printer's group box as parent. Qt's auto-exclusivity therefore
        // allows one checked mode per printer, and printers do not affect each other.
        for (int i = 0; i < 4; ++i) {
            *p.radios[i] = make<QRadioButton>(g, p.radioNames[i]);
            caption(*p.radios[i], i == 0 ? p.firstText : modeTexts[i]);
            layout->addWidget(*p.radios[i], 1, 1 + i);
        }
        (*p.radios[p.slip40Checked ? 3 : 0])->setChecked(true);
        // Only the printers whose entry has a preview slot get the box; it starts checked and sits
        // at column 5 beside the modes.
        if (p.preview) {
            *p.preview = make<QCheckBox>(g, p.previewName);
            caption(*p.preview, QT_TR_NOOP("Preview"));
            caption(*p.preview, p.previewTip, TextKind::ToolTip);
            (*p.preview)->setChecked(true);
            layout->addWidget(*p.preview, 1, 5);
        }
        grid->addWidget(g, row++, 0);
    }
    // The loop records only titles and preview tips, so the mailing printer's own tool tip is
    // added after it.
    caption(GroupBox14, QT_TR_NOOP("This printer is used for <em>Statements</em> and other documents that get mailed."),
            TextKind::ToolTip);

    groupBox15 = make<QGroupBox>(tab_3, "groupBox15");
    caption(groupBox15, QT_TR_NOOP("Email"), TextKind::Title);
    auto* mail = new QGridLayout(groupBox15);
    SmtpServer = make<QLineEdit>(groupBox15, "SmtpServer");
    // The port spin box allows 0 to 10000 and starts at 25. range() sets the range before the
    // value.
    SmtpPort = range(make<QSpinBox>(groupBox15, "SmtpPort"), 0, 10000, 25);
    EmailAddress = make<QLineEdit>(groupBox15, "EmailAddress");
    mail->addWidget(label(groupBox15, QT_TR_NOOP("SMTP Server")), 0, 0);
    mail->addWidget(SmtpServer, 0, 1);
    mail->addWidget(label(groupBox15, QT_TR_NOOP("SMTP Port")), 0, 2);
    mail->addWidget(SmtpPort, 0, 3);
    mail->addWidget(label(groupBox15, QT_TR_NOOP("Email Address")), 1, 0);
    mail->addWidget(EmailAddress, 1, 1, 1, 3);
    // Row 5, directly under the five printer boxes.
    grid->addWidget(groupBox15, row, 0);

    GroupBox16 = make<QGroupBox>(tab_3, "GroupBox16");
    caption(GroupBox16, QT_TR_NOOP("Company Logo"), TextKind::Title);
    auto* logo = new QVBoxLayout(GroupBox16);
    PixmapLabel1 = make<QLabel>(GroupBox16, "PixmapLabel1");
    // Shows the banner made in the constructor. Without scaled contents, the preview keeps the
    // picture's own 126 by 32 size.
    PixmapLabel1->setPixmap(image0);
    PixmapLabel1->setAlignment(Qt::AlignCenter);
    PixmapLabel1->setScaledContents(false);
    PushButton23 = make<QPushButton>(GroupBox16, "PushButton23");
    PushButton23->setAutoDefault(false);
    caption(PushButton23, QT_TR_NOOP("Browse .."));
    logo->addWidget(PixmapLabel1);
    auto* browse = new QHBoxLayout;
    browse->addStretch();
    browse->addWidget(PushButton23);
    browse->addStretch();
    logo->addLayout(browse);
    // The logo box fills rows 0 and 1 of column 1, beside the first two printers.
    grid->addWidget(GroupBox16, 0, 1, 2, 1);

    // A nested tab widget: tab_4 holds the 40-column slip codes, named with the suffix "_2", and
    // tab_5 holds the 80-column ones, with no suffix.
    tabWidget3 = make<QTabWidget>(tab_3, "tabWidget3");
    tab_4 = make<QWidget>(tabWidget3, "tab_4");
    tab_5 = make<QWidget>(tabWidget3, "tab_5");
    tabWidget3->addTab(tab_4, QString());
    tabWidget3->addTab(tab_5, QString());
    // The member slots, in the order buildSlipCodes fills its array. The two lists must stay
    // aligned with it: position 6 is the init field, printerInitEdit_2 and printerInitEdit.
    QLineEdit** slip40[] = {&boldEdit_2,        &boldOffEdit_2,     &doubleEdit_2, &doubleOffEdit_2,
                            &empEdit_2,         &empOffEdit_2,      &printerInitEdit_2, &endOfPageEdit_2,
                            &lineEdit96,        &lineEdit67,        &lineEdit68};
    QLineEdit** slip80[] = {&boldEdit,  &boldOffEdit, &doubleEdit,    &doubleOffEdit, &empEdit,   &empOffEdit,
                            &printerInitEdit, &endOfPageEdit, &lineEdit97, &lineEdit69, &lineEdit70};
    // Zeroed local arrays of 11 slots, the number buildSlipCodes fills: three on/off pairs and
    // five single fields.
    QLineEdit* fields40[11] = {};
    QLineEdit* fields80[11] = {};
    buildSlipCodes(tab_4, fields40, &comboBox9, "_2");
    buildSlipCodes(tab_5, fields80, &comboBox10, "");
    // Copies each new field into its member, so that, for example, boldEdit_2 points at the first
    // 40-column field.
    for (int i = 0; i < 11; ++i) {
        *slip40[i] = fields40[i];
        *slip80[i] = fields80[i];
    }
    // The last rows' fields carry numbered names of their own.
    const char* names40[] = {"lineEdit96", "lineEdit67", "lineEdit68"};
    const char* names80[] = {"lineEdit97", "lineEdit69", "lineEdit70"};
    for (int i = 0; i < 3; ++i) {
        // Positions 8 to 10 are the drawer, cut and logo fields. buildSlipCodes named them
        // kickEdit, cutEdit and logoEdit plus the suffix, so here "kickEdit_2" becomes
        // "lineEdit96" and "kickEdit" becomes "lineEdit97".
        fields40[8 + i]->setObjectName(QLatin1String(names40[i]));
        fields80[8 + i]->setObjectName(QLatin1String(names80[i]));
    }
    // buildSlipCodes creates the bit-image combo boxes without a name, so they are named here.
    comboBox9->setObjectName(QStringLiteral("comboBox9"));
    comboBox10->setObjectName(QStringLiteral("comboBox10"));
    // The slip code tabs fill rows 2 to 5 of column 1, under the logo.
    grid->addWidget(tabWidget3, 2, 1, 4, 1);

    groupBox13 = make<QGroupBox>(tab_3, "groupBox13");
    caption(groupBox13, QT_TR_NOOP("Page Colors"), TextKind::Title);
    auto* colours = new QHBoxLayout(groupBox13);
    const struct {
        QToolButton** button;
        const char* name;
        const char* text;
    } swatches[] = {
        {&TextColor, "TextColor", QT_TR_NOOP("<p align=\"center\">Text</p>")},
        {&RedBg, "RedBg", QT_TR_NOOP("<p align=\"center\">Red\nBackground</p>")},
        {&BlueBg, "BlueBg", QT_TR_NOOP("<p align=\"center\">Blue\nBackground</p>")},
        {&DarkBlueBg, "DarkBlueBg", QT_TR_NOOP("<p align=\"center\">Dark Blue\nBackground</p>")},
    };
    for (const auto& s : swatches) {
        // A stretch goes only between swatches. count() is 0 before the first label, so no stretch
        // leads the row; four swatches give three stretches.
        if (colours->count())
            colours->addStretch();
        colours->addWidget(label(groupBox13, s.text));
        *s.button = make<QToolButton>(groupBox13, s.name);
        (*s.button)->setMinimumWidth(56);
        colours->addWidget(*s.button);
    }
    // Row 6 (row + 1, after the email box) spans both columns, under the slip tabs.
    grid->addWidget(groupBox13, row + 1, 0, 1, 2);
}

// One page of slip codes: the tag rows with an "on" and an "off" field, then one wide field a row.
// `fields` receives, in order: bold, bold off, double, double off, emphasis, emphasis off, init, end of
// page, drawer, cut, logo.
void PrefsGui::buildSlipCodes(QWidget* page, QLineEdit** fields, QComboBox** bitImage, const char* suffix)
{
    // Four columns: on label, on field, off label, off field. The single rows span their field
    // across columns 1 to 3.
    auto* grid = new QGridLayout(page);
    auto tag = [&](const char* text) {
        QLabel* l = label(page, text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setWordWrap(true);
        return l;
    };
    // The object name is the base plus the suffix: "boldEdit" with "_2" gives "boldEdit_2". The
    // QByteArray lives until make() returns, so constData() stays valid for the call.
    auto field = [&](const char* base) {
        const QByteArray name = QByteArray(base) + suffix;
        return make<QLineEdit>(page, name.constData());
    };
    const struct {
        const char* on;
        const char* onName;
        const char* off;
        const char* offName;
    } pairs[] = {
        {QT_TR_NOOP("<b>&lt;b&gt;</b>"), "boldEdit", QT_TR_NOOP("&lt;/b&gt;"), "boldOffEdit"},
        {QT_TR_NOOP("<font size=\"+2\">&lt;d&gt;</font>"), "doubleEdit", QT_TR_NOOP("<font size=\"+2\">&lt;/d&gt;</font>"),
         "doubleOffEdit"},
        {QT_TR_NOOP("<i>&lt;em&gt;</i>"), "empEdit", QT_TR_NOOP("&lt;/em&gt;"), "empOffEdit"},
    };
    // `row` is the grid row and `n` the next slot in `fields`. The caller must pass room for 11,
    // since each pair fills two slots and each single one.
    int row = 0;
    int n = 0;
    for (const auto& p : pairs) {
        grid->addWidget(tag(p.on), row, 0);
        // Each field is stored as it is made, so fields[0] is bold on and fields[1] bold off, in
        // the order the caller's copy loop expects.
        grid->addWidget(fields[n++] = field(p.onName), row, 1);
        grid->addWidget(tag(p.off), row, 2);
        grid->addWidget(fields[n++] = field(p.offName), row, 3);
        ++row;
    }
    const struct {
        const char* text;
        const char* name;
    } singles[] = {
        {QT_TR_NOOP("Printer Init"), "printerInitEdit"}, {QT_TR_NOOP("End of page"), "endOfPageEdit"},
        {QT_TR_NOOP("Cash Draw"), "kickEdit"},           {QT_TR_NOOP("Paper Cut"), "cutEdit"},
        {QT_TR_NOOP("Logo (NV)"), "logoEdit"},
    };
    for (const auto& s : singles) {
        grid->addWidget(tag(s.text), row, 0);
        // Single fields start at column 1 and span three columns, as wide as an on/off pair
        // together.
        grid->addWidget(fields[n++] = field(s.name), row, 1, 1, 3);
        ++row;
    }
    // Row 8, after three pair rows and five single rows, holds the bit-image choice. Its combo box
    // is stored through `bitImage`.
    grid->addWidget(tag(QT_TR_NOOP("Bit Image")), row, 0);
    *bitImage = new QComboBox(page);
    grid->addWidget(*bitImage, row, 1, 1, 3);
}

void PrefsGui::buildMiscTab()
{
    // A two-column grid with rows 0 to 7. The switches, numbers, report preview, server groups and
    // bank notes span both columns.
    auto* grid = new QGridLayout(TabPage);
    auto* switches = new QHBoxLayout;
    const struct {
        QCheckBox** box;
        const char* name;
        const char* text;
    } boxes[] = {
        {&checkBox37_2, "checkBox37_2", QT_TR_NOOP("Qty Check")},
        {&checkBox40, "checkBox40", QT_TR_NOOP("Take Out Change")},
        {&checkBox42, "checkBox42", QT_TR_NOOP("FullScreen")},
        {&checkBox43, "checkBox43", QT_TR_NOOP("Log Actions")},
        {&checkBox45, "checkBox45", QT_TR_NOOP("Print Receipt")},
    };
    for (const auto& b : boxes) {
        *b.box = make<QCheckBox>(TabPage, b.name);
        caption(*b.box, b.text);
        switches->addWidget(*b.box);
    }
    // Of the five switches, only checkBox40 gets a tool tip.
    caption(checkBox40, QT_TR_NOOP("Check this to add a change taken amount to Invoices for take away concerns."),
            TextKind::ToolTip);
    BackupEdit = make<QLineEdit>(TabPage, "BackupEdit");
    caption(BackupEdit,
            QT_TR_NOOP("This is the application that will be used to copy your database backup to a backup medium. In "
                       "the command a <b>%1</b> will be replaced with the backup file name.<p>Kelvarin provides some "
                       "tools, for example <b>/opt/pomerac/bin/mediasave %1</b> will, on Linux, copy the image to "
                       "floppy or stiffy disk. "),
            TextKind::ToolTip);
    switches->addWidget(label(TabPage, QT_TR_NOOP("Backup App.")));
    switches->addWidget(BackupEdit);
    // The five switches, the backup label and the backup command field share row 0.
    grid->addLayout(switches, 0, 0, 1, 2);

    auto* numbers = new QHBoxLayout;
    const struct {
        QLineEdit** edit;
        const char* name;
        const char* text;
    } edits[] = {
        {&RoundingEdit, "RoundingEdit", QT_TR_NOOP("Rounding")},
        {&ArrearsEdit, "ArrearsEdit", QT_TR_NOOP("Interest on Arrears")},
        {&MaxStatementDaysEdit, "MaxStatementDaysEdit", QT_TR_NOOP("Max statement days")},
    };
    for (const auto& e : edits) {
        numbers->addWidget(label(TabPage, e.text));
        *e.edit = make<QLineEdit>(TabPage, e.name);
        (*e.edit)->setFixedWidth(60);
        numbers->addWidget(*e.edit);
    }
    // The stretch keeps the three 60-pixel number fields packed at the left.
    numbers->addStretch();
    grid->addLayout(numbers, 1, 0, 1, 2);

    // Each tuple gives the member slot, object name, label text, lowest value, highest value and
    // starting value. range() applies the bounds before the value, so a start such as 702 is not
    // clamped.
    auto spins = [&](QGroupBox* g, std::initializer_list<std::tuple<QSpinBox**, const char*, const char*, int, int, int>> list) {
        auto* layout = new QHBoxLayout(g);
        for (const auto& [box, name, text, low, high, value] : list) {
            layout->addWidget(label(g, text));
            *box = range(make<QSpinBox>(g, name), low, high, value);
            layout->addWidget(*box);
        }
    };
    groupBox17_2_2 = make<QGroupBox>(TabPage, "groupBox17_2_2");
    caption(groupBox17_2_2, QT_TR_NOOP("Report Preview"), TextKind::Title);
    // For example, Width runs from 256 to 1280 and starts at 652, and Lines runs from 5 to 99 and
    // starts at 36.
    spins(groupBox17_2_2, {{&spinBox3_2, "spinBox3_2", QT_TR_NOOP("Font Size"), 8, 96, 22},
                           {&spinBox9, "spinBox9", QT_TR_NOOP("Scaling"), 1, 8, 2},
                           {&spinBox4_2, "spinBox4_2", QT_TR_NOOP("Width"), 256, 1280, 652},
                           {&spinBox5_2, "spinBox5_2", QT_TR_NOOP("Height"), 256, 1280, 702},
                           {&spinBox10, "spinBox10", QT_TR_NOOP("Lines"), 5, 99, 36}});
    grid->addWidget(groupBox17_2_2, 2, 0, 1, 2);
    groupBox17_2 = make<QGroupBox>(TabPage, "groupBox17_2");
    caption(groupBox17_2, QT_TR_NOOP("Preview Window"), TextKind::Title);
    spins(groupBox17_2, {{&spinBox3, "spinBox3", QT_TR_NOOP("Font Size"), 8, 16, 10},
                         {&spinBox4, "spinBox4", QT_TR_NOOP("Width"), 256, 1280, 590},
                         {&spinBox5, "spinBox5", QT_TR_NOOP("Height"), 256, 1280, 480}});
    grid->addWidget(groupBox17_2, 3, 0);

    buttonModeGroup = make<QGroupBox>(TabPage, "buttonModeGroup");
    caption(buttonModeGroup, QT_TR_NOOP("Button Colour Mode"), TextKind::Title);
    // This group stays exclusive, as QButtonGroup is by default. The ids 0 to 2 follow the order
    // No Colours, Text Colours, Button Colours, so checkedId() gives the mode's index.
    buttonModeButtons = new QButtonGroup(buttonModeGroup);
    buttonModeButtons->setObjectName(QStringLiteral("buttonModeButtons"));
    auto* modes = new QHBoxLayout(buttonModeGroup);
    const char* modeTexts[] = {QT_TR_NOOP("No Colours"), QT_TR_NOOP("Text Colours"), QT_TR_NOOP("Button Colours")};
    QRadioButton** modeButtons[] = {&butColRadio0, &butColRadio1, &butColRadio2};
    const char* modeNames[] = {"butColRadio0", "butColRadio1", "butColRadio2"};
    for (int i = 0; i < 3; ++i) {
        *modeButtons[i] = make<QRadioButton>(buttonModeGroup, modeNames[i]);
        caption(*modeButtons[i], modeTexts[i]);
        buttonModeButtons->addButton(*modeButtons[i], i);
        modes->addWidget(*modeButtons[i]);
    }
    // Button Colours, id 2, starts checked.
    butColRadio2->setChecked(true);
    grid->addWidget(buttonModeGroup, 3, 1);

    // Builds one serial device box: port and speed combo boxes and a DTR-DSR box. The speed label
    // is kept in a member through `speedLabel`; the port label is not.
    auto device = [&](QGroupBox** group, const char* groupName, const char* title, QComboBox** port,
                      const char* portName, const char* portText, QComboBox** speed, const char* speedName,
                      QLabel** speedLabel, const char* speedLabelName, QCheckBox** dsr, const char* dsrName) {
        QGroupBox* g = *group = make<QGroupBox>(TabPage, groupName);
        caption(g, title, TextKind::Title);
        auto* layout = new QGridLayout(g);
        *port = make<QComboBox>(g, portName);
        *speed = make<QComboBox>(g, speedName);
        *speedLabel = label(g, QT_TR_NOOP("Speed"), speedLabelName);
        *dsr = make<QCheckBox>(g, dsrName);
        caption(*dsr, QT_TR_NOOP("DTR-DSR"));
        layout->addWidget(label(g, portText), 0, 0);
        layout->addWidget(*port, 0, 1);
        layout->addWidget(*speedLabel, 1, 0);
        layout->addWidget(*speed, 1, 1);
        layout->addWidget(*dsr, 2, 1);
    };
    // The display pole box and the cash drawer box share row 4, in columns 0 and 1.
    device(&periphGroupBox, "periphGroupBox", QT_TR_NOOP("Epson DM-D Display Pole"), &comboBox4, "comboBox4",
           QT_TR_NOOP("Serial Port"), &comboBox6, "comboBox6", &textLabel1_10, "textLabel1_10", &checkBox30, "checkBox30");
    device(&groupBox19, "groupBox19", QT_TR_NOOP("Cash Drawer"), &comboBox5, "comboBox5", QT_TR_NOOP("Port"), &comboBox7,
           "comboBox7", &textLabel2_7, "textLabel2_7", &checkBox31, "checkBox31");
    grid->addWidget(periphGroupBox, 4, 0);
    grid->addWidget(groupBox19, 4, 1);

    groupBoxSnapScan = make<QGroupBox>(TabPage, "groupBoxSnapScan");
    caption(groupBoxSnapScan, QT_TR_NOOP("SnapScan"), TextKind::Title);
    // The group starts unchecked. Qt disables the children of an unchecked checkable group box, so
    // the server and merchant fields stay read-only until the box is ticked.
    groupBoxSnapScan->setCheckable(true);
    groupBoxSnapScan->setChecked(false);
    auto* snap = new QHBoxLayout(groupBoxSnapScan);
    // Zero margins keep this row as thin as a plain line of fields.
    snap->setContentsMargins(0, 0, 0, 0);
    snapScanServer = make<QLineEdit>(groupBoxSnapScan, "snapScanServer");
    snapScanMerchantId = make<QLineEdit>(groupBoxSnapScan, "snapScanMerchantId");
    snap->addWidget(label(groupBoxSnapScan, QT_TR_NOOP("Server")));
    snap->addWidget(snapScanServer);
    snap->addWidget(label(groupBoxSnapScan, QT_TR_NOOP("Merchant Id")));
    snap->addWidget(snapScanMerchantId);
    grid->addWidget(groupBoxSnapScan, 5, 0, 1, 2);

    groupBox27 = make<QGroupBox>(TabPage, "groupBox27");
    caption(groupBox27, QT_TR_NOOP("Semper"), TextKind::Title);
    groupBox27->setCheckable(true);
    groupBox27->setChecked(false);
    auto* semper = new QHBoxLayout(groupBox27);
    semperServer = make<QLineEdit>(groupBox27, "semperServer");
    // The port is limited to 1000 through 99999 and starts at 1600. The group is checkable and
    // starts unchecked, like the one above.
    semperPort = range(make<QSpinBox>(groupBox27, "semperPort"), 1000, 99999, 1600);
    semperTerm = make<QLineEdit>(groupBox27, "semperTerm");
    semperVers = make<QCheckBox>(groupBox27, "semperVers");
    caption(semperVers, QT_TR_NOOP("Ver 6.1+"));
    semper->addWidget(label(groupBox27, QT_TR_NOOP("Server")));
    semper->addWidget(semperServer);
    semper->addWidget(label(groupBox27, QT_TR_NOOP("Port")));
    semper->addWidget(semperPort);
    semper->addWidget(label(groupBox27, QT_TR_NOOP("Terminal Id")));
    semper->addWidget(semperTerm);
    semper->addWidget(semperVers);
    grid->addWidget(groupBox27, 6, 0, 1, 2);

    groupBox18_2 = make<QGroupBox>(TabPage, "groupBox18_2");
    caption(groupBox18_2, QT_TR_NOOP("Bank Notes"), TextKind::Title);
    auto* notes = new QGridLayout(groupBox18_2);
    QPushButton** buttons[] = {&bankNoteButton1, &bankNoteButton2, &bankNoteButton3,
                               &bankNoteButton4, &bankNoteButton5, &bankNoteButton6};
    QLineEdit** values[] = {&Value1Edit, &Value2Edit, &Value3Edit, &Value4Edit, &Value5Edit, &Value6Edit};
    for (int i = 0; i < 6; ++i) {
        // Names are built from the index: i = 0 gives "bankNoteButton1" and "Value1Edit", matching
        // the member order in `buttons` and `values`.
        const QByteArray button = "bankNoteButton" + QByteArray::number(i + 1);
        const QByteArray value = "Value" + QByteArray::number(i + 1) + "Edit";
        *buttons[i] = make<QPushButton>(groupBox18_2, button.constData());
        (*buttons[i])->setAutoDefault(false);
        *values[i] = make<QLineEdit>(groupBox18_2, value.constData());
        // Two notes per row, three columns each. For i = 3, the row is 1 and the column 3, so the
        // button is at 3, its label at 4 and the value at 5.
        const int row = i / 2;
        const int column = (i % 2) * 3;
        notes->addWidget(*buttons[i], row, column);
        notes->addWidget(label(groupBox18_2, QT_TR_NOOP("Value")), row, column + 1);
        notes->addWidget(*values[i], row, column + 2);
    }
    // Row 7, the last row, spans both columns.
    grid->addWidget(groupBox18_2, 7, 0, 1, 2);
}

void PrefsGui::connectSignals()
{
    // Every sender here is a member assigned by the build steps. A connect with a null sender
    // fails, so this must run after them.
    connect(PushButton12, &QPushButton::clicked, this, &PrefsGui::saveSettings);
    connect(PushButton14, &QPushButton::clicked, this, &PrefsGui::deleteUser);
    connect(PushButton15, &QPushButton::clicked, this, &PrefsGui::updateUser);
    connect(PushButton16, &QPushButton::clicked, this, &PrefsGui::newUser);
    connect(pushButton17, &QPushButton::clicked, this, &PrefsGui::unlockLogin);
    // currentTextChanged passes the new current item's text, or an empty string when the list has
    // no current item.
    connect(ListBox1, &QListWidget::currentTextChanged, this, &PrefsGui::userSelected);
    connect(StyleComboBox, &QComboBox::textActivated, this, &PrefsGui::applyStyle);
    // One activation of the style box triggers two slots: applyStyle with the item's text, and
    // updateUser.
    connect(StyleComboBox, &QComboBox::activated, this, &PrefsGui::updateUser);
    // Choosing a cash account, clicking a right or clicking the touch box goes to updateUser, the
    // same slot as the Update button.
    connect(CashAccComboBox, &QComboBox::activated, this, &PrefsGui::updateUser);
    // idClicked passes the clicked box's id. updateUser takes no argument, so Qt drops the id, and
    // every right routes to the same slot.
    connect(GroupB12Buttons, &QButtonGroup::idClicked, this, &PrefsGui::updateUser);
    connect(checkBox34, &QCheckBox::clicked, this, &PrefsGui::updateUser);
    connect(LangComboBox, &QComboBox::textActivated, this, &PrefsGui::applyLang);
    connect(PushButton20_2, &QPushButton::clicked, this, &PrefsGui::invoicePrinterSetup);
    connect(PushButton20, &QPushButton::clicked, this, &PrefsGui::receiptPrinterSetup);
    connect(PushButton21_2, &QPushButton::clicked, this, &PrefsGui::mailPrinterSetup);
    connect(PushButton22, &QPushButton::clicked, this, &PrefsGui::labelPrinterSetup);
    connect(PushButton22_2, &QPushButton::clicked, this, &PrefsGui::kitchenPrinterSetup);
    connect(PushButton23, &QPushButton::clicked, this, &PrefsGui::logoBrowse);
    // Each of the six note buttons has its own slot, so no id is needed to tell them apart.
    connect(bankNoteButton1, &QPushButton::clicked, this, &PrefsGui::note1Browse);
    connect(bankNoteButton2, &QPushButton::clicked, this, &PrefsGui::note2Browse);
    connect(bankNoteButton3, &QPushButton::clicked, this, &PrefsGui::note3Browse);
    connect(bankNoteButton4, &QPushButton::clicked, this, &PrefsGui::note4Browse);
    connect(bankNoteButton5, &QPushButton::clicked, this, &PrefsGui::note5Browse);
    connect(bankNoteButton6, &QPushButton::clicked, this, &PrefsGui::note6Browse);
    // Each colour swatch button also has its own slot.
    connect(TextColor, &QToolButton::clicked, this, &PrefsGui::TextColorSelect);
    connect(RedBg, &QToolButton::clicked, this, &PrefsGui::RedBgSelect);
    connect(BlueBg, &QToolButton::clicked, this, &PrefsGui::BlueBgSelect);
    connect(DarkBlueBg, &QToolButton::clicked, this, &PrefsGui::DarkBlueBgSelect);
}

// The form's slots do nothing; the dialog overrides them.
void PrefsGui::receiptPrinterSetup() {}
void PrefsGui::saveSettings() {}
void PrefsGui::updateUser() {}
void PrefsGui::newUser() {}
void PrefsGui::mailPrinterSetup() {}
void PrefsGui::applyStyle(const QString&) {}
void PrefsGui::invoicePrinterSetup() {}
void PrefsGui::applyLang(const QString&) {}
void PrefsGui::note1Browse() {}
void PrefsGui::note2Browse() {}
void PrefsGui::note3Browse() {}
void PrefsGui::note4Browse() {}
void PrefsGui::note5Browse() {}
void PrefsGui::note6Browse() {}
void PrefsGui::unlockLogin() {}
void PrefsGui::TextColorSelect() {}
void PrefsGui::RedBgSelect() {}
void PrefsGui::BlueBgSelect() {}
void PrefsGui::DarkBlueBgSelect() {}
void PrefsGui::kitchenPrinterSetup() {}
void PrefsGui::deleteUser() {}
void PrefsGui::labelPrinterSetup() {}
void PrefsGui::logoBrowse() {}
// Fed by ListBox1's currentTextChanged, so an override must handle the empty text sent when the
// list has no current item, for example after it is cleared.
void PrefsGui::userSelected(const QString&) {}
