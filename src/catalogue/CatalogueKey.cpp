/*
 * Works out the key the catalogue's cipher would derive from a password, so that a connection can
 * be keyed without the cipher repeating the slow derivation. cipherKeyFor reads the salt from the
 * file's first bytes through saltOf, derives the key with deriveCatalogueKey, and keeps the
 * result, behind a mutex, for the rest of the run.
 */
#include "catalogue/CatalogueKey.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <openssl/evp.h>

namespace bw::catalogue {

namespace {

constexpr int rounds = 64000;
constexpr int keySize = 32;

QByteArray saltOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = file.read(catalogueSaltSize);
    // A file that is shorter than a salt also gives an empty result, which cipherKeyFor treats as
    // having no salt.
    return salt.size() == catalogueSaltSize ? salt : QByteArray();
}

} // namespace

QByteArray deriveCatalogueKey(const QByteArray &password, const QByteArray &salt)
{
    QByteArray key(keySize, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                           reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), rounds,
                           keySize, reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

QByteArray cipherKeyFor(const QString &path, const QByteArray &password)
{
    const QByteArray salt = saltOf(path);
    if (salt.isEmpty())
        return password;

    // Connections are made on worker threads too (the update dialog's).
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> keys;
    // The salt and password are joined with no separator, and every cached salt is exactly
    // catalogueSaltSize bytes, so two different pairs cannot give the same lookup.
    const QByteArray lookup = salt + password; // the salt has a fixed size
    const QMutexLocker locker(&mutex);
    auto found = keys.constFind(lookup);
    if (found == keys.constEnd())
        found = keys.insert(lookup, "x'" + deriveCatalogueKey(password, salt).toHex() + '\'');
    return *found;
}

} // namespace bw::catalogue
