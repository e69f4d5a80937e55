#include "shell/ApplicationName.h"

#include <QGuiApplication>
#include <QIcon>

namespace bw::shell {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("brambleworx"));
    // The desktop entry and icon installed with the program.
    QGuiApplication::setDesktopFileName(QStringLiteral("brambleworx"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/brambleworx.png")));
}

} // namespace bw::shell
