#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace bw::catalogue {

inline const QString passwordSetting = QStringLiteral("CataloguePassword");

// The catalogue file in the program folder.
QString cataloguePath();
// The catalogue password: the setting, or the catalogue's own password by default.
QString cataloguePassword();
// The catalogue's own password, the setting's default; the default catalogue is
// built with it.
QString defaultCataloguePassword();

// Makes a new catalogue file keyed with the password and runs the schema in it.
// Throws AppError when the file exists already or cannot be made.
void createCatalogue(const QString &path, const QString &password, const QString &schemaSql);

class Statement;

// One open, keyed connection to the catalogue. Every procedure that touches the
// catalogue makes its own and lets it go before it returns; nothing is pooled.
// Construction throws AppError when the file is missing (unless it is to be made),
// is not a database, or the password is wrong (a read is made to find out at once).
// A keyed file is handed the key derived from the password once per run
// (CatalogueKey.h), not the password to derive it from again.
class Connection
{
public:
    enum class Open { Existing, CreateIfMissing };

    // An empty password opens a plain SQLite file, such as the results database.
    explicit Connection(const QString &path = cataloguePath(), const QString &password = cataloguePassword(),
                        Open open = Open::Existing);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // SQL with "?" placeholders; values are bound, never pasted into the text.
    Statement prepare(const QString &sql);
    // Runs SQL without parameters, one or more statements.
    void execute(const QString &sql);

    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement &operator=(Statement &&) = delete;

    // 1-based. A null QVariant binds NULL, a QByteArray a blob, whole numbers an
    // integer, floating numbers a real, anything else its text.
    Statement &bind(int index, const QVariant &value);
    // Binds every value in order, from index 1.
    Statement &bindAll(const QVariantList &values);

    // Steps once; true while a row is available.
    bool next();
    // Steps to the end, for statements that return no rows.
    void run();
    // Ready to run again with new values.
    void reset();

    bool isNull(int column) const;
    // NULL reads as a null QVariant; other values as their stored type.
    QVariant value(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// Begins a transaction; rolls it back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_open = true;
};

} // namespace bw::catalogue
