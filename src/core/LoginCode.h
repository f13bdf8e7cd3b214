#pragma once

#include <QString>

// Login codes are secrets: the Personel table keeps only this one-way hash of a code, and the login
// check hashes what is typed and looks the hash up. PBKDF2-HMAC-SHA256 with a fixed application salt,
// so equal codes give equal hashes and the UNIQUE key on the column still refuses a code in use.
namespace LoginCode {

// 64 lower-case hex digits. Codes are compared without regard to letter case (they are stored
// upper-cased), so the code is upper-cased before it is hashed: "kqz" and "KQZ" are one code.
QString hash(const QString& code);

// The width of Personel.Code that holds a hash.
inline constexpr int kHashLength = 64;

} // namespace LoginCode
