#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace bw::verdicts {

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
    bool pictured = false;  // it shows no words of its own: its text is a picture's alt text, title or caption
    int row = -1;           // the result row or card it sits in: an index into PageFacts::rows
    QString section;       // the heading it falls under, when the listing is headings, each followed by its entry
};

// One piece of text of a result row or card: a table cell, a link, or a run of
// text between them, as the page shows them in order.
struct RowCell
{
    QString text;
    bool link = false;    // a link's text
    bool name = false;    // a heading or name element ("title", "name" classes)
    bool part = false;    // words that share their block with a link: a piece of a sentence or of a line
    QString column;       // the heading of its table column, if any
};

// A repeated element of the listing (a table row, one of several cards or list
// items of the same make) that holds links.
struct ResultRow
{
    QList<RowCell> cells;
};

// A captcha or challenge widget, and the place it has on the page.
struct ChallengeWidget
{
    bool shown = false;    // visible: it takes room on the page
    bool inDialog = false; // inside a dialog, a modal or a pop-up layer
    QString formWords;     // the id, classes, name and target of the form around it
    bool password = false; // that form asks for a password
    bool textArea = false; // that form has a box for free text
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
    QList<ResultRow> rows;
    bool busy = false;         // a loading indicator shows in the content
    QList<ChallengeWidget> challenges; // challenge or captcha forms, frames and widgets
    int refreshAfter = -1;     // seconds until the page's own refresh tag reloads it; -1 without one
    int reloads = 0;           // loads of an address the search had already loaded
    // How long the page had gone without a change when it was read, in
    // milliseconds; -1 when unknown. For the probe's waiting, not for the verdict.
    int quietFor = -1;
};

// Reads the content part of the facts (address, title, headings, texts, links,
// signs) from the JSON object the page script returns; readable stays false
// when the JSON is not such an object.
PageFacts factsFromJson(const QByteArray &json);

} // namespace bw::verdicts
