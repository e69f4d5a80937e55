#include "catalogue/SelfTest.h"

#include "catalogue/Connection.h"
#include "common/ErrorLog.h"
#include "common/ProgramInfo.h"

namespace bw::catalogue {

int Check_For_MDAC()
{
    // Support staff know the step numbers from the log. Only the steps that can
    // fail here are marked; the others (making the connection object, building the
    // query text, testing and moving the row position, releasing) cannot.
    int step = 3;
    try {
        const QString path = cataloguePath();
        const QString password = cataloguePassword();
        step = 4;
        Connection connection(path, password);
        step = 6;
        Statement rows = connection.prepare(QStringLiteral("SELECT COUNT(SearchID) AS COUNT_SearchID FROM tblSearch"));
        bool atRow = rows.next();
        while (atRow) {
            step = 11;
            rows.text(0);
            step = 12;
            atRow = rows.next();
        }
        return 0;
    } catch (const AppError &error) {
        LogError(error, QStringLiteral("Check_For_MDAC lngLine = %1").arg(step), program::productName);
        return step;
    }
}

} // namespace bw::catalogue
