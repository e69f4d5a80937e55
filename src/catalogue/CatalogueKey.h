#pragma once

#include <QByteArray>
#include <QString>

namespace bw::catalogue {

// The catalogue's cipher derives its key from the password and the salt held in
// the file's first bytes, 64,000 rounds of PBKDF2-HMAC-SHA1 on every opening. The
// program derives it once per password and salt and hands the cipher that key
// itself. The key lives only in memory.

inline constexpr int catalogueSaltSize = 16;

// The cipher's own derivation: PBKDF2-HMAC-SHA1, 64,000 rounds, 32 bytes.
QByteArray deriveCatalogueKey(const QByteArray &password, const QByteArray &salt);

// What to key a connection to the file at path with: the derived key, as the
// cipher's raw-key text "x'<64 hex digits>'", when the file holds a salt (derived
// once per run for each password and salt); otherwise (the file is missing or
// shorter than a salt, so the cipher will make a new one) the password itself.
QByteArray cipherKeyFor(const QString &path, const QByteArray &password);

} // namespace bw::catalogue
