#include "search/PageScript.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bw::search {

namespace {

// The page is read as a person sees it: open shadow roots and same-origin frames
// count like the rest. The answer is capped in bytes, large enough for real result
// pages of several megabytes, so a hostile page cannot hand over more; the links
// of the main area come first, so a cap never drops a result for a footer.
const char *const script = R"JS(
(function (selector) {
    'use strict';
    const textLimit = 3000000;
    const linkBytesLimit = 8000000;
    const linkTextLimit = 500;
    const chromeLandmarks = 'nav, header, footer, aside, [role=navigation], [role=banner], [role=contentinfo], [role=complementary]';
    const contentLandmarks = 'article, main, [role=main]';
    const nameElements = 'h1, h2, h3, h4, h5, h6, [class*=title], [class*=name], [itemprop=name]';
    const sideBlock = /(^|[\s_-])(related|popular|recent|trending|sidebar|widgets?|suggested)([\s_-]|$)/i;
    const adBlock = /(^|[\s_-])(ads?|adverts?|advertisements?|sponsor|sponsored|promo|promoted)([\s_-]|$)/i;
    const busyMarks = '[aria-busy=true], [role=progressbar], .spinner, .loader, .loading';
    const challengeMarks = 'form[id*=challenge], form[action*=challenge], form[id*=captcha], form[action*=captcha], '
        + 'iframe[src*=captcha], iframe[src*=challenge], [class*=captcha], [id*=captcha], [id*=turnstile]';
    try {
        if (selector)
            document.querySelector(selector);
    } catch (e) {
        selector = '';
    }
    // The page's last change, seen from this script's own world.
    if (!window.__brambleworxWatch) {
        const watch = {lastChange: performance.now()};
        new MutationObserver(() => { watch.lastChange = performance.now(); })
            .observe(document, {subtree: true, childList: true, characterData: true, attributes: true});
        window.__brambleworxWatch = watch;
    }
    function up(element) {
        if (element.parentElement)
            return element.parentElement;
        const root = element.getRootNode();
        return root && root.host ? root.host : null;
    }
    function classes(element) {
        const name = typeof element.className === 'string' ? element.className : '';
        return name + ' ' + (element.id || '');
    }
    function shown(element) {
        const view = element.ownerDocument.defaultView;
        return element.getClientRects().length > 0 && view && view.getComputedStyle(element).visibility === 'visible';
    }
    function firstLine(text) {
        for (const line of (text || '').split('\n')) {
            if (line.trim())
                return line.trim();
        }
        return '';
    }
    // A result card's own header or footer belongs to the content around it.
    function isChrome(element) {
        if (!element.matches(chromeLandmarks))
            return sideBlock.test(classes(element));
        const own = element.localName === 'header' || element.localName === 'footer';
        return !(own && up(element) && up(element).closest(contentLandmarks));
    }
    function regionOf(link) {
        const region = {chrome: false, sponsored: (link.getAttribute('rel') || '').split(/\s+/).includes('sponsored')};
        for (let element = link; element; element = up(element)) {
            if (element.nodeType !== 1)
                continue;
            region.chrome = region.chrome || isChrome(element);
            region.sponsored = region.sponsored || adBlock.test(classes(element));
        }
        return region;
    }
    // A picture link names its entry by its label or its pictures' alternative text.
    function label(link) {
        const text = (link.innerText || '').trim();
        if (text)
            return text;
        const pictures = Array.from(link.querySelectorAll('img[alt]'), (picture) => picture.alt).join(' ');
        return link.getAttribute('aria-label') || link.getAttribute('title') || link.getAttribute('alt') || pictures;
    }
    function ownName(link, text) {
        const element = link.querySelector(nameElements);
        const name = element ? firstLine(element.innerText) : '';
        return name || firstLine(text);
    }
    // The one result row or card around the link: the nearest block with exactly
    // one name element. A block with several is the list, not a card.
    function cardName(link) {
        for (let element = up(link), depth = 0; element && depth < 8; element = up(element), ++depth) {
            if (element.nodeType !== 1 || element.matches('body, main, [role=main]'))
                return '';
            // A name element inside another (a title span in a name cell) is the same name.
            const names = Array.from(element.querySelectorAll(nameElements)).filter((name) => {
                const outer = up(name) && up(name).closest(nameElements);
                return !outer || !element.contains(outer);
            });
            if (names.length > 1)
                return '';
            if (names.length === 1)
                return firstLine(names[0].innerText);
        }
        return '';
    }
    // The words on the link's own line before it: text and inline elements, up to
    // the previous block (a card's heading or description is not "before" its links).
    const inlineElements = /^(a|abbr|b|bdi|bdo|cite|code|em|i|kbd|label|mark|q|s|small|span|strong|sub|sup|time|u)$/;
    function textBefore(link) {
        let text = '';
        for (let node = link.previousSibling; node && text.length < 80; node = node.previousSibling) {
            if (node.nodeType === 1 && !inlineElements.test(node.localName))
                break;
            text = (node.textContent || '') + ' ' + text;
        }
        return text.trim().slice(-80);
    }
    function target(link) {
        if (typeof link.href === 'string')
            return link.href;
        try {
            return new URL(link.getAttribute('href'), link.ownerDocument.baseURI).href;
        } catch (e) {
            return '';
        }
    }
    const roots = [document];
    for (let i = 0; i < roots.length; ++i) {
        for (const element of roots[i].querySelectorAll('*')) {
            if (element.shadowRoot)
                roots.push(element.shadowRoot);
            if (element.localName === 'iframe' || element.localName === 'frame') {
                try {
                    if (element.contentDocument && element.contentDocument.body)
                        roots.push(element.contentDocument);
                } catch (e) {
                }
            }
        }
    }
    function all(query) {
        return roots.flatMap((root) => Array.from(root.querySelectorAll(query)));
    }
    function textOf(root) {
        if (root.body)
            return root.body.innerText || '';
        return Array.from(root.children, (child) => child.innerText || '').join('\n');
    }
    const candidates = all('a[href], area[href]');
    const main = candidates.filter((link) => link.closest(contentLandmarks));
    const ordered = main.concat(candidates.filter((link) => !link.closest(contentLandmarks)));
    const links = [];
    let linkBytes = 0;
    for (const link of ordered) {
        if (linkBytes >= linkBytesLimit)
            break;
        if (!shown(link))
            continue;
        const text = label(link).slice(0, linkTextLimit);
        const heading = link.closest('h1, h2, h3, h4, h5, h6');
        const region = regionOf(link);
        // Facts left at their defaults are left out: a page of tens of thousands
        // of links answers in a few megabytes.
        const entry = {text: text, address: target(link)};
        const optional = {
            heading: heading ? heading.innerText.slice(0, linkTextLimit) : '',
            chrome: region.chrome,
            sponsored: region.sponsored,
            name: ownName(link, text).slice(0, linkTextLimit),
            card: cardName(link).slice(0, linkTextLimit),
            before: textBefore(link),
        };
        if (optional.name === firstLine(text))
            optional.name = '';
        let bytes = entry.text.length + entry.address.length + 30;
        for (const key in optional) {
            const value = optional[key];
            if (value !== '' && value !== false) {
                entry[key] = value;
                bytes += key.length + (typeof value === 'string' ? value.length : 5) + 5;
            }
        }
        if (selector && link.closest(selector) === null)
            entry.inResults = false;
        linkBytes += bytes;
        links.push(entry);
    }
    const text = roots.map(textOf).join('\n').slice(0, textLimit);
    let mainText = text;
    for (const element of all(chromeLandmarks + ', [class], [id]')) {
        if (isChrome(element) || adBlock.test(classes(element)))
            mainText = mainText.replace((element.innerText || '').trim(), ' ');
    }
    const mainHeading = all('h1').find(shown);
    const busy = all(busyMarks).some((element) => shown(element) && !regionOf(element).chrome);
    return JSON.stringify({
        address: location.href,
        title: document.title,
        mainHeading: mainHeading ? firstLine(mainHeading.innerText) : '',
        text: text,
        mainText: mainText,
        links: links,
        busy: busy,
        challengeForm: all(challengeMarks).length > 0,
        quietFor: Math.round(performance.now() - window.__brambleworxWatch.lastChange),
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
