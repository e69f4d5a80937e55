#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace bw::search {

// How the page's load ended, as far as the verdict rules care.
enum class LoadError {
    None,
    Network,     // refused connection, unknown host, reset, unreachable
    Certificate, // a certificate the engine did not accept
    Timeout,     // the load did not end within the probe's limit
    Aborted,     // stopped, or turned into a download
};

// One link of the page as the page shows it.
struct PageLink
{
    QString text;          // its visible text
    QString address;       // its target, resolved against the page
    QString heading;       // the text of the heading it sits in, if any
    bool inPageChrome = false; // in the site's navigation, banner or footer
    bool inResults = true;     // inside the site's result area (always, without a hint)
};

// What the probe found out about a loaded page.
struct PageFacts
{
    int httpStatus = 0;        // 0 when no HTTP reply was had
    LoadError loadError = LoadError::None;
    bool readable = false;     // the page's content was read
    QString address;           // the final address
    QString title;
    QString text;              // the visible text
    QList<PageLink> links;
};

// Reads the content part of the facts (address, title, text, links)
// from the JSON object the page script returns; readable stays false when the
// JSON is not such an object.
PageFacts factsFromJson(const QByteArray &json);

} // namespace bw::search
