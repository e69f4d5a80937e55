/*
 * Helpers that give catalogue tests a catalogue to work on: createTestCatalogue builds an empty
 * one from the program's schema file at the catalogue file name in the test's folder, and runSql
 * and addSite write to it. runSql and addSite open a default-constructed Connection, so they rely
 * on a catalogue already being in place, as createTestCatalogue makes it.
 */
#pragma once

#include "catalogue/Connection.h"
#include "common/AppError.h"
#include "common/AppPaths.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QStringList>
#include <QVariant>

namespace bw::test {

// An empty catalogue made with the program's schema, in the test's program folder.
inline void createTestCatalogue(const TestEnvironment &env)
{
    QFile schema(TestEnvironment::sourcePath(QStringLiteral("data/schema.sql")));
    // If the schema can't be read, an AppError with number 1 and source "test" ends the test
    // before any catalogue file is made.
    if (!schema.open(QIODevice::ReadOnly))
        throw AppError(1, QStringLiteral("Cannot read ") + schema.fileName(), QStringLiteral("test"));
    catalogue::createCatalogue(env.path(paths::catalogueFileName), catalogue::cataloguePassword(),
                               QString::fromUtf8(schema.readAll()));
}

// Runs one statement with bound values against the test's catalogue.
inline void runSql(const QString &sql, const QVariantList &values = {})
{
    catalogue::Connection connection;
    // Values bind in order to the ? placeholders; no rows are read back, so this is only for
    // statements whose results don't matter.
    connection.prepare(sql).bindAll(values).run();
}

// postData and actionUrl stay empty QVariants unless given.
inline void addSite(qint64 id, const QVariant &name, const QVariant &url, const QVariant &type,
                    const QVariant &postData = QVariant(), const QVariant &actionUrl = QVariant())
{
    runSql(QStringLiteral("INSERT INTO tblSearch(SearchID,SearchName,SearchURL,SearchType,PostData,ActionURL,LastUpdate) "
                          "VALUES(?,?,?,?,?,?,'2025-01-15 00:00:00')"),
           {id, name, url, type, postData, actionUrl});
}

} // namespace bw::test
