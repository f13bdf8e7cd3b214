#include "catalogue/VendTable.h"

#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The tables the editor can show; the name goes into the statement, so only these are taken.
const QStringList kTables{QStringLiteral("Inventory")};

} // namespace

VendTable::VendTable(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "VendTable"));
    setModal(modal);

    itemListView = new QTreeWidget(this);
    itemListView->setObjectName(QStringLiteral("itemListView"));
    itemListView->setHeaderLabels({tr("Code"), tr("Description")});
    itemListView->setRootIsDecorated(false);
    codeEdit = new QLineEdit(this);
    codeEdit->setObjectName(QStringLiteral("codeEdit"));
    descriptionEdit = new QLineEdit(this);
    descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));

    auto* fields = new QFormLayout;
    fields->addRow(tr("Code"), codeEdit);
    fields->addRow(tr("Description"), descriptionEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(itemListView);
    layout->addLayout(fields);
}

void VendTable::clear()
{
    codeEdit->clear();
    descriptionEdit->clear();
    if (!m_table.isEmpty())
        selectTable(m_table);
}

bool VendTable::selectTable(const QString& table)
{
    itemListView->clear();
    if (!kTables.contains(table)) {
        m_table.clear();
        return false;
    }
    m_table = table;
    QSqlQuery q(utils->db());
    if (!q.exec(QStringLiteral("SELECT Code, Description FROM ") + table + QStringLiteral(" ORDER BY Code"))) {
        utils->showDBError(q);
        return false;
    }
    QTreeWidgetItem* last = nullptr;
    while (q.next()) {
        auto* row = last ? new ZqListItem(itemListView, last) : new ZqListItem(itemListView);
        row->setText(0, q.value(0).toString());
        row->setText(1, q.value(1).toString());
        last = row;
    }
    return true;
}
