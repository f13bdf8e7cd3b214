/*
 * Builds the till's main window once its generated widgets exist: it colours and decorates the
 * touch buttons, right-aligns number columns and adds hidden data columns to the sale list. It
 * then creates the objects the window owns (help client, catalogue table, reporter, link socket,
 * rights timer, status-bar clock) and wires their signals. The order matters: the sale-list header
 * is silenced before applySizes() restores the user's widths, and the rights timer starts only
 * after the number checks and price tiers are in place. The destructor closes the link before Qt
 * deletes the socket along with the window's other children.
 */
#include "mainwindow/Sales.h"

#include "catalogue/VendTable.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "mainwindow/HelpClient.h"
#include "reports/Reporter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

Sales* shop = nullptr;

namespace {

const QString kVersion = QStringLiteral("1.6");

// The list cells' look with some columns right-aligned, for rows that are added at any time.
class RightAlignedColumns : public ZqListItemDelegate
{
public:
    RightAlignedColumns(QList<int> columns, QObject* parent)
        : ZqListItemDelegate(parent)
        , m_columns(std::move(columns))
    {
    }

protected:
    // The base call fills the option first, so only the listed columns lose the base alignment and
    // every other column keeps it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        ZqListItemDelegate::initStyleOption(option, index);
        if (m_columns.contains(index.column()))
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    QList<int> m_columns;
};

// The header item and the cells are aligned separately. The delegate keeps cells right-aligned for
// rows added later, and it is parented to the list, so the list deletes it.
void alignRight(QTreeWidget* list, const QList<int>& columns)
{
    for (int column : columns)
        list->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    list->setItemDelegate(new RightAlignedColumns(columns, list));
}

// The format is 10 date characters, two spaces and 5 time characters, 17 in all, which is the
// digit count the clock display is given below.
QString clockText()
{
    return Platform::now().toString(QStringLiteral("yyyy-MM-dd  hh:mm"));
}

} // namespace

Sales::Sales(QWidget* parent, const char* name)
    : SalesGui(parent, name)
{
    typeTables.reserve(17);

    installDir = Settings::text(QStringLiteral("/Global/InstallDir"));

    GroupBox1->hide();
    menuBar()->hide();
    logoLabel->show();
    statusBar()->setFont(QFont(QStringLiteral("Arial"), 20));

    // Command buttons in the touch palettes, numbered 1 to 8.
    const QPalette* palettes[] = {&utils->redPalette,       &utils->greenPalette,     &utils->bluePalette,
                                  &utils->lightBluePalette, &utils->pinkPalette,      &utils->yellowPalette,
                                  &utils->purplePalette,    &utils->lightGreenPalette};
    const struct {
        int palette;
        QPushButton* button;
    } colours[] = {
        {1, PushButton3},   {1, EditPushButton},    {1, pushButton37_2}, {1, pushButton28}, {1, pushButton29},
        {2, PushButton1_2}, {3, PreviewPushButton}, {3, pushButton22},   {4, pushButton23}, {4, PushButton17_2},
        {5, pushButton30},  {5, OrderButton},       {5, PushButton10},   {5, PushButton17}, {6, PushButton4},
        {6, PushButton2_2}, {7, pushButton21},      {8, PushButton5},    {8, PushButton11}, {8, PushButton18},
    };
    // Palette numbers are 1-based, so {3, PreviewPushButton} takes palettes[2], the blue palette.
    for (const auto& c : colours)
        c.button->setPalette(*palettes[c.palette - 1]);
    // Hidden here and shown again further down only when a cash drawer is present.
    pushButton23->hide();

    // The C++ literal halves the backslashes, so the pattern is \\[nN], which the regex reads as
    // one literal backslash followed by n or N.
    newlinePattern.setPattern(QStringLiteral("\\\\[nN]"));

    helpClient = new HelpClient(HelpClient::viewerFolder(installDir + QStringLiteral("/bin")), this);
    helpClient->setArguments(HelpClient::guideArguments(installDir + QStringLiteral("/help/Kelvarin")));

    // Touch-grid pictures; a missing file leaves the button without a picture.
    const QString pictures = installDir + QStringLiteral("/share/Kelvarin/");
    const struct {
        QToolButton* button;
        const char* file;
    } icons[] = {{toolButton1, "dep.png"},
                 {toolButton2, "delete.png"},
                 {toolButton21, "qty.png"},
                 {toolButton3, "prev.png"},
                 {toolButton4, "next.png"}};
    for (const auto& icon : icons)
        icon.button->setIcon(QIcon(QPixmap(pictures + QLatin1String(icon.file))));
    tabWidget3->setTabIcon(0, QIcon(QPixmap(pictures + QStringLiteral("keyboard.png"))));
    tabWidget3->setTabText(0, QStringLiteral("F2"));

    for (QTreeWidget* list : {InvoiceListView, ReceiptListView, QuoteListView, RefundListView})
        alignRight(list, {2});
    alignRight(PayListView, {1});
    alignRight(VendListView, {2, 3});
    // Eleven hidden columns carry the rest of the sale line.
    const int shown = VendListView->columnCount();
    // With 4 visible columns, for example, columns 4 to 14 are added, for 15 in all.
    VendListView->setColumnCount(shown + 11);
    for (int column = shown; column < shown + 11; ++column)
        VendListView->headerItem()->setText(column, QString());
    // Sorting stays off so that lines keep the order in which they were entered.
    VendListView->setSortingEnabled(false);
    QHeaderView* header = VendListView->header();
    // Without this the last hidden column would stretch to fill the list and become visible.
    header->setStretchLastSection(false);
    // Without a minimum of 0 the header's default minimum would keep the zero-width columns
    // visible.
    header->setMinimumSectionSize(0);
    for (int column = shown; column < shown + 11; ++column)
        header->resizeSection(column, 0);
    // Only columns 0 to 12 are made user-resizable, and only those that exist; with 15 columns, 13
    // and 14 keep the default mode.
    for (int column = 0; column <= 12 && column < VendListView->columnCount(); ++column)
        header->setSectionResizeMode(column, QHeaderView::Interactive);

    TotalLCD->setText(utils->numStr(0, 2));
    utils->setDetails(-1);

    // A user flagged for the touch layout starts on tab 1, anyone else on tab 0.
    tabWidget3->setCurrentIndex(Settings::flag(QStringLiteral("/Personal/VendPage/") + utils->user) ? 1 : 0);

    utils->poleDisplay(QStringLiteral("Kelvarin ") + kVersion, QString());

    vendTable = new VendTable(this, nullptr, false, {});
    reporter = new Reporter(this, nullptr);
    pushButton23->setVisible(utils->hasCashDraw());

    semperSocket = new QTcpSocket(this);
    connect(semperSocket, &QTcpSocket::connected, this, &Sales::socketConnected);
    connect(semperSocket, &QTcpSocket::disconnected, this, &Sales::socketConnectionClosed);
    connect(semperSocket, &QTcpSocket::readyRead, this, &Sales::socketReadyRead);
    connect(semperSocket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { socketError(int(error)); });
    permissionTimer = new QTimer(this);
    connect(permissionTimer, &QTimer::timeout, this, &Sales::checkGuiPerms);

    clockDisplay = new QLCDNumber(statusBar());
    clockDisplay->setObjectName(QStringLiteral("clockDisplay"));
    clockDisplay->setDigitCount(17);
    clockDisplay->setMode(QLCDNumber::Dec);
    clockDisplay->setSegmentStyle(QLCDNumber::Flat);
    clockDisplay->setFrameShape(QFrame::NoFrame);
    QPalette clockColours = clockDisplay->palette();
    clockColours.setColor(QPalette::WindowText, QColor(15, 56, 128));
    clockColours.setColor(QPalette::Window, QColor(185, 185, 164));
    clockDisplay->setPalette(clockColours);
    clockDisplay->setAutoFillBackground(true);
    statusBar()->addPermanentWidget(clockDisplay, 0);
    clockDisplay->display(clockText());

    // Widths set from the user's layout are not to be written back; the login lifts the block.
    connect(header, &QHeaderView::sectionResized, this, &Sales::doSizeChanges);
    // This blocks every header signal, not only resizes, until the login lifts the block.
    header->blockSignals(true);

    VendListView->setFont(QFont(Settings::text(QStringLiteral("/Global/ListFont")),
                                Settings::number(QStringLiteral("/Global/ListFontSize")),
                                Utility::fontWeight(Settings::number(QStringLiteral("/Global/ListFontWeight")))));

    // This runs while the header is blocked, so the widths it restores are not stored back through
    // doSizeChanges.
    applySizes();

    checkNumberFields();

    checkPriceTiers();

    // A tick comes every 1000 ms, so with the rights read every fifth tick they are refreshed
    // about every five seconds; ticks arrive only once the event loop runs.
    permissionTimer->start(1000);

    // lineEdit() is null for a non-editable combo box, so ItemComboBox must be editable for these
    // connections to work.
    itemEdit = ItemComboBox->lineEdit();
    connect(itemEdit, &QLineEdit::textChanged, this, &Sales::itemCleanup);
    connect(itemEdit, &QLineEdit::returnPressed, this, &Sales::itemReturnPressed);
    // Return in the cash field posts the receipt straight away, the same as the process command.
    connect(CashAmountEdit, &QLineEdit::returnPressed, this, &Sales::processReceipt);
    editBillKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), this);
    connect(editBillKey, &QShortcut::activated, this, &Sales::editBill);

    WaiterEdit->setEnabled(false);

    showUser();
}

Sales::~Sales()
{
    // This runs before QObject deletes the child socket, so the link is closed while its socket
    // still exists.
    closeConnection();
}
