#include "TestMain.h"

#include "core/LoginCode.h"

#include <QRegularExpression>
#include <QSet>

// Login code hashes. The stored Personel.Code values depend on the exact algorithm, salt and
// iteration count, so the known answers below must only change together with a migration of the
// stored codes.
class TestLoginCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownAnswers_data();
    void knownAnswers();
    void distinctCodesGiveDistinctHashes();
};

// Worked out apart from this code: PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the upper-cased code,
// with the application salt, 60000 iterations, 32 bytes, as lower-case hex.
void TestLoginCode::knownAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("hash");

    QTest::newRow("digits") << QStringLiteral("4711")
                            << QStringLiteral("f4ac1d4ebf527e34346bc7a0d67d8da893d3351588c7ed1c26baa582954fe676");
    QTest::newRow("sample admin code") << QStringLiteral("kqz")
                                       << QStringLiteral(
                                              "29faaa9f5bce253ce436944f05302f3d60db06090f0ba6dbacd65ec9f32dedad");
    QTest::newRow("letter case does not matter") << QStringLiteral("KQZ")
                                                 << QStringLiteral(
                                                        "29faaa9f5bce253ce436944f05302f3d60db06090f0ba6dbacd65ec9f32dedad");
    QTest::newRow("empty code") << QString()
                                << QStringLiteral("aeafeb988abe97e99a307a8e3b68734421c92f26009a5999af7fb52c2beaa535");
    // UTF-8, not Latin-1 or the local encoding.
    QTest::newRow("non-ASCII code") << QStringLiteral("Zo\u00eb\u20ac1")
                                    << QStringLiteral(
                                           "4b6e355a0158c73b30fe1d06aec392faf460cffe85de49f1ca04a4ed9d101271");
}

void TestLoginCode::knownAnswers()
{
    QFETCH(QString, code);
    QFETCH(QString, hash);
    QCOMPARE(LoginCode::hash(code), hash);
}

// Codes that differ by one digit, its order or a blank: each its own hash, the same one every
// time, in the form the Code column holds, and never the code itself.
void TestLoginCode::distinctCodesGiveDistinctHashes()
{
    const QStringList codes = {QString(),
                               QStringLiteral("0"),
                               QStringLiteral("1234"),
                               QStringLiteral("1243"),
                               QStringLiteral("12345"),
                               QStringLiteral("01234"),
                               QStringLiteral("1234 "),
                               QStringLiteral("abc"),
                               QStringLiteral("Zo\u00eb"),
                               QString(200, QLatin1Char('9'))};
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{%1}$").arg(LoginCode::kHashLength));
    QCOMPARE(LoginCode::kHashLength, 64);

    QSet<QString> hashes;
    for (const QString& code : codes) {
        const QString h = LoginCode::hash(code);
        QVERIFY2(form.match(h).hasMatch(), qPrintable(code + QStringLiteral(": ") + h));
        QCOMPARE(LoginCode::hash(code), h);
        QVERIFY(h != code);
        hashes.insert(h);
    }
    QCOMPARE(hashes.size(), codes.size());
}

KELVARIN_TEST_MAIN(TestLoginCode)
#include "tst_logincode.moc"
