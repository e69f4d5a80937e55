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
    Aborted,     // stopped
    File,        // the reply was a file, handed over as a download
};

// One link of the page as the page shows it.
struct PageLink
{
    QString text;          // its visible text
    QString address;       // its target, resolved against the page
    QString heading;       // the text of the heading it sits in, if any
    bool inPageChrome = false; // in the site's navigation, banner, footer, asides or side blocks
    bool inResults = true;     // inside the site's result area (always, without a hint)
    QString name;          // its own name element: a heading or title inside it, or its first line
    QString card;          // the name element of the one result row or card it sits in, if any
    QString before;        // the text right before it in its block ("You searched for:")
    bool sponsored = false; // marked as paid (rel=sponsored) or inside an ad block
};

// What the probe found out about a loaded page.
struct PageFacts
{
    int httpStatus = 0;        // 0 when no HTTP reply was had
    LoadError loadError = LoadError::None;
    bool readable = false;     // the page's content was read
    QString searchAddress;     // the address the search asked for
    QString address;           // the final address
    QString title;
    QString mainHeading;       // the page's first top-level heading
    QString text;              // the visible text
    QString mainText;          // the visible text outside navigation, banner, footer and asides
    QList<PageLink> links;
    bool busy = false;         // a loading indicator shows in the content
    bool challengeForm = false; // a challenge or captcha form or frame
    int reloads = 0;           // loads of an address the search had already loaded
    // How long the page had gone without a change when it was read, in
    // milliseconds; -1 when unknown. For the probe's waiting, not for the verdict.
    int quietFor = -1;
};

// Reads the content part of the facts (address, title, headings, texts, links,
// signs) from the JSON object the page script returns; readable stays false
// when the JSON is not such an object.
PageFacts factsFromJson(const QByteArray &json);

} // namespace bw::search
