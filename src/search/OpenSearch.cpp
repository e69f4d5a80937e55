/*
 * Turns an OpenSearch description into one of the user's catalogue sites. readDescription reads
 * the XML into a short name and the text/html Url elements with their Param children, and
 * fillParameters replaces the {name} parts of a template. readOpenSearch keeps to a fixed order:
 * size check, XML read, first text/html Url, method check, filled address, http check, then GET or
 * POST fields, then the catalogue's own check. The helpers report failure by writing a problem
 * text and returning nothing, and that text becomes the refusal.
 */
#include "search/OpenSearch.h"

#include "catalogue/SearchSite.h"
#include "common/WebAddress.h"
#include "search/SearchTerm.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace bw::search {

namespace {

// method is upper-cased and empty when the attribute is absent; params keep document order.
struct UrlElement
{
    QString method;
    QString address;
    QList<std::pair<QString, QString>> params;
};

struct Description
{
    QString shortName;
    QList<UrlElement> urls;
};

// The value of a required parameter the program knows; nothing for the others.
std::optional<QString> knownParameter(const QString &name)
{
    // The term itself is not known here: searchTerms becomes the catalogue's placeholder.
    if (name == QLatin1String("searchTerms"))
        return catalogue::termPlaceholder;
    if (name == QLatin1String("inputEncoding") || name == QLatin1String("outputEncoding"))
        return QStringLiteral("UTF-8");
    if (name == QLatin1String("language"))
        return QStringLiteral("*");
    if (name == QLatin1String("startIndex") || name == QLatin1String("startPage"))
        return QStringLiteral("1");
    return std::nullopt;
}

// The text with its parameters filled, or the reason it cannot be.
std::optional<QString> fillParameters(const QString &text, QString &problem)
{
    QString filled;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), at);
        if (open < 0) {
            filled += text.mid(at);
            break;
        }
        // The search for "}" starts at the "{", so "{a{b}" gives the name "a{b", which is unknown
        // and refused.
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            problem = QStringLiteral("The description's search address has a { without its }.");
            return std::nullopt;
        }
        filled += text.mid(at, open - at);
        const QString name = text.mid(open + 1, close - open - 1);
        // A name ending in "?" appends nothing, even a known one such as {searchTerms?}.
        if (!name.endsWith(QLatin1Char('?'))) {
            const std::optional<QString> value = knownParameter(name);
            if (!value) {
                problem = QStringLiteral("The description's search address needs {%1}, which Brambleworx cannot fill.")
                              .arg(name);
                return std::nullopt;
            }
            filled += *value;
        }
        at = close + 1;
    }
    return filled;
}

bool isNamed(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.name() == name;
}

// Reads the elements the program uses; the reason when the XML cannot be read.
std::optional<Description> readDescription(const QByteArray &bytes, QString &problem)
{
    QXmlStreamReader xml(bytes);
    Description description;
    bool rootSeen = false;
    // url points into description.urls. It is set only after the append, since appending may move
    // the elements, and it is reset at each Url start and end so that only Params inside a
    // text/html Url are kept.
    UrlElement *url = nullptr;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // A description has no need of one, and its entities could make a few
            // bytes into gigabytes.
            problem = QStringLiteral("The description declares a document type, which Brambleworx does not read.");
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            // The first start element must be the root; any other root refuses the file at once.
            if (!rootSeen) {
                rootSeen = true;
                if (!isNamed(xml, QLatin1String("OpenSearchDescription"))) {
                    problem = QStringLiteral("The file is not an OpenSearch description.");
                    return std::nullopt;
                }
            } else if (isNamed(xml, QLatin1String("ShortName"))) {
                // readElementText reads through the element's end, so ShortName's EndElement never
                // reaches this switch; a later ShortName replaces an earlier one.
                description.shortName = xml.readElementText(QXmlStreamReader::SkipChildElements).simplified();
            } else if (isNamed(xml, QLatin1String("Url"))) {
                const QXmlStreamAttributes attributes = xml.attributes();
                url = nullptr;
                // Url elements of other types are skipped, and their Params with them, because url
                // stays null.
                if (attributes.value(QLatin1String("type")) == QLatin1String("text/html")) {
                    description.urls.append({attributes.value(QLatin1String("method")).toString().toUpper(),
                                             attributes.value(QLatin1String("template")).toString().trimmed(),
                                             {}});
                    url = &description.urls.last();
                }
            } else if (isNamed(xml, QLatin1String("Param")) && url) {
                const QXmlStreamAttributes attributes = xml.attributes();
                url->params.append({attributes.value(QLatin1String("name")).toString(),
                                    attributes.value(QLatin1String("value")).toString()});
            }
            break;
        case QXmlStreamReader::EndElement:
            if (isNamed(xml, QLatin1String("Url")))
                url = nullptr;
            break;
        default:
            break;
        }
    }
    // This comes before the error check, so an empty or element-less file is refused as not a
    // description rather than as bad XML.
    if (!rootSeen) {
        problem = QStringLiteral("The file is not an OpenSearch description.");
        return std::nullopt;
    }
    // An error after the root, such as a truncated file, is reported with its line.
    if (xml.hasError()) {
        problem = QStringLiteral("The description is not well-formed XML: %1 (line %2).")
                      .arg(xml.errorString())
                      .arg(xml.lineNumber());
        return std::nullopt;
    }
    return description;
}

// The form's fields as application/x-www-form-urlencoded; the placeholder, all
// letters, stays as it is.
std::optional<QString> formFields(const QList<std::pair<QString, QString>> &params, QString &problem)
{
    QStringList pairs;
    for (const auto &[name, value] : params) {
        const std::optional<QString> filled = fillParameters(value, problem);
        if (!filled)
            return std::nullopt;
        // Names and filled values are percent-encoded, so the name "q" with the value "a b" gives
        // "q=a%20b".
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(*filled));
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace

OpenSearchSite readOpenSearch(const QByteArray &bytes)
{
    const auto refused = [](const QString &reason) { return OpenSearchSite {std::nullopt, reason}; };
    // The size is checked before any parsing.
    if (bytes.size() > catalogue::mySitesInputLimit)
        return refused(QStringLiteral("The description is larger than 1 MiB."));
    QString problem;
    const std::optional<Description> description = readDescription(bytes, problem);
    if (!description)
        return refused(problem);
    if (description->urls.isEmpty())
        return refused(QStringLiteral("The description has no search address for web pages (text/html)."));

    // Only the first text/html Url is used; later ones are ignored.
    const UrlElement &url = description->urls.first();
    // A Url without a method attribute has an empty method and is searched as GET by the else
    // branch below.
    if (url.method != QLatin1String("") && url.method != QLatin1String("GET") && url.method != QLatin1String("POST"))
        return refused(QStringLiteral("The description's search uses the method %1; only GET and POST are used.")
                           .arg(url.method));
    const std::optional<QString> address = fillParameters(url.address, problem);
    if (!address)
        return refused(problem);
    const QUrl parsed(*address, QUrl::StrictMode);
    if (!isWebAddress(*address) || !parsed.isValid() || parsed.host().isEmpty())
        return refused(QStringLiteral("The description's search address is not an http or https address."));

    catalogue::MySite site;
    // Without a ShortName the site is named after its host.
    site.name = description->shortName.isEmpty() ? parsed.host() : description->shortName;
    site.searchUrl = catalogue::homeOf(*address);
    site.actionUrl = *address;
    if (url.method == QLatin1String("POST")) {
        const std::optional<QString> fields = formFields(url.params, problem);
        if (!fields)
            return refused(problem);
        site.searchType = catalogue::searchByForm;
        site.postData = *fields;
    } else {
        // Params of a GET search belong in its address; browsers add them to the query.
        QString withParams = *address;
        if (!url.params.isEmpty()) {
            const std::optional<QString> fields = formFields(url.params, problem);
            if (!fields)
                return refused(problem);
            withParams += (parsed.hasQuery() ? QLatin1Char('&') : QLatin1Char('?')) + *fields;
        }
        site.searchType = catalogue::searchByAddress;
        site.actionUrl = withParams;
    }
    // The catalogue's own check runs last, and its message is added to the refusal.
    if (const QString unusable = catalogue::mySiteProblem(site, {}); !unusable.isEmpty())
        return refused(QStringLiteral("The description has no usable search address: %1").arg(unusable));
    return OpenSearchSite {site, {}};
}

} // namespace bw::search
