#include "CatalogueFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include "catalogue/CatalogueStore.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QtTest>

// The catalogue's SQL without a window, as the benchmarks call it: the list with its pictures in one
// query, and the number a new item without a code gets.
class TestCatalogueStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void nextCode_data();
    void nextCode();
    void listItems_data() { TestDatabase::addBackendRows(); }
    void listItems();
};

void TestCatalogueStore::init()
{
    settings = Settings::open();
    settings->clear();
}

void TestCatalogueStore::cleanup()
{
    delete utils;
    utils = nullptr;
    Teardown::closeSettings();
}

void TestCatalogueStore::nextCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("next");
    QTest::newRow("largest up to 99999") << QStringList{"12", "099", "ABC", "100000"} << 100;
    QTest::newRow("99999 itself counts") << QStringList{"99999"} << 100000;
    QTest::newRow("negative ignored") << QStringList{"-5"} << 0;
    QTest::newRow("a name counts as 0") << QStringList{"-5", "X"} << 1;
    QTest::newRow("zero") << QStringList{"0"} << 1;
    QTest::newRow("none") << QStringList{} << 0;
}

void TestCatalogueStore::nextCode()
{
    QFETCH(QStringList, codes);
    QFETCH(int, next);
    QCOMPARE(CatalogueStore::nextCodeOf(codes), next);
}

// The rows of one department or of all, in rank order, code within a rank, each with its label when
// it has an Images row (which may hold no picture); the numbers as stored. One row read by its code
// is the same row; the picture reader gives the picture, or nothing for a label alone.
void TestCatalogueStore::listItems()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    utils = new Utility;
    QVERIFY(utils->initClass(false));
    const QSqlDatabase db = t.db();
    QVERIFY(CatalogueFixture::addItem(db, {"B", "DRINKS", "WATER", 12345.67, 1.5, 2}));
    QVERIFY(CatalogueFixture::addItem(db, {"A", "DRINKS", "COLA", 1, 2, 2}));
    QVERIFY(CatalogueFixture::addItem(db, {"C", "FOOD", "PIE", 1, 2, 1}));
    const QByteArray picture = CatalogueFixture::pictureText();
    QVERIFY(CatalogueFixture::addPicture(db, "B", "AQUA", picture));
    QVERIFY(CatalogueFixture::addPicture(db, "A", "FIZZ", QByteArray("")));

    QStringList rows;
    auto text = [](const CatalogueStore::ListRow& r) {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(r.code, r.description, QString::number(r.cost, 'f', 2), r.label, r.hasImagesRow ? "imaged" : "");
    };
    auto collect = [&](const CatalogueStore::ListRow& r) { rows << text(r); };
    CatalogueStore::Failure failure;
    QVERIFY(CatalogueStore::listItems(db, QString(), collect, &failure));
    QCOMPARE(rows, (QStringList{"C|PIE|1.00||", "A|COLA|1.00|FIZZ|imaged", "B|WATER|12345.67|AQUA|imaged"}));

    CatalogueStore::ListRow one;
    bool found = false;
    QVERIFY(CatalogueStore::listItem(db, QStringLiteral("B"), &one, &found, &failure));
    QVERIFY(found);
    QCOMPARE(text(one), rows.last());
    QVERIFY(CatalogueStore::listItem(db, QStringLiteral("Z"), &one, &found, &failure));
    QVERIFY(!found);
    QByteArray image;
    CatalogueStore::PictureReader reader;
    QVERIFY(reader.read(db, QStringLiteral("B"), &image));
    QCOMPARE(image, picture);
    QVERIFY(reader.read(db, QStringLiteral("A"), &image));
    QVERIFY(image.isEmpty());

    rows.clear();
    QVERIFY(CatalogueStore::listItems(db, QStringLiteral("DRINKS"), collect, &failure));
    QCOMPARE(rows, (QStringList{"A|COLA|1.00|FIZZ|imaged", "B|WATER|12345.67|AQUA|imaged"}));
    rows.clear();
    QVERIFY(CatalogueStore::listItems(db, QStringLiteral("NONE' OR '1'='1"), collect, &failure));
    QVERIFY(rows.isEmpty());
}

KELVARIN_TEST_MAIN(TestCatalogueStore)
#include "tst_cataloguestore.moc"
