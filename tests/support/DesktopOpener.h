#pragma once

#include "common/Hyperlink.h"

#include <QList>
#include <QUrl>

namespace bw::test {

// Stands in for the desktop while it lives: records every address handed to it
// and answers with `opens`, so nothing reaches a real browser.
struct DesktopOpener
{
    QList<QUrl> opened;
    bool opens = true;

    DesktopOpener()
    {
        setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return opens;
        });
    }
    ~DesktopOpener() { setUrlOpener({}); }
    DesktopOpener(const DesktopOpener &) = delete;
    DesktopOpener &operator=(const DesktopOpener &) = delete;
};

} // namespace bw::test
