// Applies the catalogue set in the given file to the catalogue of
// $BRAMBLEWORX_HOME, for the test that kills it half-way.

#include "update/ApplyUpdates.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile set(app.arguments().value(1));
    if (!set.open(QIODevice::ReadOnly))
        return 2;
    const long applied = bw::update::ProcessUpdateData(QString::fromUtf8(set.readAll()));
    std::printf("%ld\n", applied);
    return applied < 0 ? 1 : 0;
}
