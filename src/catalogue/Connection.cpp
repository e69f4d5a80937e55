/*
 * Wraps the SQLCipher C API in three owning types. Connection holds an open database handle.
 * Statement holds a statement prepared on that handle. Transaction holds a BEGIN IMMEDIATE that is
 * rolled back unless it is committed. Each SQLite failure becomes an AppError carrying the SQLite
 * code, a message and the source "SQLCipher". A Statement keeps only the raw handle, so it must be
 * destroyed before the Connection that prepared it. The free functions find the catalogue, read
 * its password from the settings, and build a new keyed catalogue from schema SQL.
 */
#include "catalogue/Connection.h"

#include "catalogue/CatalogueKey.h"
#include "common/AppError.h"
#include "common/AppPaths.h"
#include "settings/RegistryStore.h"

#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

namespace bw::catalogue {

namespace {

const QString databaseSource = QStringLiteral("SQLCipher");
const QString defaultPassword = QStringLiteral("ourwalrushasgout");
constexpr int busyTimeoutMs = 5000;

// Prefers the handle's own last error message. When there is no handle, it falls back to the
// generic text for the code. It never returns.
[[noreturn]] void raise(sqlite3 *db, int code)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw AppError(code, message, databaseSource);
}

} // namespace

QString cataloguePath()
{
    return paths::inProgramFolder(paths::catalogueFileName);
}

QString cataloguePassword()
{
    return registry::GetSetting(passwordSetting, defaultPassword);
}

QString defaultCataloguePassword()
{
    return defaultPassword;
}

void createCatalogue(const QString &path, const QString &password, const QString &schemaSql)
{
    if (QFileInfo::exists(path))
        throw AppError(SQLITE_CANTOPEN, QStringLiteral("The catalogue exists already: ") + path, databaseSource);
    sqlite3 *db = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed before
    // throwing.
    if (opened != SQLITE_OK) {
        const AppError error(opened, QString::fromUtf8(sqlite3_errstr(opened)) + QStringLiteral(": ") + path,
                             databaseSource);
        sqlite3_close(db);
        throw error;
    }
    const QByteArray key = password.toUtf8();
    // Here the password itself is the key, where Connection uses cipherKeyFor. A new file has no
    // salt yet for a derived key to use.
    sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    // The schema text may hold several statements. sqlite3_exec runs them in order and stops at
    // the first failure.
    const int result = sqlite3_exec(db, schemaSql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        const AppError error(result, QString::fromUtf8(sqlite3_errmsg(db)), databaseSource);
        sqlite3_close(db);
        throw error;
    }
    sqlite3_close(db);
}

Connection::Connection(const QString &path, const QString &password, Open open)
{
    // With Open::Existing a missing file fails here instead of being created empty.
    const int flags = SQLITE_OPEN_READWRITE | (open == Open::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (opened != SQLITE_OK) {
        const AppError error(opened, QString::fromUtf8(sqlite3_errstr(opened)) + QStringLiteral(": ") + path,
                             databaseSource);
        sqlite3_close(m_db);
        throw error;
    }
    // An empty password skips keying, so the file is read as plain SQLite.
    if (!password.isEmpty()) {
        const QByteArray key = cipherKeyFor(path, password.toUtf8());
        sqlite3_key(m_db, key.constData(), static_cast<int>(key.size()));
    }
    // A call waits up to 5 seconds for another connection's lock before it reports SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // A wrong key or a damaged file shows only at the first read; make that read now.
    const int checked = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (checked != SQLITE_OK) {
        const AppError error(checked, QString::fromUtf8(sqlite3_errmsg(m_db)), databaseSource);
        sqlite3_close(m_db);
        throw error;
    }
}

Connection::~Connection()
{
    sqlite3_close(m_db);
}

Statement Connection::prepare(const QString &sql)
{
    // The Statement borrows m_db and must not outlive this Connection.
    return Statement(m_db, sql);
}

void Connection::execute(const QString &sql)
{
    const int result = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        raise(m_db, result);
}

Statement::Statement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const int result = sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_statement, nullptr);
    if (result != SQLITE_OK)
        raise(m_db, result);
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

// The moved-from statement is left with a null handle, so its destructor's sqlite3_finalize does
// nothing.
Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

Statement &Statement::bind(int index, const QVariant &value)
{
    int result = SQLITE_OK;
    // The null check comes first, so a null QVariant of any type binds NULL.
    if (value.isNull()) {
        result = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because bytes is a local that ends
            // with this block.
            result = sqlite3_bind_blob64(m_statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                         SQLITE_TRANSIENT);
            break;
        }
        // Bool binds as 0 or 1 through toLongLong.
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            result = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            result = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        // Any other type, such as QString or QDate, is bound as its toString() text.
        default: {
            const QByteArray text = value.toString().toUtf8();
            result = sqlite3_bind_text64(m_statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (result != SQLITE_OK)
        raise(m_db, result);
    return *this;
}

Statement &Statement::bindAll(const QVariantList &values)
{
    // QVariantList is 0-based and SQLite parameters are 1-based, so values[0] goes to the first
    // "?".
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool Statement::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // raise never returns, so no value is needed after it.
    raise(m_db, result);
}

void Statement::run()
{
    while (next()) {
    }
}

// sqlite3_clear_bindings sets every parameter back to NULL. A value that is not bound again before
// the next run is NULL, not the previous value.
void Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// Reads by the type stored in the current row. Integers come back as qint64, whatever their
// declared column type.
QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(integer(column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB:
        return blob(column);
    default:
        return text(column);
    }
}

QString Statement::text(int column) const
{
    // A NULL column gives a null pointer and 0 bytes, so the result is an empty string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArray Statement::blob(int column) const
{
    // As with text, a NULL column gives an empty QByteArray.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    // IMMEDIATE takes the write lock at once, so a competing writer waits here, within the busy
    // timeout, instead of failing at a later write.
    m_connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    // ROLLBACK goes straight to sqlite3_exec rather than execute, so the destructor never throws,
    // even while an exception is unwinding.
    if (m_open)
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    // m_open is cleared only after COMMIT succeeds. If COMMIT throws, the destructor still rolls
    // back.
    m_connection.execute(QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace bw::catalogue
