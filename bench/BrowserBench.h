#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

// What a benchmark with real browser tabs needs before its QApplication is made:
// offscreen unless a platform is chosen, the engine's sandbox off when run as root
// (the engine refuses it there), and the source tree for the tests' catalogue writer.
inline void prepareBrowserBench()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("BW_SOURCE_DIR"))
        qputenv("BW_SOURCE_DIR", BW_SOURCE_DIR);
}
