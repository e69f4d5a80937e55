#include "shell/ApplicationName.h"

#include "common/ProgramInfo.h"

#include <QGuiApplication>
#include <QIcon>

namespace bw::shell {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("brambleworx"));
    // The desktop entry installed with the program; on Wayland it is the window's
    // application id, which the desktop matches its windows by.
    QGuiApplication::setDesktopFileName(program::applicationId);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/brambleworx.png")));
}

} // namespace bw::shell
