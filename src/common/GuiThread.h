#pragma once

#include <QCoreApplication>
#include <QThread>

namespace bw {

// Widgets live on the user-interface thread only. Work running elsewhere (the
// update steps) that reaches a dialog or a message box is a fault that would crash
// at random; debug builds stop there at once instead.
inline void assertOnGuiThread(const char *where)
{
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               where, "a widget was used away from the user-interface thread");
    Q_UNUSED(where)
}

} // namespace bw
