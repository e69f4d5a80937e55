/*
 * Turns the JSON object a page script returns into PageFacts, filling the content fields: address,
 * title, heading, texts, busy sign, timings, rows, links and challenge widgets. A key the script
 * leaves out reads as an empty text or false, unless a default is given at the read. HTTP status,
 * load error, search address and reload count are not touched here and keep their struct defaults.
 */
#include "verdicts/PageFacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bw::verdicts {

namespace {

// A missing key or a value that is not a string gives an empty text.
QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// A missing key or a value that is not a boolean gives false.
bool flag(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toBool();
}

} // namespace

PageFacts factsFromJson(const QByteArray &json)
{
    PageFacts facts;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed bytes, empty input or a top-level array all return facts with readable false and
    // every content field empty.
    if (!document.isObject())
        return facts;
    const QJsonObject page = document.object();
    facts.readable = true;
    facts.address = textOf(page, "address");
    facts.title = textOf(page, "title");
    facts.mainHeading = textOf(page, "mainHeading");
    facts.text = textOf(page, "text");
    // Without a mainText key the whole visible text stands in for it; a mainText key that is
    // present but empty stays empty.
    facts.mainText = page.contains(QLatin1String("mainText")) ? textOf(page, "mainText") : facts.text;
    facts.busy = flag(page, "busy");
    // A missing or non-integer value gives -1, the same "unknown" the struct uses.
    facts.quietFor = page.value(QLatin1String("quietFor")).toInt(-1);
    facts.refreshAfter = page.value(QLatin1String("refreshAfter")).toInt(-1);
    // Rows are read before links, so each link's row index can be checked against the number of
    // rows.
    for (const QJsonValue &value : page.value(QLatin1String("rows")).toArray()) {
        ResultRow row;
        for (const QJsonValue &cellValue : value.toArray()) {
            const QJsonObject cell = cellValue.toObject();
            // The values go in RowCell's field order: text, link, name, part, column.
            row.cells.append({textOf(cell, "text"), flag(cell, "link"), flag(cell, "name"), flag(cell, "part"),
                              textOf(cell, "column")});
        }
        facts.rows.append(row);
    }
    for (const QJsonValue &value : page.value(QLatin1String("links")).toArray()) {
        const QJsonObject link = value.toObject();
        // A row the answer does not hold is no row.
        const int row = link.value(QLatin1String("row")).toInt(-1);
        // A missing inResults reads as true, as PageLink's default does. With three rows, row 2 is
        // kept, while 3 or -5 becomes -1.
        facts.links.append({textOf(link, "text"), textOf(link, "address"), textOf(link, "heading"), flag(link, "chrome"),
                            link.value(QLatin1String("inResults")).toBool(true), textOf(link, "name"),
                            textOf(link, "card"), textOf(link, "before"), flag(link, "sponsored"), flag(link, "pictured"),
                            row >= 0 && row < facts.rows.size() ? row : -1, textOf(link, "section")});
    }
    for (const QJsonValue &value : page.value(QLatin1String("challenges")).toArray()) {
        const QJsonObject widget = value.toObject();
        // The values go in ChallengeWidget's field order: shown, inDialog, formWords, password,
        // textArea.
        facts.challenges.append({flag(widget, "shown"), flag(widget, "inDialog"), textOf(widget, "formWords"),
                                 flag(widget, "password"), flag(widget, "textArea")});
    }
    return facts;
}

} // namespace bw::verdicts
