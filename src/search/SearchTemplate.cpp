/*
 * Turns a search the user has just made on a site into a stored search template. The searched word
 * is looked for case-insensitively in the percent-decoded text of the tab's address or of a posted
 * form's fields, and each piece that holds it is rebuilt with the placeholder in the word's place.
 * addressTemplate searches both path segments and query values, while formTemplate searches only
 * name=value pairs, and both go through replacedPiece. siteFromSearch uses the form path when
 * posted fields are given and the address path otherwise, and returns either a MySite or the
 * reason none could be made.
 */
#include "search/SearchTemplate.h"

#include "catalogue/SearchSite.h"
#include "search/SearchTerm.h"

#include <QUrl>

namespace bw::search {

namespace {

// One encoded piece (a query value or a path segment) with the word in it given
// the placeholder; nothing when the word is not in it.
std::optional<QString> replacedPiece(const QString &encoded, const QString &word, bool plusIsBlank)
{
    // In query values and form fields a '+' stands for a blank, so it is turned into one before
    // decoding; in path segments a '+' stays a plus.
    QString spaced = encoded;
    if (plusIsBlank)
        spaced.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QString decoded = QUrl::fromPercentEncoding(spaced.toUtf8());
    const qsizetype at = decoded.indexOf(word, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const auto encode = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // Only the first match is replaced, and the text on both sides is re-encoded from its decoded
    // form. For example, 'red+blue+cars' searched for 'blue' decodes to 'red blue cars' and
    // becomes 'red%20', then the placeholder, then '%20cars'.
    return encode(decoded.left(at)) + catalogue::termPlaceholder + encode(decoded.mid(at + word.size()));
}

// "name=value&..." with the word's values replaced; found tells whether any was.
QString replacedPairs(const QString &pairs, const QString &word, bool &found)
{
    QStringList parts = pairs.split(QLatin1Char('&'));
    for (QString &part : parts) {
        // Only the text after the first '=' is searched. A part with no '=' is kept as it is, and
        // names are never changed.
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (const std::optional<QString> value = replacedPiece(part.mid(equals + 1), word, true)) {
            part = part.left(equals + 1) + *value;
            // found is only ever set, never cleared, so the caller starts it at false and can
            // share it between calls.
            found = true;
        }
    }
    return parts.join(QLatin1Char('&'));
}

} // namespace

std::optional<QString> addressTemplate(const QString &address, const QString &word)
{
    const QString searched = word.trimmed();
    if (searched.isEmpty())
        return std::nullopt;
    QString text = address.trimmed();
    // The fragment, from the first '#' on, is cut off before anything else is looked at.
    text = text.left(text.indexOf(QLatin1Char('#')) < 0 ? text.size() : text.indexOf(QLatin1Char('#')));
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    const QString beforeQuery = question < 0 ? text : text.left(question);
    bool found = false;

    // Path segments after the host: "https://host/search/WORD".
    const qsizetype pathStart = beforeQuery.indexOf(QLatin1Char('/'), beforeQuery.indexOf(QLatin1String("//")) + 2);
    QString path = pathStart < 0 ? beforeQuery : beforeQuery.left(pathStart);
    if (pathStart >= 0) {
        // The leading '/' gives an empty first segment, so joining the segments again restores the
        // slash.
        QStringList segments = beforeQuery.mid(pathStart).split(QLatin1Char('/'));
        for (QString &segment : segments) {
            if (const std::optional<QString> replaced = replacedPiece(segment, searched, false)) {
                segment = *replaced;
                found = true;
            }
        }
        path += segments.join(QLatin1Char('/'));
    }
    QString result = path;
    // The query shares the found flag with the path, so a match in either one is enough.
    if (question >= 0)
        result += QLatin1Char('?') + replacedPairs(text.mid(question + 1), searched, found);
    return found ? std::make_optional(result) : std::nullopt;
}

std::optional<QString> formTemplate(const QString &fields, const QString &word)
{
    const QString searched = word.trimmed();
    if (searched.isEmpty())
        return std::nullopt;
    bool found = false;
    const QString result = replacedPairs(fields, searched, found);
    return found ? std::make_optional(result) : std::nullopt;
}

SiteFromSearch siteFromSearch(const QString &name, const QString &address, const QString &word,
                              const std::optional<QString> &postedFields)
{
    // The word is trimmed here only to choose a message; addressTemplate and formTemplate trim it
    // again themselves.
    if (word.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("Type the word you searched the site for.")};
    catalogue::MySite site;
    site.name = name.trimmed();
    site.searchUrl = catalogue::homeOf(address);
    if (postedFields) {
        const std::optional<QString> fields = formTemplate(*postedFields, word);
        if (!fields)
            return {std::nullopt, QStringLiteral("\"%1\" is not among the fields of the form.").arg(word.trimmed())};
        // A form search keeps the posted-to address unchanged as its action, and the placeholder
        // goes only into the posted fields.
        site.searchType = catalogue::searchByForm;
        site.actionUrl = address.trimmed();
        site.postData = *fields;
    } else {
        const std::optional<QString> searchAddress = addressTemplate(address, word);
        if (!searchAddress)
            return {std::nullopt, QStringLiteral("\"%1\" is not in the tab's address.").arg(word.trimmed())};
        site.searchType = catalogue::searchByAddress;
        site.actionUrl = *searchAddress;
    }
    return {site, {}};
}

} // namespace bw::search
