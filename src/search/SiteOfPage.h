#pragma once

#include "search/OpenSearch.h"
#include "search/SearchTemplate.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

// A site's search taken from the page in front: the OpenSearch description the page
// names, or the search the user has just made there.
namespace bw::search {

// Run in the page's own isolated world, so that its scripts cannot change what it
// reads. Gives JSON: the address of the page's OpenSearch description ("" when it
// names none) and the page's forms that post, with the fields they would send.
QString siteOfPageScript();

struct PostForm
{
    QString action;
    QString fields; // application/x-www-form-urlencoded
};

struct SearchPageFacts
{
    QString openSearchAddress;
    QList<PostForm> postForms;
};

// The facts of the script's answer; nothing of an answer that is not its JSON.
SearchPageFacts searchPageFacts(const QByteArray &json);

// Fetches the description at an http(s) address, up to 1 MiB, and reads it, on a
// thread of the pool: a slow host holds up the result, not the window.
QFuture<OpenSearchSite> fetchOpenSearch(const QString &address);

// The site for the word searched in the tab: from its address, or else from a form
// of the page that posts the word (a result page keeps the searched word in its
// search box, and the page posted from is no longer there to ask).
SiteFromSearch siteFromTab(const QString &name, const QString &address, const QString &word,
                           const QList<PostForm> &postForms);

} // namespace bw::search
