#pragma once

#include "support/TestEnvironment.h"
#include "update/UpdateProgress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace bw::test {

// A fresh catalogue in the test's program folder, made from data/schema.sql.
void createCatalogue(const TestEnvironment &env);

// A catalogue with the update addresses in tblSiteData, three sites (5 Alpha,
// 9 Beta, 12 Gamma) and two pictures (1 Banner, 2 Splash).
void createFilledCatalogue(const TestEnvironment &env, const QString &sitesAddress, const QString &databaseAddress,
                           const QString &imagesAddress);

// Runs SQL with bound values against the catalogue.
void execute(const QString &sql, const QVariantList &values = {});
// Every row of a query with that many columns, each value as text ("NULL" for
// NULL, a blob as its size).
QList<QStringList> rows(const QString &sql, int columns);

// The stored picture of a tblImage row.
QByteArray pictureOf(qint64 imageId);

// A small picture file of the given colour, as PNG bytes.
QByteArray pictureBytes(Qt::GlobalColor colour);


// Records the progress values reported.
class RecordingProgress : public update::UpdateProgress
{
public:
    void setValue(int value) override { values.append(value); }
    QList<int> values;
};

// Records the addresses the program opens, outside and in new tabs, instead of
// opening them; restores the real openers when it ends. The desktop takes each
// address while desktopOpens holds, and refuses it otherwise.
class OpenedPages
{
public:
    OpenedPages();
    ~OpenedPages();
    QStringList outside;
    QStringList inTabs;
    bool desktopOpens = true;
};

} // namespace bw::test
