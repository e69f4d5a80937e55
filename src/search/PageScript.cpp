#include "search/PageScript.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bw::search {

namespace {

// Limits keep a hostile page from handing over megabytes.
const char *const script = R"JS(
(function (selector) {
    'use strict';
    const textLimit = 200000;
    const linkLimit = 3000;
    const linkTextLimit = 500;
    const chromeLandmarks = 'nav, header, footer, [role=navigation], [role=banner], [role=contentinfo]';
    const contentLandmarks = 'article, main, [role=main]';
    try {
        if (selector)
            document.querySelector(selector);
    } catch (e) {
        selector = '';
    }
    function shown(element) {
        return element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible';
    }
    function inChrome(link) {
        const landmark = link.closest(chromeLandmarks);
        if (!landmark)
            return false;
        // A result card's own header or footer belongs to the content around it.
        const ownedByContent = landmark.localName === 'header' || landmark.localName === 'footer';
        return !(ownedByContent && landmark.parentElement && landmark.parentElement.closest(contentLandmarks));
    }
    // A picture link names its entry by its label or its pictures' alternative text.
    function label(link) {
        const shown = (link.innerText || '').trim();
        if (shown)
            return shown;
        const pictures = Array.from(link.querySelectorAll('img[alt]'), (picture) => picture.alt).join(' ');
        return link.getAttribute('aria-label') || link.getAttribute('title') || link.getAttribute('alt') || pictures;
    }
    function target(link) {
        if (typeof link.href === 'string')
            return link.href;
        try {
            return new URL(link.getAttribute('href'), document.baseURI).href;
        } catch (e) {
            return '';
        }
    }
    const links = [];
    for (const link of document.querySelectorAll('a[href], area[href]')) {
        if (links.length >= linkLimit)
            break;
        if (!shown(link))
            continue;
        const heading = link.closest('h1, h2, h3, h4, h5, h6');
        links.push({
            text: label(link).slice(0, linkTextLimit),
            address: target(link),
            heading: heading ? heading.innerText.slice(0, linkTextLimit) : '',
            chrome: inChrome(link),
            inResults: !selector || link.closest(selector) !== null,
        });
    }
    return JSON.stringify({
        address: location.href,
        title: document.title,
        text: document.body ? document.body.innerText.slice(0, textLimit) : '',
        links: links,
    });
})
)JS";

} // namespace

QString pageFactsScript(const QString &resultLinksSelector)
{
    // The selector goes in as a JSON string, so no text of it can become code.
    const QByteArray argument = QJsonDocument(QJsonArray {resultLinksSelector}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(script) + QLatin1Char('(') + QString::fromUtf8(argument) + QStringLiteral("[0])");
}

} // namespace bw::search
