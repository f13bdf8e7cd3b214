// The catalogue editor on the whole catalogue, every tenth item with a touch picture: opened (the list
// loaded and the window drawn), a new item, its deletion and a rank move, each through the editor's
// own buttons and until the window is drawn again. The floors are the statements that read or write
// the same rows, each prepared once: the list's rows and the pictures of the rows on screen; the new
// item's two rows in one transaction and the new row read back; the item's two rows deleted; the two
// ranks exchanged.
#include "Bench.h"
#include "BenchData.h"

#include "catalogue/VendTable.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

namespace Bench {

namespace {

// A picture as a shop's item pictures are: a photograph scaled to the touch button, so noisy enough
// that PNG does not squeeze it to nothing. Sixteen of them, taken in turn.
QList<QByteArray> itemPictures()
{
    QList<QByteArray> pictures;
    QRandomGenerator random(99);
    for (int p = 0; p < 16; ++p) {
        QImage image(56, 56, QImage::Format_RGB32);
        for (int y = 0; y < 56; ++y) {
            for (int x = 0; x < 56; ++x)
                image.setPixel(x, y, qRgb((x * 4 + p * 13) % 256, (y * 4 + p * 29) % 256,
                                          int(random.bounded(64)) + 96));
        }
        pictures << utils->encodeImage(image, 32);
    }
    return pictures;
}

// Writes the Images rows of every tenth item; false with the error on standard error. The picture
// column holds text (Utility::encodeImage), bound as text on every database.
bool addPictures(Context& c, const QSqlDatabase& db)
{
    const QList<QByteArray> pictures = itemPictures();
    SqlTransaction transaction(db);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO Images (Code,Label,Image) VALUES (:code,:label,:image)")))
        return false;
    for (int i = 0; i < c.codes.size(); i += 10) {
        q.bindValue(QStringLiteral(":code"), c.codes.at(i));
        q.bindValue(QStringLiteral(":label"), QStringLiteral("P%1").arg(i));
        q.bindValue(QStringLiteral(":image"), QString::fromLatin1(pictures.at((i / 10) % pictures.size())));
        if (!q.exec()) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return transaction.commit();
}

// Runs the statement prepared in `q` with `values` in order and reads every row it gives; false
// when it failed.
bool runPrepared(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        return false;
    while (q.next())
        q.value(0);
    return true;
}

const QString kListColumns = QStringLiteral(
    "SELECT I.Code,I.Department,I.Description,I.UnitOfMeasure,I.Cost,I.Price,I.Tier1Price,I.Tier2Price,"
    "I.Quantity,P.Label,I.Rank,I.Tax1,I.Tax2,I.Returnable,I.DTR "
    "FROM Inventory I LEFT JOIN Images P ON P.Code=I.Code");

} // namespace

QList<Measured> catalogueEditor(Context& c)
{
    const QSqlDatabase db = c.database->db();
    QList<Measured> rows{
        {QStringLiteral("catalogue editor opened, %1 items, a tenth pictured").arg(c.codes.size()), {},
         QStringLiteral("the list's rows and the shown pictures, prepared once"), {}, {}},
        {QStringLiteral("  New"), {}, QStringLiteral("the item's two rows written, its row read"), {}, {}},
        {QStringLiteral("  Delete"), {}, QStringLiteral("the item's two rows deleted"), {}, {}},
        {QStringLiteral("  rank move"), {}, QStringLiteral("the two ranks exchanged"), {}, {}},
    };
    Measured& opened = rows[0];
    Measured& created = rows[1];
    Measured& deleted = rows[2];
    Measured& moved = rows[3];

    QStringList unexpected;
    // The confirmations are answered "&Yes"; anything else is noted.
    Prompt::setHandler([&unexpected](const Prompt::Request& r) {
        Prompt::Answer answer;
        answer.button = 0;
        if (!r.buttons.value(0).contains(QLatin1String("Yes")))
            unexpected << r.title + QStringLiteral(": ") + r.text;
        return answer;
    });
    utils = new Utility;
    const auto finish = [&]() {
        delete utils;
        utils = nullptr;
        Prompt::setHandler({});
        if (!unexpected.isEmpty())
            rows[0].remark += QStringLiteral("; ") + unexpected.join(QStringLiteral("; "));
        return rows;
    };
    if (!utils->initClass(false)) {
        opened.remark = QStringLiteral("the business services did not load");
        return finish();
    }
    utils->user = QStringLiteral("Sam");
    c.note(QStringLiteral("picturing every tenth of %1 items").arg(c.codes.size()));
    // Two items at the end of the rank order take turns moving; the rest share rank 0.
    const QString first = c.codes.value(1), second = c.codes.value(2);
    // The floor's rank exchange works on two others.
    const QString floorFirst = c.codes.value(3), floorSecond = c.codes.value(4);
    QSqlQuery setup(db);
    if (!addPictures(c, db)
        || !Sql::exec(setup, QStringLiteral("UPDATE Inventory SET Rank=:rank WHERE Code=:code"),
                      {{QStringLiteral("rank"), 1}, {QStringLiteral("code"), first}})
        || !Sql::exec(setup, QStringLiteral("UPDATE Inventory SET Rank=:rank WHERE Code=:code"),
                      {{QStringLiteral("rank"), 2}, {QStringLiteral("code"), second}})) {
        opened.remark = QStringLiteral("the pictures could not be written");
        return finish();
    }
    analyze(db, QStringLiteral("Inventory, Images"));

    // The floors' statements, prepared once.
    QSqlQuery list(db), picture(db), newItem(db), newPicture(db), readRow(db), dropPicture(db), dropItem(db),
        setRank(db);
    list.setForwardOnly(true);
    readRow.setForwardOnly(true);
    const bool prepared =
        list.prepare(kListColumns + QStringLiteral(" ORDER BY I.Rank,I.Code"))
        && picture.prepare(QStringLiteral("SELECT Image FROM Images WHERE Code=?"))
        && newItem.prepare(QStringLiteral(
            "INSERT INTO Inventory (Code,Department,Description,UnitOfMeasure,Price,MarkUp,Tier1Price,Tier1MarkUp,"
            "Tier2Price,Tier2MarkUp,Cost,Quantity,ReOrder,ToQuantity,OnOrder,Supplier,Tax1,Tax2,Returnable,Rank,DTR) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))
        && newPicture.prepare(QStringLiteral("INSERT INTO Images (Code,Label,Image) VALUES (?,?,?)"))
        && readRow.prepare(kListColumns + QStringLiteral(" WHERE I.Code=?"))
        && dropPicture.prepare(QStringLiteral("DELETE FROM Images WHERE Code=?"))
        && dropItem.prepare(QStringLiteral("DELETE FROM Inventory WHERE Code=?"))
        && setRank.prepare(QStringLiteral("UPDATE Inventory SET Rank=? WHERE Code=?"));
    if (!prepared) {
        opened.remark = QStringLiteral("the floor's statements did not prepare");
        return finish();
    }

    const double before = residentMb();
    double openMb = 0;
    {
        VendTable editor(nullptr, nullptr, false, {});
        editor.resize(1024, 768);
        editor.show();
        QCoreApplication::processEvents();
        // The whole catalogue: "No Filter".
        editor.clear();
        editor.comboBox3->setCurrentIndex(editor.comboBox3->count() - 1);
        auto field = [&editor](const char* name) { return editor.findChild<QLineEdit*>(QLatin1String(name)); };
        auto click = [&editor](const char* name) {
            if (auto* button = editor.findChild<QPushButton*>(QLatin1String(name)))
                button->click();
        };
        auto select = [&editor](const QString& code) {
            const QList<QTreeWidgetItem*> found =
                editor.ListView->findItems(code, Qt::MatchExactly, VendTable::CodeColumn);
            for (QTreeWidgetItem* row : found) {
                if (!row->isHidden()) {
                    editor.ListView->setCurrentItem(row);
                    return true;
                }
            }
            return false;
        };
        const int runs = qMax(1, c.options.reports);
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            editor.clear();
            editor.selectTable(QStringLiteral("Inventory"));
            editor.grab();
            opened.samples << elapsedMs(timer);
            openMb = qMax(openMb, residentMb() - before);

            // The floor reads what the list shows: every row, and the pictures of the rows on screen.
            QStringList onScreen;
            for (QTreeWidgetItem* row = editor.ListView->itemAt(0, 0);
                 row && editor.ListView->visualItemRect(row).top() < editor.ListView->viewport()->height();
                 row = editor.ListView->itemBelow(row))
                onScreen << row->text(VendTable::CodeColumn);
            timer.restart();
            bool ok = runPrepared(list, {});
            for (const QString& code : std::as_const(onScreen))
                ok = ok && runPrepared(picture, {code});
            if (ok)
                opened.floor << elapsedMs(timer);
        }
        opened.remark = QStringLiteral("memory above the program's own with the editor open: %1 MB")
                            .arg(openMb, 0, 'f', 0);

        const QString image = QString::fromLatin1(itemPictures().value(0));
        for (int r = 0; r < runs; ++r) {
            // New, through the form; then Delete of that item.
            const QString code = QStringLiteral("B%1").arg(r);
            editor.clear();
            field("CodeEdit")->setText(code);
            field("DescriptionEdit")->setText(QStringLiteral("BENCH ITEM %1").arg(r));
            field("CostEdit")->setText(QStringLiteral("1.00"));
            QElapsedTimer timer;
            timer.start();
            click("NewButton");
            editor.grab();
            created.samples << elapsedMs(timer);

            if (select(code)) {
                timer.restart();
                click("DeleteButton");
                editor.grab();
                deleted.samples << elapsedMs(timer);
            } else {
                created.remark = QStringLiteral("the new item was not in the list");
            }

            // A rank move of the same item, down and back up in turn.
            if (select(first)) {
                timer.restart();
                click(r % 2 ? "pushButton6" : "pushButton7");
                editor.grab();
                moved.samples << elapsedMs(timer);
            }

            const QString floorCode = QStringLiteral("F%1").arg(r);
            bool ok = false;
            timer.restart();
            {
                SqlTransaction transaction(db);
                const QString none = QStringLiteral(""); // empty, not NULL
                ok = runPrepared(newItem, {floorCode, QStringLiteral("GROCERY"), QStringLiteral("FLOOR ITEM"), none,
                                           1.5, 1.5, 1.4, 1.4, 1.3, 1.3, 1.0, 0.0, 0.0, 0.0, 0.0, none,
                                           QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("N"), 3, 0})
                     && runPrepared(newPicture, {floorCode, none, image}) && transaction.commit()
                     && runPrepared(readRow, {floorCode});
            }
            if (ok)
                created.floor << elapsedMs(timer);
            timer.restart();
            {
                SqlTransaction transaction(db);
                ok = runPrepared(dropPicture, {floorCode}) && runPrepared(dropItem, {floorCode})
                     && transaction.commit();
            }
            if (ok)
                deleted.floor << elapsedMs(timer);
            timer.restart();
            {
                SqlTransaction transaction(db);
                ok = runPrepared(setRank, {r % 2 ? 3 : 4, floorFirst}) && runPrepared(setRank, {r % 2 ? 4 : 3, floorSecond})
                     && transaction.commit();
            }
            if (ok)
                moved.floor << elapsedMs(timer);
        }
    }
    moved.remark = QStringLiteral("memory above the program's own after the editor closed: %1 MB")
                       .arg(residentMb() - before, 0, 'f', 0);
    return finish();
}

} // namespace Bench
