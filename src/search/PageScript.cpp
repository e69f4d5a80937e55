/*
 * Builds the text of a JavaScript call that reads a loaded page in pieces and finally returns its
 * facts as JSON. The script keeps its reading in window.__brambleworxRead. A 'start' step, or a
 * call that finds no reading, gathers the document, its open shadow roots and its same-origin
 * frames, and orders their links main-area first. Each later piece reads links for about 100 ms
 * and returns the next link index while some remain and the byte cap is not reached. The closing
 * piece clears that state and answers the page's text, links, rows, busy and challenge marks, meta
 * refresh, and quietFor, counted from a mutation observer installed once per world.
 */
#include "search/PageScript.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bw::search {

namespace {

// The page is read as a person sees it: open shadow roots and same-origin frames
// count like the rest. The answer is capped in bytes, large enough for real result
// pages of several megabytes, so a hostile page cannot hand over more; the links
// of the main area come first, so a cap never drops a result for a footer. What
// one element tells about its block (its name elements, its rows, its headings)
// is worked out once per block and kept for the reading, so that a page of ten
// thousand rows costs ten thousand rows, not their square.
const char *const script = R"JS(
(function (selector, step) {
    'use strict';
    const textLimit = 3000000;
    const answerBytesLimit = 8000000;
    const rowBytesLimit = 6000000;
    const linkTextLimit = 500;
    const cellTextLimit = 120;
    const cellsPerRow = 16;
    const challengesLimit = 20;
    const pieceMs = 100;
    const chromeLandmarks = 'nav, header, footer, aside, [role=navigation], [role=banner], [role=contentinfo], [role=complementary]';
    const contentLandmarks = 'article, main, [role=main]';
    const nameElements = 'h1, h2, h3, h4, h5, h6, [class*=title], [class*=name], [itemprop=name]';
    const sideBlock = /(^|[\s_-])(related|popular|recent|trending|sidebar|widgets?|suggested|filters|facets?|refinements?)([\s_-]|$)/i;
    const layoutWithSide = /(^|[\s_-])(with|has|layout|wrapper|container)[-_](sidebar|aside|filters|facets)|(sidebar|aside|filters|facets)[-_](layout|wrapper|container)/i;
    const adBlock = /(^|[\s_-])(ads?|adverts?|advertisements?|sponsor|sponsored|promo|promoted)([\s_-]|$)/i;
    const busyMarks = '[aria-busy=true], [role=progressbar], .spinner, .loader, .loading';
    const challengeMarks = 'form[id*=challenge], form[action*=challenge], form[id*=captcha], form[action*=captcha], '
        + 'iframe[src*=captcha], iframe[src*=challenge], [class*=captcha], [id*=captcha], [id*=turnstile]';
    const dialogs = 'dialog, [role=dialog], [role=alertdialog], [aria-modal=true], [class*=modal], [class*=popup], [class*=lightbox]';
    const inlineElements = /^(a|abbr|b|bdi|bdo|cite|code|em|i|kbd|label|mark|q|s|small|span|strong|sub|sup|time|u|img|picture|svg|font)$/;
    const unread = /^(script|style|noscript|template|svg|img|picture|video|audio|canvas|iframe|select|option|input|button|textarea)$/;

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
    function oneLine(text) {
        return (text || '').replace(/\s+/g, ' ').trim();
    }
    function remembered(map, key, work) {
        if (!map.has(key))
            map.set(key, work());
        return map.get(key);
    }

    function begin() {
        try {
            if (selector)
                document.querySelector(selector);
        } catch (e) {
            selector = '';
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
        const candidates = roots.flatMap((root) => Array.from(root.querySelectorAll('a[href], area[href]')));
        const main = candidates.filter((link) => link.closest(contentLandmarks));
        return {
            selector: selector,
            roots: roots,
            ordered: main.concat(candidates.filter((link) => !link.closest(contentLandmarks))),
            next: 0,
            bytes: 0,
            links: [],
            rows: [],
            rowIndex: new Map(),
            names: new Map(),
            shapes: new Map(),
            sections: new Map(),
            columns: new Map(),
            wrappers: new Map(),
            regions: new Map(),
            labels: new Map(),
            rowBytes: 0,
        };
    }

    let read = window.__brambleworxRead;
    const fresh = step === 'start' || !read;
    if (fresh) {
        read = begin();
        window.__brambleworxRead = read;
    }
    function all(query) {
        return read.roots.flatMap((root) => Array.from(root.querySelectorAll(query)));
    }

    // The name elements of a block, a name inside another (a title span in a name
    // cell) counted as the same name.
    function namesIn(element) {
        return remembered(read.names, element, () => {
            const names = Array.from(element.querySelectorAll(nameElements)).filter((name) => {
                const outer = up(name) && up(name).closest(nameElements);
                return !outer || !element.contains(outer);
            });
            return {count: names.length, first: names[0] || null, text: names.length ? firstLine(names[0].innerText) : ''};
        });
    }
    // A block named as a layout with a side block ("l-with-sidebar", "has-filters")
    // that holds that side block is the page's layout around it and the listing
    // beside it: the listing is no side block, however many links its neighbour has.
    function isLayoutAroundSideBlock(element) {
        return layoutWithSide.test(classes(element)) && remembered(read.wrappers, element, () =>
            Array.from(element.querySelectorAll('aside, [class], [id]'))
                .some((inner) => inner.localName === 'aside' || (sideBlock.test(classes(inner)) && !layoutWithSide.test(classes(inner)))));
    }
    // A result card's own header or footer belongs to the content around it: inside
    // an article or the main area, or in a card (a block of one name) whose header
    // holds that name.
    function ownHeader(element) {
        const parent = up(element);
        if (!parent || parent.nodeType !== 1)
            return false;
        if (parent.closest(contentLandmarks))
            return true;
        if (parent.matches('body'))
            return false;
        const names = namesIn(parent);
        if (names.count !== 1)
            return false;
        const header = names.first.closest('header');
        return header !== null && up(header) === parent && (header === element || element.localName === 'footer');
    }
    function isChrome(element) {
        if (!element.matches(chromeLandmarks))
            return sideBlock.test(classes(element)) && !isLayoutAroundSideBlock(element);
        const own = element.localName === 'header' || element.localName === 'footer';
        return !(own && ownHeader(element));
    }
    // Whether an element sits in the page's chrome or an ad block: its own make,
    // or its parent's region.
    function blockRegion(element) {
        if (!element || element.nodeType !== 1)
            return {chrome: false, sponsored: false};
        return remembered(read.regions, element, () => {
            const outer = blockRegion(up(element));
            return {chrome: outer.chrome || isChrome(element), sponsored: outer.sponsored || adBlock.test(classes(element))};
        });
    }
    function regionOf(link) {
        const region = blockRegion(link);
        const paid = (link.getAttribute('rel') || '').split(/\s+/).includes('sponsored');
        return {chrome: region.chrome, sponsored: region.sponsored || paid};
    }
    // A picture link names its entry by its label or its pictures' alternative text;
    // so does a link whose only words are its picture's caption.
    function label(link) {
        return remembered(read.labels, link, () => {
            const text = (link.innerText || '').trim();
            if (text) {
                const captions = link.querySelector('figcaption')
                    ? Array.from(link.querySelectorAll('figcaption'), (caption) => caption.innerText || '').join(' ') : '';
                return {text: text, pictured: oneLine(captions) === oneLine(text)};
            }
            const pictures = Array.from(link.querySelectorAll('img[alt]'), (picture) => picture.alt).join(' ');
            const named = link.getAttribute('aria-label') || link.getAttribute('title') || link.getAttribute('alt') || pictures;
            return {text: named || '', pictured: true};
        });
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
            const names = namesIn(element);
            if (names.count > 1)
                return '';
            if (names.count === 1)
                return names.text;
        }
        return '';
    }

    // Rows: a table row of the listing, or a block repeated beside others of its
    // make (tag and first class) that hold links too.
    function shapeOf(element) {
        const name = typeof element.className === 'string' ? element.className.trim().split(/\s+/)[0] : '';
        return element.localName + '.' + name;
    }
    function repeated(element) {
        const parent = element.parentElement;
        if (!parent)
            return false;
        const shapes = remembered(read.shapes, parent, () => {
            const counts = new Map();
            for (const child of parent.children) {
                if (child.querySelector('a[href], area[href]'))
                    counts.set(shapeOf(child), (counts.get(shapeOf(child)) || 0) + 1);
            }
            return counts;
        });
        return (shapes.get(shapeOf(element)) || 0) >= 2;
    }
    function headerRow(row) {
        return row.closest('thead') !== null || Array.from(row.cells).every((cell) => cell.localName === 'th');
    }
    // The headings of a table's columns, from its head or a first row of headings.
    function columnsOf(table) {
        return remembered(read.columns, table, () => {
            const head = table.tHead && table.tHead.rows.length ? table.tHead.rows[0]
                : table.rows.length && headerRow(table.rows[0]) ? table.rows[0] : null;
            return head ? Array.from(head.cells, (cell) => oneLine(cell.innerText).slice(0, cellTextLimit)) : [];
        });
    }
    // The row's texts in the order shown: its table cells, its links, its name
    // elements and the runs of text between them, each with its column's heading.
    function cellsOf(row) {
        const cells = [];
        let run = '';
        let column = '';
        function add(cell) {
            if (cell.text && cells.length < cellsPerRow) {
                if (column)
                    cell.column = column;
                cells.push(cell);
            }
        }
        // A run of text that shares its block with a link is a piece of a sentence
        // or of a line of details, not a cell of its own.
        function flush(block) {
            const text = oneLine(run).slice(0, cellTextLimit);
            run = '';
            if (text)
                add(block.querySelector('a[href], area[href]') ? {text: text, part: true} : {text: text});
        }
        function walk(element, block, inName) {
            for (const node of element.childNodes) {
                if (node.nodeType === 3) {
                    run += ' ' + node.nodeValue;
                    continue;
                }
                if (node.nodeType !== 1 || unread.test(node.localName) || node.getClientRects().length === 0)
                    continue;
                const startsName = !inName && node.matches(nameElements);
                if (node.matches('a[href], area[href]')) {
                    flush(block);
                    const cell = {text: oneLine(label(node).text).slice(0, cellTextLimit), link: true};
                    if (inName || startsName || node.querySelector(nameElements))
                        cell.name = true;
                    add(cell);
                } else if (inlineElements.test(node.localName) && !startsName) {
                    walk(node, block, inName);
                } else {
                    flush(block);
                    const isCell = node.localName === 'td' || node.localName === 'th';
                    const table = isCell ? node.closest('table') : null;
                    if (table)
                        column = columnsOf(table)[node.cellIndex] || '';
                    if (startsName && !node.querySelector('a[href], area[href]'))
                        add({text: oneLine(node.innerText).slice(0, cellTextLimit), name: true});
                    else
                        walk(node, node, inName || startsName);
                    flush(node);
                    if (table)
                        column = '';
                }
            }
        }
        walk(row, row, false);
        flush(row);
        return cells;
    }
    function onlyLinks(cells) {
        return cells.every((cell) => cell.link || !/\p{L}/u.test(cell.text));
    }
    // The row around the link; past a row that is a group of buttons alone, the row
    // around that group.
    function rowOf(link) {
        let found = null;
        for (let element = up(link), depth = 0; element && depth < 10; element = up(element), ++depth) {
            if (element.nodeType !== 1 || element.matches('body, main, [role=main]'))
                break;
            if (element.localName === 'td' || element.localName === 'th' || inlineElements.test(element.localName))
                continue;
            const isRow = element.localName === 'tr' ? !headerRow(element) : repeated(element);
            if (!isRow)
                continue;
            const index = rowIndexOf(element);
            if (found !== null || !onlyLinks(read.rows[index]))
                return index;
            found = index;
        }
        return found;
    }
    function rowIndexOf(element) {
        return remembered(read.rowIndex, element, () => {
            const cells = cellsOf(element);
            read.rowBytes += JSON.stringify(cells).length;
            read.rows.push(cells);
            return read.rows.length - 1;
        });
    }
    // The heading the link falls under, when its block is headings each followed by
    // their entry (two or more headings of one level side by side).
    function sectionOf(link) {
        for (let element = link, depth = 0; element && depth < 6; element = element.parentElement, ++depth) {
            const parent = element.parentElement;
            // A link in a heading is named by it already.
            if (!parent || element.matches('body, main, [role=main], h1, h2, h3, h4, h5, h6'))
                return '';
            const section = remembered(read.sections, parent, () => {
                const before = new Map();
                const levels = new Map();
                let last = null;
                for (const child of parent.children) {
                    if (/^h[2-6]$/.test(child.localName)) {
                        last = child;
                        levels.set(child.localName, (levels.get(child.localName) || 0) + 1);
                    } else {
                        before.set(child, last);
                    }
                }
                return {before: before, levels: levels};
            });
            const heading = section.before.get(element);
            if (heading)
                return section.levels.get(heading.localName) >= 2 ? firstLine(heading.innerText) : '';
        }
        return '';
    }
    // The words on the link's own line before it: text and inline elements, up to
    // the previous block (a card's heading or description is not "before" its links).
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
    function readLink(link) {
        if (!shown(link))
            return;
        const labelled = label(link);
        const text = labelled.text.slice(0, linkTextLimit);
        const heading = link.closest('h1, h2, h3, h4, h5, h6');
        const region = regionOf(link);
        const outside = region.chrome || region.sponsored || (read.selector && link.closest(read.selector) === null);
        // Facts left at their defaults are left out: a page of tens of thousands
        // of links answers in a few megabytes. What names an entry is wanted of
        // the links that may be one only.
        const entry = {text: text, address: target(link)};
        const optional = {
            heading: heading ? heading.innerText.slice(0, linkTextLimit) : '',
            chrome: region.chrome,
            sponsored: region.sponsored,
            pictured: labelled.pictured,
            name: outside ? '' : ownName(link, text).slice(0, linkTextLimit),
            card: outside ? '' : cardName(link).slice(0, linkTextLimit),
            section: outside ? '' : sectionOf(link).slice(0, linkTextLimit),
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
        const row = outside || read.rowBytes >= rowBytesLimit ? null : rowOf(link);
        if (row !== null)
            entry.row = row;
        if (read.selector && link.closest(read.selector) === null)
            entry.inResults = false;
        read.bytes += bytes;
        read.links.push(entry);
    }
    function textOf(root) {
        if (root.body)
            return root.body.innerText || '';
        return Array.from(root.children, (child) => child.innerText || '').join('\n');
    }
    function challengeWidget(element) {
        const form = element.closest('form');
        const words = form ? [form.id, form.className, form.getAttribute('name'), form.getAttribute('action')] : [];
        return {
            shown: shown(element),
            inDialog: element.closest(dialogs) !== null,
            formWords: words.filter((word) => typeof word === 'string').join(' '),
            password: form !== null && form.querySelector('input[type=password]') !== null,
            textArea: form !== null && form.querySelector('textarea') !== null,
        };
    }
    function refreshAfter() {
        const refresh = document.querySelector('meta[http-equiv="refresh" i]');
        const seconds = refresh ? parseInt(refresh.getAttribute('content') || '', 10) : NaN;
        return Number.isFinite(seconds) && seconds >= 0 ? seconds : -1;
    }

    if (step !== 'finish' || fresh) {
        const pieceEnds = performance.now() + pieceMs;
        do {
            if (read.next >= read.ordered.length || read.bytes >= answerBytesLimit)
                break;
            readLink(read.ordered[read.next++]);
        } while (performance.now() < pieceEnds);
        if (step !== 'finish' && read.next < read.ordered.length && read.bytes < answerBytesLimit)
            return read.next;
    }
    window.__brambleworxRead = null;

    const text = read.roots.map(textOf).join('\n').slice(0, textLimit);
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
        links: read.links,
        rows: read.rows,
        busy: busy,
        challenges: all(challengeMarks).slice(0, challengesLimit).map(challengeWidget),
        refreshAfter: refreshAfter(),
        quietFor: Math.round(performance.now() - window.__brambleworxWatch.lastChange),
    });
})
)JS";

} // namespace

// Returns the whole script followed by a call of it, so running the text evaluates to the
// function's own result: a number while links remain unread, otherwise the JSON facts. A Finish
// step reads no further links of a reading already under way. When no reading was kept, Finish
// first reads one piece of about 100 ms, then answers. An empty selector arrives as a false value,
// so it marks no link as outside the results and gives none an inResults of false. A selector that
// the page's querySelector rejects is caught inside the script and treated as empty.
QString pageFactsScript(const QString &resultLinksSelector, ReadStep step)
{
    // The selector goes in as a JSON string, so no text of it can become code.
    const QString steps[] = {QStringLiteral("start"), QStringLiteral("resume"), QStringLiteral("finish")};
    // The step becomes its name by its position in the enum, so this array keeps the order Start,
    // Resume, Finish; a reordered enum would send the wrong step name to the script. Compact JSON
    // escapes quotes and backslashes in the selector, so any selector text lands as one string
    // literal inside the array and cannot end it early or become code.
    const QByteArray arguments = QJsonDocument(QJsonArray {resultLinksSelector, steps[static_cast<int>(step)]})
                                     .toJson(QJsonDocument::Compact);
    // The script text is a parenthesized function expression, so appending (...[ ... ]) calls it
    // at once, and the spread hands the array's two items in as selector and step. For example,
    // the selector .hit a with Resume ends the text with (...[".hit a","resume"]). Each call
    // returns a fresh script string; the reading's place between pieces lives in the page's script
    // world, not in this text.
    return QString::fromUtf8(script) + QStringLiteral("(...") + QString::fromUtf8(arguments) + QLatin1Char(')');
}

} // namespace bw::search
