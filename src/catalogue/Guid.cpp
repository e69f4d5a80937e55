/*
 * Gives the installation a lasting identifier. GetGUID makes a random UUID in upper-case braced
 * form. SetGUID loads the UUID stored in the catalogue's tblGUID, or stores a new one, and then
 * marks bGUIDSet in the settings.
 */
#include "catalogue/Guid.h"

#include "catalogue/Connection.h"
#include "catalogue/ProgramState.h"
#include "common/ErrorLog.h"
#include "settings/SettingsTable.h"

#include <QUuid>

namespace bw::catalogue {

QString GetGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void SetGUID()
{
    try {
        Connection connection;
        Statement stored = connection.prepare(QStringLiteral("SELECT User_GUID FROM tblGUID"));
        // The flag is saved only when its stored text is not already "True", compared ignoring
        // case.
        const bool flagSet = settings::storedText(settings::setting::bGUIDSet)
                                 .compare(QStringLiteral("True"), Qt::CaseInsensitive)
            == 0;
        if (stored.next()) {
            setUserGUID(stored.text(0));
        } else {
            // A catalogue that lost its row gets a fresh GUID; one that kept it
            // through a reinstallation keeps it.
            setUserGUID(GetGUID());
            connection.prepare(QStringLiteral("INSERT INTO tblGUID(User_GUID) VALUES(?)")).bind(1, UserGUID()).run();
        }
        if (!flagSet)
            settings::save(settings::setting::bGUIDSet, true);
    } catch (const AppError &error) {
        // Any AppError, whether from opening, reading or inserting, is logged and swallowed, and
        // the settings flag is left unsaved.
        LogOnly(error, QStringLiteral("SetGUID"));
    }
}

} // namespace bw::catalogue
