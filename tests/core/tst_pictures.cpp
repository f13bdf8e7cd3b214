#include "TestDatabase.h"
#include "TestMain.h"

#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

// Pictures as the text of the picture columns and back: the stored form, the two escape forms a
// database may leave, damaged texts, scaling for a button and the caption picture.
class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void encodedTextIsPlain();
    void depths_data();
    void depths();
    void nullPictureGivesEmptyText();
    void storedPictureReadsBack_data();
    void storedPictureReadsBack();
    void bothEscapeFormsDecode_data();
    void bothEscapeFormsDecode();
    void textWithoutPicture_data();
    void textWithoutPicture();
    void pictureIsScaledToFit_data();
    void pictureIsScaledToFit();
    void captionPicture();
    void captionFollowsTheTouchFont();
};

namespace {

// Random pixels: the PNG data of such a picture holds every byte value.
QImage noise(int width, int height, bool translucent = false)
{
    QImage image(width, height, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(20260314);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const quint32 v = random.generate();
            image.setPixel(x, y, translucent ? v : (v | 0xff000000u));
        }
    }
    return image;
}

// The PNG data the encoder writes for a 32-bit picture.
QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        .save(&buffer, "PNG", 80);
    return png;
}

int distinctBytes(const QByteArray& data)
{
    QSet<uchar> seen;
    for (const char c : data)
        seen.insert(uchar(c));
    return int(seen.size());
}

// The text a MySQL literal leaves of the stored form: one backslash of each pair. With `everyOther`,
// only every other escape is collapsed.
QByteArray collapsed(const QByteArray& text, bool everyOther = false)
{
    QByteArray out;
    bool collapse = true;
    for (int i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            if (!collapse)
                out.append('\\');
            ++i;
            if (everyOther)
                collapse = !collapse;
        }
    }
    return out;
}

// The first pixel (x, y) where two pictures differ, as text; empty when they are equal.
QString firstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < e.height(); ++y) {
        for (int x = 0; x < e.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y))
                return QStringLiteral("pixel %1,%2 is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(e.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

#define COMPARE_PICTURE(actual, expected)                                                                              \
    do {                                                                                                               \
        const QString difference_ = firstDifference((actual), (expected));                                             \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                                      \
    } while (false)

// Decodes at the picture's own size plus the 20 pixels the decoder keeps free, so nothing is scaled.
QImage decodeAtOwnSize(const Utility& u, const QByteArray& text, const QSize& size)
{
    return u.decodeImage(text.constData(), int(text.size()), QString(), size.width(), size.height() + 20);
}

// Pixels that the caption picture shows as drawn text: opaque and dark.
struct Ink {
    int pixels = 0;
    QRect bounds;
};

Ink inkOf(const QImage& picture)
{
    Ink ink;
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const QRgb c = p.pixel(x, y);
            if (qAlpha(c) == 255 && qGray(c) < 128) {
                ++ink.pixels;
                ink.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

} // namespace

void TestPictures::init()
{
    settings = Settings::open();
}

void TestPictures::cleanup()
{
    settings->clear();
    delete settings;
    settings = nullptr;
}

void TestPictures::encodedTextIsPlain()
{
    Utility u;
    const QImage picture = noise(48, 48);
    const QByteArray png = pngOf(picture);
    QCOMPARE(distinctBytes(png), 256);

    const QByteArray text = u.encodeImage(picture, 32);

    // The PNG signature 137 80 78 71 13 10 26 10.
    QVERIFY2(text.startsWith(QByteArray("x89PNG\\\\2\\\\1\x1a\\\\1")), text.left(16).constData());

    // Byte by byte as the stored form has it.
    static const char* const kEscapes[] = {"\\\\0", "\\\\1", "\\\\2", "\\\\3", "\\\\4", "\\\\5", "\\\\6"};
    static const uchar kEscaped[] = {0, 10, 13, 92, 39, 34, 120};
    QByteArray expected;
    for (const char c : png) {
        const uchar byte = uchar(c);
        const uchar* escaped = std::find(std::begin(kEscaped), std::end(kEscaped), byte);
        if (escaped != std::end(kEscaped))
            expected += kEscapes[escaped - std::begin(kEscaped)];
        else if (byte >= 128)
            expected += 'x' + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            expected += c;
    }
    QCOMPARE(text, expected);

    // Safe between quotes and in an 8-bit text: no quote, no NUL, nothing above 127, and every
    // backslash is part of a pair before a digit 0 to 6.
    for (int i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        QVERIFY2(c != '\'' && c != '"' && c != 0 && c < 128, qPrintable(QStringLiteral("byte %1 at %2").arg(c).arg(i)));
        if (c == '\\') {
            QVERIFY2(i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] >= '0' && text[i + 2] <= '6',
                     qPrintable(QStringLiteral("stray backslash at %1").arg(i)));
            i += 2;
        }
    }
    QVERIFY(text.size() <= 3 * png.size());
}

void TestPictures::depths_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("depth");

    // Each picture survives its depth unchanged, so what comes back must equal it.
    QImage blackWhite(17, 9, QImage::Format_RGB32);
    blackWhite.fill(Qt::white);
    for (int x = 0; x < 17; x += 2)
        blackWhite.setPixel(x, x % 9, qRgb(0, 0, 0));
    QImage fewColours(20, 10, QImage::Format_RGB32);
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 10; ++y)
            fewColours.setPixel(x, y, x < 10 ? qRgb(200, 30, 40) : qRgb(10, 90, 250));
    }
    QImage translucent(16, 16, QImage::Format_ARGB32);
    translucent.fill(Qt::transparent);
    for (int i = 0; i < 16; ++i)
        translucent.setPixel(i, i, qRgba(255, 128, 0, 255));
    translucent.setPixel(0, 15, qRgba(0, 0, 255, 64));

    QTest::newRow("32, opaque") << noise(24, 24) << 32;
    QTest::newRow("32, transparency kept") << translucent << 32;
    QTest::newRow("24") << noise(24, 24) << 24;
    QTest::newRow("8") << fewColours << 8;
    QTest::newRow("1") << blackWhite << 1;
    QTest::newRow("depth without a format keeps the picture") << translucent << 7;
}

void TestPictures::depths()
{
    QFETCH(QImage, picture);
    QFETCH(int, depth);
    Utility u;
    const QByteArray text = u.encodeImage(picture, depth);
    QVERIFY(!text.isEmpty());
    COMPARE_PICTURE(decodeAtOwnSize(u, text, picture.size()), picture);
}

void TestPictures::nullPictureGivesEmptyText()
{
    Utility u;
    QVERIFY(u.encodeImage(QImage(), 32).isEmpty());
    QVERIFY(u.decodeImage("", 0, QString(), 56, 56).isNull());
}

void TestPictures::storedPictureReadsBack_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("bound");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        QTest::newRow(qPrintable(TestDatabase::backendName(b) + QStringLiteral(", bound"))) << b << true;
        // As earlier stations wrote it: the text between quotes in the statement.
        QTest::newRow(qPrintable(TestDatabase::backendName(b) + QStringLiteral(", in a literal"))) << b << false;
    }
}

void TestPictures::storedPictureReadsBack()
{
    QFETCH(Backend, backend);
    QFETCH(bool, bound);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    Utility u;

    const QImage picture = noise(48, 48);
    QCOMPARE(distinctBytes(pngOf(picture)), 256);
    const QByteArray text = u.encodeImage(picture, 32);

    QSqlQuery q(t.db());
    if (bound) {
        QVERIFY2(Sql::exec(q, QStringLiteral("INSERT INTO Images (Code, Label, Image) VALUES (:code, :label, :image)"),
                           {{QStringLiteral("code"), QStringLiteral("4006381333931")},
                            {QStringLiteral("label"), QStringLiteral("Noise")},
                            {QStringLiteral("image"), QString::fromLatin1(text)}}),
                 qPrintable(q.lastError().text()));
    } else {
        const QByteArray sql =
            "INSERT INTO Images (Code, Label, Image) VALUES ('4006381333931', 'Noise', '" + text + "')";
        QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
    }

    QVERIFY2(Sql::exec(q, QStringLiteral("SELECT Image FROM Images WHERE Code = :code"),
                       {{QStringLiteral("code"), QStringLiteral("4006381333931")}}),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    const QByteArray stored = q.value(0).toByteArray();
    q.finish();

    // A bound value is kept as written everywhere; a MySQL literal takes one backslash of each pair.
    QCOMPARE(stored, !bound && backend == Backend::MariaDb ? collapsed(text) : text);
    COMPARE_PICTURE(decodeAtOwnSize(u, stored, picture.size()), picture);
}

void TestPictures::bothEscapeFormsDecode_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("form");
    // The form a text was stored in does not follow the driver in use: both are read under each.
    for (const char* driver : {"QSQLITE", "QMYSQL3", "QPSQL7"}) {
        for (const char* form : {"as written", "one backslash", "mixed"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(driver), QLatin1String(form))))
                << QString::fromLatin1(driver) << QString::fromLatin1(form);
    }
}

void TestPictures::bothEscapeFormsDecode()
{
    QFETCH(QString, driver);
    QFETCH(QString, form);
    Settings::write(QStringLiteral("/Global/DBDriver"), driver);
    Utility u;

    const QImage picture = noise(32, 32);
    const QByteArray written = u.encodeImage(picture, 32);
    QByteArray text = written;
    if (form == QLatin1String("one backslash"))
        text = collapsed(written);
    else if (form == QLatin1String("mixed"))
        text = collapsed(written, true);
    QVERIFY(form == QLatin1String("as written") || text.size() < written.size());

    COMPARE_PICTURE(decodeAtOwnSize(u, text, picture.size()), picture);
}

void TestPictures::textWithoutPicture_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("caption");
    const char* const sources[] = {
        "null pointer",
        "empty",
        "words",
        "cut inside an escape",
        "cut after a backslash",
        "cut inside a hexadecimal pair",
    };
    for (const char* source : sources) {
        QTest::newRow(source) << QString::fromLatin1(source) << QString();
        QTest::newRow(qPrintable(QLatin1String(source) + QStringLiteral(", caption")))
            << QString::fromLatin1(source) << QStringLiteral("Cappuccino");
    }
}

void TestPictures::textWithoutPicture()
{
    QFETCH(QString, source);
    QFETCH(QString, caption);
    Utility u;
    const QByteArray written = u.encodeImage(noise(20, 20), 32);

    // Texts cut short inside the pixel data (the reader does not need the last chunk of a PNG file).
    const qsizetype middle = written.size() / 2;
    QByteArray text;
    if (source == QLatin1String("words"))
        text = "PNG picture of a cup";
    else if (source == QLatin1String("cut inside an escape"))
        text = written.left(written.indexOf("\\\\", middle) + 2);
    else if (source == QLatin1String("cut after a backslash"))
        text = written.left(written.indexOf("\\\\", middle) + 1);
    else if (source == QLatin1String("cut inside a hexadecimal pair"))
        text = written.left(written.indexOf('x', middle) + 2);
    QVERIFY(!source.startsWith(QLatin1String("cut")) || text.size() > middle);

    // An exactly sized copy, so a read past the given length does not find a terminator.
    const std::vector<char> bytes(text.begin(), text.end());
    const char* data = source == QLatin1String("null pointer") ? nullptr : bytes.data();
    const QImage result = u.decodeImage(data, int(bytes.size()), caption, 90, 70);

    if (caption.isEmpty()) {
        QVERIFY(result.isNull());
    } else {
        QVERIFY(!result.isNull());
        QCOMPARE(result.size(), QSize(90, 70));
        QVERIFY(inkOf(result).pixels > 0);
    }
}

void TestPictures::pictureIsScaledToFit_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QSize>("button");
    QTest::addColumn<QSize>("expected");
    // The picture fits width x (height - 20) with its proportions kept, grown or shrunk.
    QTest::newRow("small and wide, grown to the width") << QSize(10, 5) << QSize(56, 56) << QSize(56, 28);
    QTest::newRow("large and tall, shrunk to the height") << QSize(100, 300) << QSize(56, 56) << QSize(12, 36);
    QTest::newRow("large and wide, shrunk to the width") << QSize(400, 100) << QSize(56, 56) << QSize(56, 14);
    QTest::newRow("square in a square button") << QSize(40, 40) << QSize(56, 56) << QSize(36, 36);
    QTest::newRow("exact fit") << QSize(80, 40) << QSize(80, 60) << QSize(80, 40);
}

void TestPictures::pictureIsScaledToFit()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QSize, button);
    QFETCH(QSize, expected);
    Utility u;

    // Red on the left, blue on the right: the scaled picture keeps its sides.
    QImage picture(pictureSize, QImage::Format_RGB32);
    for (int x = 0; x < pictureSize.width(); ++x) {
        for (int y = 0; y < pictureSize.height(); ++y)
            picture.setPixel(x, y, x < pictureSize.width() / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    const QByteArray text = u.encodeImage(picture, 32);
    // A caption does not replace a picture that loads.
    const QImage result =
        u.decodeImage(text.constData(), int(text.size()), QStringLiteral("Tea"), button.width(), button.height());

    QCOMPARE(result.size(), expected);
    const int y = expected.height() / 2;
    QCOMPARE(QColor(result.pixel(expected.width() / 4, y)), QColor(Qt::red));
    QCOMPARE(QColor(result.pixel(expected.width() * 3 / 4, y)), QColor(Qt::blue));
}

void TestPictures::captionPicture()
{
    Utility u;
    const QImage short_ = u.decodeImage("", 0, QStringLiteral("Espresso"), 100, 60);
    QVERIFY(!short_.isNull());
    QCOMPARE(short_.size(), QSize(100, 60));
    // Only the text is opaque: the background is cleared from the corners in.
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59)})
        QCOMPARE(qAlpha(short_.pixel(corner)), 0);
    const Ink ink = inkOf(short_);
    QVERIFY(ink.pixels > 20);
    // Centred both ways.
    QVERIFY2(
        qAbs(ink.bounds.center().x() - 50) <= 3 && qAbs(ink.bounds.center().y() - 30) <= 3,
        qPrintable(QStringLiteral("text centred at %1,%2").arg(ink.bounds.center().x()).arg(ink.bounds.center().y())));

    // A caption wider than the picture breaks, even inside a word, onto further lines.
    const QImage long_ = u.decodeImage("", 0, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 50, 120);
    QCOMPARE(long_.size(), QSize(50, 120));
    const Ink wrapped = inkOf(long_);
    QFont font(Settings::text(QStringLiteral("/Global/TouchFont")),
               Settings::number(QStringLiteral("/Global/TouchFontSize")));
    font.setBold(true);
    QVERIFY2(wrapped.bounds.height() > QFontMetrics(font).height(),
             qPrintable(QStringLiteral("text %1 pixels high").arg(wrapped.bounds.height())));
    QVERIFY(wrapped.bounds.left() >= 0 && wrapped.bounds.right() < 50);
}

void TestPictures::captionFollowsTheTouchFont()
{
    Utility u;
    const auto draw = [&u] { return inkOf(u.decodeImage("", 0, QStringLiteral("Mm"), 200, 120)); };

    const Ink defaults = draw(); // size 9, weight 75 (bold)
    Settings::write(QStringLiteral("/Global/TouchFontWeight"), 50);
    const Ink normal = draw();
    QVERIFY2(defaults.pixels > normal.pixels,
             qPrintable(QStringLiteral("bold %1 pixels, normal %2").arg(defaults.pixels).arg(normal.pixels)));

    Settings::write(QStringLiteral("/Global/TouchFontSize"), 27);
    const Ink large = draw();
    QVERIFY2(large.bounds.height() > 2 * normal.bounds.height(),
             qPrintable(QStringLiteral("size 27 %1 pixels high, size 9 %2")
                            .arg(large.bounds.height())
                            .arg(normal.bounds.height())));
}

KELVARIN_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
