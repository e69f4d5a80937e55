#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace bw {

// Results of LaunchHyperlink, after the shell's convention: below 32 is failure.
inline constexpr long hyperlinkOpenedInTab = 32;
inline constexpr long hyperlinkOpened = 33;
inline constexpr long hyperlinkFileNotFound = 2;
inline constexpr long hyperlinkNoAssociation = 31;

// Whether a LaunchHyperlink result says the address was opened.
inline constexpr bool hyperlinkLaunched(long result)
{
    return result >= hyperlinkOpenedInTab;
}

// Opens a web address in a new tab of the main window; the main window installs it.
using NewTabHandler = std::function<void(const QString &address)>;
// An empty handler removes it; web addresses then go to the desktop.
void setNewTabHandler(NewTabHandler handler);

// Hands an address to the desktop; true when it was handed over.
using UrlOpener = std::function<bool(const QUrl &url)>;
// An empty opener restores QDesktopServices::openUrl.
void setUrlOpener(UrlOpener opener);

// An http or https address (any case) that is not to be opened outside goes to a
// new tab: result 32. Everything else goes to the desktop's default handler:
// mailto, http and https addresses, file: addresses (query and fragment kept) and
// file paths of files that exist. Result 33 when handed over, 2 when the file is missing or the desktop
// refuses, 31 for an address of any other kind. showCommand (1 normal, 3
// maximised) is left to the desktop, which chooses the window itself. Callable
// from any thread: the launch itself happens on the user-interface thread.
long LaunchHyperlink(const QString &address, bool bOpenOutside, long showCommand);

} // namespace bw
