#include "search/PageFacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bw::search {

PageFacts factsFromJson(const QByteArray &json)
{
    PageFacts facts;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return facts;
    const QJsonObject page = document.object();
    facts.readable = true;
    facts.address = page.value(QLatin1String("address")).toString();
    facts.title = page.value(QLatin1String("title")).toString();
    facts.text = page.value(QLatin1String("text")).toString();
    for (const QJsonValue &value : page.value(QLatin1String("links")).toArray()) {
        const QJsonObject link = value.toObject();
        facts.links.append({link.value(QLatin1String("text")).toString(),
                            link.value(QLatin1String("address")).toString(),
                            link.value(QLatin1String("heading")).toString(),
                            link.value(QLatin1String("chrome")).toBool(),
                            link.value(QLatin1String("inResults")).toBool(true)});
    }
    return facts;
}

} // namespace bw::search
