/*
 * Reads the JSON object returned by the page script into PageFacts. Input that is not a JSON
 * object gives default facts with readable false. The status, load error, search address and
 * reloads are left for the caller to fill.
 */
#include "search/PageFacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bw::search {

namespace {

QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

PageFacts factsFromJson(const QByteArray &json)
{
    PageFacts facts;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return facts;
    const QJsonObject page = document.object();
    // Any object counts as readable, even without keys; missing text keys give empty strings.
    facts.readable = true;
    facts.address = textOf(page, "address");
    facts.title = textOf(page, "title");
    facts.mainHeading = textOf(page, "mainHeading");
    facts.text = textOf(page, "text");
    // Only an absent mainText falls back to text; a mainText present but empty stays empty.
    facts.mainText = page.contains(QLatin1String("mainText")) ? textOf(page, "mainText") : facts.text;
    facts.busy = page.value(QLatin1String("busy")).toBool();
    facts.challengeForm = page.value(QLatin1String("challengeForm")).toBool();
    // A missing or non-integral value gives -1, meaning unknown.
    facts.quietFor = page.value(QLatin1String("quietFor")).toInt(-1);
    for (const QJsonValue &value : page.value(QLatin1String("links")).toArray()) {
        const QJsonObject link = value.toObject();
        facts.links.append({textOf(link, "text"), textOf(link, "address"), textOf(link, "heading"),
                            link.value(QLatin1String("chrome")).toBool(),
                            link.value(QLatin1String("inResults")).toBool(true), textOf(link, "name"),
                            textOf(link, "card"), textOf(link, "before"),
                            link.value(QLatin1String("sponsored")).toBool()});
    }
    return facts;
}

} // namespace bw::search
