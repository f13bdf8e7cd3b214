// The table picker of table service: open bills, free tables and rooms, and accounts to be paid.
#include "till/TableEntry.h"

#include "core/PersonName.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QBuffer>
#include <QGridLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSpacerItem>
#include <QSqlQuery>

namespace {

// Balances at or below this count as settled (open bills, free tables).
constexpr double kOwing = 0.001;
// Accounts owing less than this are not offered for payment.
constexpr double kPayable = 0.01;

// Every picture is drawn on this 68 by 68 transparent square, the size the icon view is given, so
// icons show unscaled.
QPixmap canvas()
{
    QPixmap pixmap(68, 68);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A table seen from the front; red when its account owes.
QPixmap drawTable(bool red)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor top = red ? QColor(220, 30, 30) : QColor(150, 95, 40);
    const QColor edge = red ? QColor(140, 10, 10) : QColor(100, 60, 25);
    p.setBrush(edge);
    p.drawRect(14, 34, 4, 22);
    p.drawRect(50, 34, 4, 22);
    p.setBrush(top);
    p.drawPolygon(QPolygon({{12, 20}, {56, 20}, {66, 32}, {2, 32}}));
    p.setBrush(edge);
    p.drawRect(2, 32, 64, 5);
    p.setBrush(top);
    p.drawRect(5, 37, 5, 28);
    p.drawRect(58, 37, 5, 28);
    return pixmap;
}

// A bed behind a door frame; red when its account owes.
QPixmap drawRoom(bool red)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(red ? QColor(140, 10, 10) : QColor(60, 60, 90), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(3, 3, 62, 62);
    p.setPen(Qt::NoPen);
    p.setBrush(red ? QColor(220, 30, 30) : QColor(70, 110, 180));
    p.drawRect(8, 36, 52, 14);
    p.drawRect(8, 24, 6, 34);
    p.drawRect(54, 40, 6, 18);
    p.setBrush(Qt::white);
    p.drawRoundedRect(16, 28, 14, 8, 3, 3);
    return pixmap;
}

QPixmap picture(const QString& name)
{
    // Built once on first call; a name not in the table gives a null pixmap, and the icon is then
    // empty.
    static const QHash<QString, QPixmap> pictures = {
        {QStringLiteral("table"), drawTable(false)},
        {QStringLiteral("red_table"), drawTable(true)},
        {QStringLiteral("room"), drawRoom(false)},
        {QStringLiteral("red_room"), drawRoom(true)},
    };
    return pictures.value(name);
}

// The window icon: a small table, as PNG data built into the program.
QPixmap windowPicture()
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The drawing is square, so scaling to 32 by 32 keeps all of it; the buffer goes out of
        // scope before the bytes are read back.
        drawTable(false).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
    }
    QPixmap pixmap;
    pixmap.loadFromData(png, "PNG");
    return pixmap;
}

// Icons sort by their key, so tables come before rooms and each kind in numeric order.
class TableItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        // A plain string comparison of addIcon's keys: digits sort before R, so accounts without
        // the prefix come first, and zero padding makes 00009 sort before 00012 as 9 before 12.
        return data(TableEntry::KeyRole).toString() < other.data(TableEntry::KeyRole).toString();
    }
};

QPushButton* touchButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(85, 85);
    QFont font = button->font();
    font.setWeight(Utility::fontWeight(75));
    button->setFont(font);
    return button;
}

} // namespace

TableEntry::TableEntry(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl)
{
    setObjectName(name ? QLatin1String(name) : QStringLiteral("TableEntry"));
    setModal(modal);
    setWindowIcon(windowPicture());

    TableEntryLayout = new QGridLayout(this);
    TableEntryLayout->setObjectName(QStringLiteral("TableEntryLayout"));
    TableEntryLayout->setContentsMargins(11, 11, 11, 11);
    TableEntryLayout->setSpacing(6);

    iconView1 = new QListWidget(this);
    iconView1->setObjectName(QStringLiteral("iconView1"));
    iconView1->setViewMode(QListView::IconMode);
    iconView1->setResizeMode(QListView::Adjust);
    iconView1->setMovement(QListView::Static);
    iconView1->setWordWrap(false);
    iconView1->setIconSize(QSize(68, 68));
    // Each cell is 140 wide and as high as the picture plus two lines of the font the view has
    // now; init sets another font afterwards without changing this grid.
    iconView1->setGridSize(QSize(140, 68 + 2 * QFontMetrics(iconView1->font()).height()));
    TableEntryLayout->addWidget(iconView1, 0, 0, 7, 1);

    pushButton2 = touchButton(this, "pushButton2");
    pushButton4 = touchButton(this, "pushButton4");
    pushButton3 = touchButton(this, "pushButton3");
    pushButton1 = touchButton(this, "pushButton1");
    TableEntryLayout->addWidget(pushButton2, 0, 1);
    TableEntryLayout->addItem(new QSpacerItem(16, 75, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
    TableEntryLayout->addWidget(pushButton4, 2, 1);
    TableEntryLayout->addItem(new QSpacerItem(16, 64, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    TableEntryLayout->addWidget(pushButton3, 4, 1);
    TableEntryLayout->addItem(new QSpacerItem(16, 50, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 1);
    TableEntryLayout->addWidget(pushButton1, 6, 1);

    languageChange();
    TableEntryLayout->activate();
    resize(QSize(800, 600).expandedTo(minimumSizeHint()));

    connect(pushButton2, &QPushButton::clicked, this, &TableEntry::reject);
    connect(pushButton4, &QPushButton::clicked, this, &TableEntry::payInvoice);
    connect(pushButton3, &QPushButton::clicked, this, &TableEntry::payBill);
    connect(pushButton1, &QPushButton::clicked, this, &TableEntry::newTable);
    connect(iconView1, &QListWidget::itemClicked, this, &TableEntry::tableSelected);
    // Return on the icon view chooses the current icon (a double click already chose it by the click).
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // A widget shortcut fires only while the icon view has focus, which init, newTable and
        // payBill each give it after filling.
        auto* shortcut = new QShortcut(key, iconView1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { tableSelected(iconView1->currentItem()); });
    }

    init();
}

QString TableEntry::getValue()
{
    // The full account name addIcon stored under the key of the chosen icon.
    return tableNames.value(selectedKey);
}

void TableEntry::languageChange()
{
    setWindowTitle(tr("Kelvarin"));
    pushButton1->setText(tr("New Table\nF2"));
    pushButton1->setShortcut(QKeySequence(tr("F2")));
    pushButton2->setText(tr("Cancel\nF5"));
    pushButton2->setShortcut(QKeySequence(tr("F5")));
    pushButton4->setText(tr("Pay\nBy Invoice\nF6"));
    pushButton4->setShortcut(QKeySequence(tr("F6")));
    pushButton3->setText(tr("Pay Table\nF8"));
    pushButton3->setShortcut(QKeySequence(tr("F8")));
}

void TableEntry::startView(bool pay)
{
    // payMode decides what a later tableSelected reports: PayChosen in the pay view, Chosen
    // otherwise.
    payMode = pay;
    iconView1->clear();
    // With sorting on, each item added afterwards is placed by TableItem's key order, not by
    // insertion order.
    iconView1->setSortingEnabled(true);
    iconView1->sortItems(Qt::AscendingOrder);
}

void TableEntry::addIcon(const QString& name, const QString& pictureName, int width)
{
    // The key is the name's second space-separated word, zero-padded to width and cut to its last
    // width characters: for second word 7 and width 5 it is 00007, and a name Utility::isTableName
    // rejects gets R in front, R00007.
    const QString number = name.section(QLatin1Char(' '), 1, 1);
    QString key = (QString(width, QLatin1Char('0')) + number).right(width);
    if (!Utility::isTableName(name))
        key.prepend(QLatin1Char('R'));
    auto* item = new TableItem(QIcon(picture(pictureName)), number);
    item->setData(KeyRole, key);
    item->setData(PictureRole, pictureName);
    iconView1->addItem(item);
    tableNames.insert(key, name);
}

void TableEntry::init()
{
    payMode = false;
    QFont font(Settings::text(QStringLiteral("/Global/ListFont")));
    // A list font size below 1 is raised to 1; the same setting, unclamped, is also the spacing
    // between icons.
    font.setPointSize(qMax(1, Settings::number(QStringLiteral("/Global/ListFontSize"))));
    font.setWeight(Utility::fontWeight(Settings::number(QStringLiteral("/Global/ListFontWeight"))));
    font.setItalic(false);
    iconView1->setFont(font);
    iconView1->setSpacing(Settings::number(QStringLiteral("/Global/ListFontSize")));

    // The size saved by resizeEvent comes back here, never below the dialog's minimum.
    resize(qMax(Settings::number(QStringLiteral("/Global/TableSelectWidth")), minimumWidth()),
           qMax(Settings::number(QStringLiteral("/Global/TableSelectHeight")), minimumHeight()));

    pushButton2->setPalette(utils->redPalette);
    pushButton1->setPalette(utils->greenPalette);
    pushButton4->setPalette(utils->pinkPalette);
    pushButton3->setPalette(utils->lightGreenPalette);

    // -1 marks that no icon has been chosen yet.
    selectedKey = QStringLiteral("-1");
    startView(false);

    // In touch mode only the waiter's own bills: those whose waiter names the same person, by the one
    // rule for people's names, which the program applies itself (PersonName).
    const QString waiter = utils->getWaiter();
    // The flag is looked up under the waiter's own name, so each waiter has a setting of their
    // own.
    const bool ownBills = Settings::flag(QStringLiteral("/Personal/VendPage/") + waiter);
    QSqlQuery q(utils->db());
    PersonName::Staff staff;
    if (ownBills && !PersonName::readStaff(q, {}, &staff) && utils->showDBError(q))
        return;
    q.finish();
    if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber,Waiter FROM Invoice WHERE Status='P' ORDER BY MyNumber"))
        && utils->showDBError(q))
        return;
    // Account numbers are gathered first because the same query object is then reused for each
    // client lookup.
    QList<int> accounts;
    while (q.next()) {
        if (!ownBills || PersonName::samePerson(staff.names, waiter, q.value(1).toString()))
            accounts << q.value(0).toInt();
    }
    q.finish();

    for (const int account : std::as_const(accounts)) {
        if (!Sql::exec(q, QStringLiteral("SELECT Name FROM Clients WHERE AccountNumber=:account"),
                       {{QStringLiteral("account"), account}})) {
            if (utils->showDBError(q))
                return;
            continue;
        }
        // An account with no Clients row gets no icon.
        if (!q.next())
            continue;
        const QString name = q.value(0).toString();
        q.finish();
        const bool table = Utility::isTableName(name);
        QString pictureName;
        double balance = 0;
        if (utils->readBalance(account, true, &balance) != Utility::BalanceRead::Read)
            return; // said by the read; a table is not shown as free or settled on a guess
        // An owing account is red whatever its name; a settled one shows as a plain table or room,
        // and a settled account that is neither gets no icon. A balance of 0.0005 is settled,
        // 0.002 owes.
        if (balance > kOwing)
            pictureName = table ? QStringLiteral("red_table") : QStringLiteral("red_room");
        else if (table)
            pictureName = QStringLiteral("table");
        else if (Utility::isRoomName(name))
            pictureName = QStringLiteral("room");
        else
            continue;
        // Five digits of padding here; newTable uses twenty.
        addIcon(name, pictureName, 5);
    }
    iconView1->setFocus();
}

void TableEntry::newTable()
{
    startView(false);
    QSqlQuery q(utils->db());
    // Accounts with a pending invoice are already shown by init, so they are left out of the free
    // list.
    if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber FROM Invoice WHERE Status='P'")) && utils->showDBError(q))
        return;
    QList<int> pending;
    while (q.next())
        pending << q.value(0).toInt();
    q.finish();

    // The names are matched without regard to case, as every database then agrees on them.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Name,AccountNumber FROM Clients WHERE (UPPER(Name) LIKE :table "
                                  "OR UPPER(Name) LIKE :room) ORDER by Name"),
                   {{QStringLiteral("table"), Utility::tableNamePattern()},
                    {QStringLiteral("room"), Utility::roomNamePattern()}})
        && utils->showDBError(q))
        return;
    QList<QPair<QString, int>> candidates;
    while (q.next())
        candidates << qMakePair(q.value(0).toString(), q.value(1).toInt());
    q.finish();

    for (const auto& [name, account] : std::as_const(candidates)) {
        if (pending.contains(account))
            continue;
        const bool table = Utility::isTableName(name);
        double balance = 0;
        if (utils->readBalance(account, true, &balance) != Utility::BalanceRead::Read)
            return; // said by the read; a table is not shown as free on a guess
        // Settled tables and rooms show plain; an owing room shows red, and an owing table is not
        // offered at all.
        if (balance <= kOwing)
            addIcon(name, table ? QStringLiteral("table") : QStringLiteral("room"), 20);
        else if (!table)
            addIcon(name, QStringLiteral("red_room"), 20);
    }
    iconView1->setFocus();
}

void TableEntry::payBill()
{
    startView(true);
    // One row per account with completed invoices; `mine` counts those the current waiter served.
    QSqlQuery q(utils->db());
    // Journal rows described I, joined to their invoice and client, grouped so each account
    // appears once, with how many of its invoices the current waiter served.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Clients.Name, Invoice.AccountNumber, "
                                  "SUM(CASE WHEN Invoice.Waiter=:waiter THEN 1 ELSE 0 END) FROM "
                                  "Journal,Clients,Invoice WHERE "
                                  "Journal.AccountNumber=Clients.AccountNumber "
                                  "AND Journal.MyNumber=Invoice.MyNumber "
                                  "AND Journal.Description='I' "
                                  "GROUP BY Invoice.AccountNumber, Clients.Name ORDER BY Invoice.AccountNumber"),
                   {{QStringLiteral("waiter"), utils->getWaiter()}})
        && utils->showDBError(q))
        return;
    struct Row {
        QString name;
        int account;
        bool mine;
    };
    QList<Row> accounts;
    while (q.next())
        accounts << Row{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt() > 0};
    q.finish();

    for (const Row& row : std::as_const(accounts)) {
        double balance = 0;
        if (utils->readBalance(row.account, true, &balance) != Utility::BalanceRead::Read)
            return; // said by the read
        // Below 0.01 is not payable: a balance of 0.005 is skipped here, though init, with its
        // 0.001 limit, draws that account red.
        if (balance < kPayable)
            continue;
        const bool table = Utility::isTableName(row.name);
        QString pictureName = table ? QStringLiteral("table") : QStringLiteral("room");
        // In this view red marks the current waiter's own accounts, not owing, since every account
        // shown owes.
        if (row.mine)
            pictureName.prepend(QStringLiteral("red_"));
        addIcon(row.name, pictureName, 5);
    }
    iconView1->setFocus();
}

void TableEntry::tableSelected(QListWidgetItem* item)
{
    // Null when Return is pressed while the view has no current item.
    if (!item)
        return;
    // Kept for getValue; payMode is reset so a later selection without another payBill reports
    // Chosen.
    selectedKey = item->data(KeyRole).toString();
    if (payMode) {
        payMode = false;
        done(PayChosen);
    } else {
        done(Chosen);
    }
}

void TableEntry::payInvoice()
{
    // Ends the dialog without choosing an icon; selectedKey keeps whatever it held.
    done(PayByInvoice);
}

void TableEntry::resizeEvent(QResizeEvent* e)
{
    // Every resize is saved, so the next init opens the picker at the last size.
    Settings::write(QStringLiteral("/Global/TableSelectWidth"), e->size().width());
    Settings::write(QStringLiteral("/Global/TableSelectHeight"), e->size().height());
    QDialog::resizeEvent(e);
}
