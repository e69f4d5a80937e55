/*
 * Reads a loaded page for the ways it can be searched and makes a site from them. siteOfPageScript
 * returns JavaScript to run in the page, which reports the page's OpenSearch link and its POST
 * forms as JSON. searchPageFacts parses that answer and keeps only forms whose action is a web
 * address. fetchOpenSearch downloads the linked description off the event loop and reads it.
 * siteFromTab tries the tab's address first and then each posted form in order, stopping at the
 * first one that holds the word.
 */
#include "search/SiteOfPage.h"

#include "common/WebAddress.h"
#include "http/UrlDownload.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

namespace bw::search {

namespace {

// The script looks at no more than this many of the page's first forms.
constexpr int formLimit = 20;

OpenSearchSite fetchAndRead(const QString &address)
{
    // The folder and the downloaded file are removed when folder goes out of scope, after the file
    // has been read.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("opensearch.xml"));
    // A folder that could not be made and a download that reports failure give the same problem.
    if (!folder.isValid() || !DownloadURLToFile(address, path, catalogue::mySitesInputLimit))
        return {std::nullopt,
                QStringLiteral("The page's OpenSearch description could not be fetched (or is larger than 1 MiB).")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The page's OpenSearch description could not be fetched.")};
    return readOpenSearch(file.readAll());
}

} // namespace

QString siteOfPageScript()
{
    // The script takes the first link whose rel includes 'search' and whose type is the OpenSearch
    // type, compared case-insensitively. For each POST form it gathers the named, enabled fields,
    // leaving out buttons, files, and unchecked boxes or radios. Names and values go through
    // encodeURIComponent, so blanks arrive as '%20', and form.action is read as the resolved
    // absolute address.
    return QStringLiteral(R"JS((function () {
    var link = document.querySelector('link[rel~="search" i][type="application/opensearchdescription+xml" i][href]');
    var skipped = ['submit', 'button', 'reset', 'image', 'file'];
    var forms = [];
    Array.prototype.slice.call(document.forms, 0, %1).forEach(function (form) {
        if ((form.getAttribute('method') || '').toLowerCase() !== 'post')
            return;
        var pairs = [];
        Array.prototype.forEach.call(form.elements, function (field) {
            if (!field.name || field.disabled || skipped.indexOf(field.type) >= 0)
                return;
            if ((field.type === 'checkbox' || field.type === 'radio') && !field.checked)
                return;
            pairs.push(encodeURIComponent(field.name) + '=' + encodeURIComponent(field.value));
        });
        forms.push({action: form.action, fields: pairs.join('&')});
    });
    return JSON.stringify({openSearch: link ? link.href : '', forms: forms});
})())JS")
        .arg(formLimit);
}

SearchPageFacts searchPageFacts(const QByteArray &json)
{
    // Input that is not a JSON object gives an empty object, so the facts come back empty.
    const QJsonObject answer = QJsonDocument::fromJson(json).object();
    SearchPageFacts facts;
    facts.openSearchAddress = answer.value(QStringLiteral("openSearch")).toString();
    for (const QJsonValue form : answer.value(QStringLiteral("forms")).toArray()) {
        const QString action = form.toObject().value(QStringLiteral("action")).toString();
        // Forms whose action is not a web address are left out.
        if (isWebAddress(action))
            facts.postForms << PostForm {action, form.toObject().value(QStringLiteral("fields")).toString()};
    }
    return facts;
}

QFuture<OpenSearchSite> fetchOpenSearch(const QString &address)
{
    // An address that is not a web address is answered at once with a ready future, and nothing is
    // fetched.
    if (!isWebAddress(address))
        return QtFuture::makeReadyFuture(OpenSearchSite {
            std::nullopt, QStringLiteral("The page's OpenSearch description is not at an http or https address.")});
    // The download and the reading both run on the thread pool.
    return QtConcurrent::run(fetchAndRead, address);
}

SiteFromSearch siteFromTab(const QString &name, const QString &address, const QString &word,
                           const QList<PostForm> &postForms)
{
    const SiteFromSearch byAddress = siteFromSearch(name, address, word);
    if (byAddress.site)
        return byAddress;
    for (const PostForm &form : postForms) {
        const SiteFromSearch byForm = siteFromSearch(name, form.action, word, form.fields);
        if (byForm.site)
            return byForm;
    }
    // A blank word gives the address attempt's own message, which asks for the word. Otherwise the
    // message names both places that were searched.
    return {std::nullopt, word.trimmed().isEmpty()
                              ? byAddress.problem
                              : QStringLiteral("\"%1\" is neither in the tab's address nor in a form of the page.")
                                    .arg(word.trimmed())};
}

} // namespace bw::search
