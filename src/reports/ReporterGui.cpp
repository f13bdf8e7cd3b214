// The report window's form: widgets, texts and layout. The button slots do nothing here.
#include "reports/ReporterGui.h"

#include "reports/BoldButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>

ReporterGui::ReporterGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // A null name falls back to "ReporterGui" as the object name.
    setObjectName(QLatin1String(name ? name : "ReporterGui"));
    setModal(modal);

    // A grid of a single column: the title in row 0, the list in row 1 and the button row in row
    // 2.
    ReporterGuiLayout = new QGridLayout(this);
    ReporterGuiLayout->setObjectName(QStringLiteral("ReporterGuiLayout"));
    ReporterGuiLayout->setContentsMargins(2, 2, 2, 2);
    ReporterGuiLayout->setSpacing(2);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    QFont titleFont = textLabel1->font();
    titleFont.setPointSize(19);
    titleFont.setBold(true);
    textLabel1->setFont(titleFont);
    textLabel1->setAlignment(Qt::AlignCenter);
    // Plain text, so a report title containing markup characters is shown as written.
    textLabel1->setTextFormat(Qt::PlainText);
    ReporterGuiLayout->addWidget(textLabel1, 0, 0);

    list = new QTreeView(this);
    list->setObjectName(QStringLiteral("list"));
    QPalette listPalette = list->palette();
    listPalette.setColor(QPalette::Base, QColor(195, 195, 195));
    list->setPalette(listPalette);
    // MultiSelection: each click toggles a row without needing modifier keys.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setAllColumnsShowFocus(true);
    list->setRootIsDecorated(false);
    list->header()->setSortIndicatorShown(true);
    ReporterGuiLayout->addWidget(list, 1, 0);

    layout2 = new QHBoxLayout();
    layout2->setObjectName(QStringLiteral("layout2"));
    layout2->setContentsMargins(0, 0, 0, 0);
    layout2->setSpacing(6);
    // pushButton4 (Export) is made before pushButton3 (Close), and the layout places it between
    // Chart and Close.
    pushButton1 = boldButton(this, "pushButton1");
    pushButton2 = boldButton(this, "pushButton2");
    pushButton4 = boldButton(this, "pushButton4");
    pushButton3 = boldButton(this, "pushButton3");
    QPalette closePalette = pushButton3->palette();
    closePalette.setColor(QPalette::ButtonText, Qt::black);
    pushButton3->setPalette(closePalette);
    // Fixed spacers at both ends and expanding spacers between the buttons spread the four buttons
    // across the row.
    layout2->addItem(new QSpacerItem(31, 31, QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout2->addWidget(pushButton1);
    layout2->addItem(new QSpacerItem(125, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2->addWidget(pushButton2);
    layout2->addItem(new QSpacerItem(146, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2->addWidget(pushButton4);
    layout2->addItem(new QSpacerItem(125, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2->addWidget(pushButton3);
    layout2->addItem(new QSpacerItem(31, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
    ReporterGuiLayout->addLayout(layout2, 2, 0);

    // The texts are set before resizing, so minimumSizeHint already accounts for the button
    // captions.
    languageChange();
    // The window opens at 790 by 491, or at its minimum size hint if that is larger in either
    // direction.
    resize(QSize(790, 491).expandedTo(minimumSizeHint()));

    // The slots are virtual, so these connections run the overrides of a subclass such as
    // Reporter.
    connect(pushButton1, &QPushButton::clicked, this, &ReporterGui::printPage);
    connect(pushButton3, &QPushButton::clicked, this, &ReporterGui::closePage);
    connect(pushButton2, &QPushButton::clicked, this, &ReporterGui::chartPage);
    connect(pushButton4, &QPushButton::clicked, this, &ReporterGui::exportPage);
}

ReporterGui::~ReporterGui() = default;

// Sets every visible text through tr(); as a slot it can be run again to retranslate the form.
void ReporterGui::languageChange()
{
    setWindowTitle(tr("Kelvarin Reporter"));
    textLabel1->setText(tr("Reporter"));
    pushButton1->setText(tr("Print"));
    pushButton2->setText(tr("Chart"));
    pushButton4->setText(tr("Export"));
    pushButton3->setText(tr("Close"));
}

// Empty bodies: the buttons do nothing unless a subclass overrides these slots.
void ReporterGui::chartPage() {}
void ReporterGui::printPage() {}
void ReporterGui::closePage() {}
void ReporterGui::exportPage() {}
