#include "common/Hyperlink.h"

#include "common/WebAddress.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QThread>

namespace bw {

namespace {

NewTabHandler &newTabHandler()
{
    static NewTabHandler handler;
    return handler;
}

UrlOpener &urlOpener()
{
    static UrlOpener opener;
    return opener;
}

bool openOnDesktop(const QUrl &url)
{
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

} // namespace

void setNewTabHandler(NewTabHandler handler)
{
    newTabHandler() = std::move(handler);
}

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

long LaunchHyperlink(const QString &address, bool bOpenOutside, long showCommand)
{
    // Tabs and the desktop are reached from the user-interface thread only; work
    // running elsewhere (the update steps) waits there for the result.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        long result = hyperlinkFileNotFound;
        QMetaObject::invokeMethod(
            application, [&] { result = LaunchHyperlink(address, bOpenOutside, showCommand); },
            Qt::BlockingQueuedConnection);
        return result;
    }

    Q_UNUSED(showCommand)
    if (isWebAddress(address) && !bOpenOutside && newTabHandler()) {
        newTabHandler()(address);
        return hyperlinkOpenedInTab;
    }

    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    QUrl target;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        target = url;
    } else if (scheme == QLatin1String("file") || scheme.isEmpty()) {
        // A path, or a file: address, of a file that must exist to be opened.
        const QString path = scheme.isEmpty() ? address : url.toLocalFile();
        if (path.isEmpty() || !QFileInfo::exists(path))
            return hyperlinkFileNotFound;
        target = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        // A file: address keeps what follows the path: the shipped start page's
        // installation GUID is its query.
        if (url.hasQuery())
            target.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
        if (url.hasFragment())
            target.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    } else {
        return hyperlinkNoAssociation;
    }
    return openOnDesktop(target) ? hyperlinkOpened : hyperlinkFileNotFound;
}

} // namespace bw
