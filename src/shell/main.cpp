// Until the main window exists, the program runs the catalogue self test, prints
// its result and the catalogue's sites, and exits: non-zero when the test fails.

#include "catalogue/Connection.h"
#include "catalogue/SelfTest.h"
#include "common/AppError.h"

#include <QApplication>
#include <QTextStream>

using namespace bw;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);

    const int result = catalogue::Check_For_MDAC();
    out << "Catalogue self test: " << result << (result == 0 ? " (passed)" : " (failed; see errors.log)") << "\n";
    if (result != 0)
        return 1;

    try {
        catalogue::Connection connection;
        catalogue::Statement sites =
            connection.prepare(QStringLiteral("SELECT SearchID,SearchName,SearchType,SearchURL FROM tblSearch"));
        while (sites.next())
            out << sites.integer(0) << "\t" << sites.text(1) << "\t" << sites.integer(2) << "\t" << sites.text(3)
                << "\n";
    } catch (const AppError &error) {
        out << "Cannot list the sites: " << error.description() << "\n";
        return 1;
    }
    return 0;
}
