#include "core/LoginCode.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

namespace LoginCode {

namespace {
// Not a secret: the salt only keeps precomputed tables of short codes from fitting this system.
const char kSalt[] = "Ondrema/Kelvarin/Personel.Code";
// About 20 ms on a till of today.
constexpr int kIterations = 60000;
} // namespace

QString hash(const QString& code)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUpper().toUtf8(),
                                                              QByteArray(kSalt), kIterations, kHashLength / 2);
    return QString::fromLatin1(key.toHex());
}

} // namespace LoginCode
