// The preview form of the document engine: its widgets, texts and layout. The slots do nothing here;
// `DocPrint` gives them their work.
#include "documents/DocPrintGui.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>

DocPrintGui::DocPrintGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // A null name gives the object the class name.
    setObjectName(QLatin1String(name ? name : "DocPrintGui"));
    setModal(modal);
    setSizeGripEnabled(true);

    DocPrintGuiLayout = new QGridLayout(this);
    DocPrintGuiLayout->setObjectName(QStringLiteral("DocPrintGuiLayout"));
    DocPrintGuiLayout->setContentsMargins(4, 4, 4, 4);
    DocPrintGuiLayout->setSpacing(6);

    view = new QTextBrowser(this);
    view->setObjectName(QStringLiteral("view"));
    // The grid has one column: viewer in row 0, separator in row 1, mode box and buttons in row 2.
    DocPrintGuiLayout->addWidget(view, 0, 0);

    frame3 = new QFrame(this);
    frame3->setObjectName(QStringLiteral("frame3"));
    frame3->setFrameShape(QFrame::HLine);
    frame3->setFrameShadow(QFrame::Raised);
    DocPrintGuiLayout->addWidget(frame3, 1, 0);

    layout2 = new QHBoxLayout();
    layout2->setObjectName(QStringLiteral("layout2"));
    layout2->setContentsMargins(0, 0, 0, 0);
    layout2->setSpacing(6);

    comboBox1 = new QComboBox(this);
    comboBox1->setObjectName(QStringLiteral("comboBox1"));
    layout2->addWidget(comboBox1);
    layout2->addItem(new QSpacerItem(16, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    QFont bold = font();
    bold.setBold(true);
    // All four buttons share the bold font and take a standard icon of the current style.
    const auto makeButton = [this, &bold](const char* objectName, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(objectName));
        button->setFont(bold);
        button->setIcon(style()->standardIcon(icon));
        return button;
    };
    pushButton1 = makeButton("pushButton1", QStyle::SP_DialogSaveButton);
    // Print is the dialog's default, so Enter prints; Process and Email turn off autoDefault so
    // focus on them does not take Enter, while Close keeps it.
    pushButton1->setDefault(true);
    pushButton2 = makeButton("pushButton2", QStyle::SP_DialogApplyButton);
    pushButton2->setAutoDefault(false);
    pushButton3 = makeButton("pushButton3", QStyle::SP_ArrowRight);
    pushButton3->setAutoDefault(false);
    pushButton4 = makeButton("pushButton4", QStyle::SP_DialogCloseButton);

    layout2->addWidget(pushButton1);
    layout2->addItem(new QSpacerItem(50, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2->addWidget(pushButton2);
    layout2->addItem(new QSpacerItem(50, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2->addWidget(pushButton3);
    layout2->addItem(new QSpacerItem(50, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2->addWidget(pushButton4);
    layout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    DocPrintGuiLayout->addLayout(layout2, 2, 0);

    // The texts are set before the resize, so the minimum size hint includes them; the starting
    // size is 683 by 718 unless the hint is larger.
    languageChange();
    resize(QSize(683, 718).expandedTo(minimumSizeHint()));

    // The slots are virtual and empty here; a subclass's overrides are what run on a click.
    connect(pushButton1, &QPushButton::clicked, this, &DocPrintGui::printPage);
    connect(pushButton2, &QPushButton::clicked, this, &DocPrintGui::processPage);
    connect(pushButton3, &QPushButton::clicked, this, &DocPrintGui::emailPage);
    connect(pushButton4, &QPushButton::clicked, this, &DocPrintGui::closePage);
    // qOverload picks the index form of activated, the number the mode slot switches on.
    connect(comboBox1, qOverload<int>(&QComboBox::activated), this, &DocPrintGui::mode_activated);

    setTabOrder(pushButton1, pushButton2);
    setTabOrder(pushButton2, pushButton3);
    setTabOrder(pushButton3, pushButton4);
    // Tab goes through the buttons left to right and then to the viewer.
    setTabOrder(pushButton4, view);
}

DocPrintGui::~DocPrintGui() = default;

void DocPrintGui::fitDocument()
{
    const QSizeF contents = view->document()->size();
    // Resizes the dialog to the rendered document plus 60 pixels each way for the frame and the
    // button row.
    resize(qRound(contents.width()) + 60, qRound(contents.height()) + 60);
}

void DocPrintGui::mode_activated(int) {}

void DocPrintGui::languageChange()
{
    setWindowTitle(tr("Preview"));
    const QStringList modes = {tr("Default"), tr("Slip80"), tr("slip40"), tr("Page")};
    // A later language change renames the four entries in place, so the chosen mode stays; the
    // first call, from the constructor, fills the empty box. The order gives indices 0 Default, 1
    // Slip80, 2 slip40, 3 Page.
    if (comboBox1->count() == modes.size()) {
        for (int i = 0; i < modes.size(); ++i)
            comboBox1->setItemText(i, modes.at(i));
    } else {
        comboBox1->clear();
        comboBox1->addItems(modes);
    }
    // A button's text sets its shortcut to the text's mnemonic: the accelerators come after the texts.
    pushButton1->setText(tr("F8 Print"));
    pushButton1->setShortcut(QKeySequence(Qt::Key_F8));
    pushButton2->setText(tr("F5 Process"));
    pushButton2->setShortcut(QKeySequence(Qt::Key_F5));
    // Email and Close get no key of their own.
    pushButton3->setText(tr("Email"));
    pushButton4->setText(tr("Close"));
}

void DocPrintGui::printPage() {}
void DocPrintGui::emailPage() {}
void DocPrintGui::processPage() {}
void DocPrintGui::closePage() {}
