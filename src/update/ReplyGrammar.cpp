#include "update/ReplyGrammar.h"

#include "common/WebAddress.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>

namespace bw::update {

namespace {

const QString notAnIdentifier = QStringLiteral("The identifier was not a whole number : ");

} // namespace

void raiseUpdateError(const QString &message, const QString &source)
{
    throw AppError(updateErrorNumber, message, source);
}

QString openEnvelope(const QString &reply, const QString &source)
{
    const qsizetype end = reply.indexOf(envelopeEnd);
    if (end < 0)
        raiseUpdateError(QStringLiteral("Site could be down or no internet connection (2)."), source);
    if (reply.left(end) != envelopeMarker)
        raiseUpdateError(QStringLiteral("Site could be down or no internet connection (1)."), source);
    QString body = reply;
    body.remove(envelopeMarker + envelopeEnd);
    return body;
}

QStringList splitFields(const QString &record)
{
    return record.isEmpty() ? QStringList() : record.split(fieldDelimiter);
}

QString fieldCountMessage(qsizetype fieldCount)
{
    return QStringLiteral("The number of fields was : %1").arg(fieldCount - 1);
}

std::optional<qint64> wholeNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const qsizetype digitsStart = trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (trimmed.size() == digitsStart)
        return std::nullopt;
    for (qsizetype i = digitsStart; i < trimmed.size(); ++i) {
        if (trimmed[i] < QLatin1Char('0') || trimmed[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 identifierOf(const QString &text, const QString &source)
{
    const std::optional<qint64> value = wholeNumber(text);
    if (!value)
        raiseUpdateError(notAnIdentifier + text, source);
    return *value;
}

namespace {

// Reads a number of minDigits to maxDigits digits at position; -1 when there is none.
int readNumber(QStringView text, qsizetype &position, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (position < text.size() && digits < maxDigits && text[position].isDigit()) {
        // Any digit counts; those of ASCII are the usual ones and read at once.
        const char16_t digit = text[position].unicode();
        value = value * 10 + (digit <= u'9' ? digit - u'0' : text[position].digitValue());
        ++position;
        ++digits;
    }
    return digits >= minDigits ? value : -1;
}

// The character in upper case; ASCII without a look-up in the Unicode tables.
char32_t upperCase(QChar character)
{
    const char16_t code = character.unicode();
    if (code >= u'a' && code <= u'z')
        return code - u'a' + u'A';
    return code < 0x80 ? code : QChar::toUpper(char32_t(code));
}

bool skipChar(QStringView text, qsizetype &position, QChar expected)
{
    if (position < text.size() && upperCase(text[position]) == expected.unicode()) {
        ++position;
        return true;
    }
    return false;
}

void skipSpaces(QStringView text, qsizetype &position)
{
    while (position < text.size() && text[position].isSpace())
        ++position;
}

// A date and time of day, each part as written; read as a date only when valid.
struct DateAndTime
{
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

std::optional<DateAndTime> readServerDate(QStringView text)
{
    // Read by hand rather than by pattern: a catalogue reply holds one date per
    // site, and this is the larger part of reading it.
    const QStringView value = text.trimmed();
    qsizetype at = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    const int first = readNumber(value, at, 1, 4);
    if (at == 4 && skipChar(value, at, u'-')) {
        year = first;
        month = readNumber(value, at, 2, 2);
        day = skipChar(value, at, u'-') ? readNumber(value, at, 2, 2) : -1;
    } else if (first >= 0 && at <= 2 && skipChar(value, at, u'/')) {
        month = first;
        day = readNumber(value, at, 1, 2);
        year = skipChar(value, at, u'/') ? readNumber(value, at, 4, 4) : -1;
    } else {
        return std::nullopt;
    }

    int hour = 0;
    int minute = 0;
    int second = 0;
    if (at < value.size()) {
        if (!skipChar(value, at, u'T')) {
            if (!value[at].isSpace())
                return std::nullopt;
            skipSpaces(value, at);
        }
        hour = readNumber(value, at, 1, 2);
        minute = skipChar(value, at, u':') ? readNumber(value, at, 2, 2) : -1;
        if (skipChar(value, at, u':'))
            second = readNumber(value, at, 2, 2);
        skipSpaces(value, at);
        if (at < value.size()) {
            const bool afternoon = skipChar(value, at, u'P');
            if ((!afternoon && !skipChar(value, at, u'A')) || !skipChar(value, at, u'M') || at != value.size())
                return std::nullopt;
            if (hour < 1 || hour > 12)
                return std::nullopt;
            hour = hour % 12 + (afternoon ? 12 : 0);
        }
    }
    if (year < 0 || month < 0 || day < 0 || minute < 0 || second < 0 || !QDate::isValid(year, month, day)
        || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return DateAndTime {year, month, day, hour, minute, second};
}

// Writes value with at least width characters, zeros in front, as "%0*d" does.
char *writePadded(char *out, int value, int width)
{
    char digits[16];
    const char *first = digits;
    const char *const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    if (*first == '-') {
        *out++ = *first++;
        --width;
    }
    for (auto length = end - first; length < width; ++length)
        *out++ = '0';
    return std::copy(first, end, out);
}

// Formatted without printf, which took a good part of reading a long reply.
QString catalogueText(const DateAndTime &when)
{
    char text[64];
    char *out = writePadded(text, when.year, 4);
    for (const auto &[separator, part] : {std::pair {'-', when.month}, std::pair {'-', when.day},
                                          std::pair {' ', when.hour}, std::pair {':', when.minute},
                                          std::pair {':', when.second}}) {
        *out++ = separator;
        out = writePadded(out, part, 2);
    }
    return QString::fromLatin1(text, out - text);
}

} // namespace

std::optional<QDateTime> parseServerDate(QStringView text)
{
    const std::optional<DateAndTime> when = readServerDate(text);
    if (!when)
        return std::nullopt;
    // Kept as UTC, so that no local clock change can make a valid server time invalid.
    return QDateTime(QDate(when->year, when->month, when->day), QTime(when->hour, when->minute, when->second),
                     Qt::UTC);
}

QString catalogueDate(const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    return catalogueText({date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()});
}

QString catalogueDateOf(const QString &text, const QString &source)
{
    const std::optional<QDateTime> when = parseServerDate(text);
    if (!when)
        raiseUpdateError(QStringLiteral("The date was not valid : ") + text, source);
    return catalogueDate(*when);
}

QDateTime earliestSince()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
}

QString sinceQuery(const QDateTime &since, const QString &suffix)
{
    return QStringLiteral("MO%1=%2&DA%1=%3&YE%1=%4&HO%1=%5&MI%1=%6")
        .arg(suffix)
        .arg(since.date().month())
        .arg(since.date().day())
        .arg(since.date().year())
        .arg(since.time().hour())
        .arg(since.time().minute());
}

QStringList splitRecords(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(recordDelimiter);
}

std::optional<QString> announcedVersionPage(const QString &body)
{
    if (!body.toUpper().contains(updateAvailable))
        return std::nullopt;
    return QString(body).remove(updateAvailable, Qt::CaseInsensitive).trimmed();
}

QStringList serverAddressFields(const QString &body, const QString &source)
{
    const QStringList fields = unescaped(body).split(fieldDelimiter);
    if (fields.size() != 5)
        raiseUpdateError(fieldCountMessage(fields.size()), source);
    return fields;
}

std::optional<CatalogueSets> catalogueSets(const QString &body)
{
    const qsizetype split = body.indexOf(setDelimiter);
    if (split < 0)
        return std::nullopt;
    return CatalogueSets {body.left(split), body.mid(split + setDelimiter.size())};
}

std::optional<PictureParts> pictureParts(const QString &body)
{
    const QStringList parts = body.split(setDelimiter);
    if (parts.size() != 2)
        return std::nullopt;
    return PictureParts {parts[0], parts[1]};
}

std::optional<DeleteList> readDeleteList(const QString &listText, const QString &source)
{
    QStringList items = splitFields(unescaped(listText));
    if (items.size() < 2)
        return std::nullopt;
    DeleteList list;
    list.stamp = items.takeLast();
    for (const QString &item : std::as_const(items))
        list.identifiers.append(identifierOf(item, source));
    return list;
}

namespace {

bool holdsAt(QStringView text, qsizetype at, QStringView needle)
{
    // Compared here: startsWith goes through the general string comparison.
    return text.size() - at >= needle.size() && std::equal(needle.begin(), needle.end(), text.begin() + at);
}

// The first needle at or after from, or -1: its first character is looked for many
// characters at a time, and "&" is rare in a reply.
qsizetype indexOfRare(QStringView text, QStringView needle, qsizetype from)
{
    for (qsizetype at = text.indexOf(needle.front(), from); at >= 0; at = text.indexOf(needle.front(), at + 1)) {
        if (holdsAt(text, at, needle))
            return at;
    }
    return -1;
}

using Fields = QVarLengthArray<QStringView, 8>;

// Hands the fields of each record of the text to visit, in one scan of the text.
// The records are split as if first: a field delimiter whose last "!" begins a
// record delimiter is not one. An empty record has no fields.
template<typename Visit>
void forEachRecord(QStringView text, Visit visit)
{
    Fields fields;
    qsizetype recordStart = 0;
    qsizetype fieldStart = 0;
    qsizetype at = 0;
    for (;;) {
        if (at == text.size() || (text[at] == u'!' && holdsAt(text, at, recordDelimiter))) {
            if (at > recordStart)
                fields.append(text.sliced(fieldStart, at - fieldStart));
            visit(fields);
            if (at == text.size())
                return;
            fields.clear();
            at = recordStart = fieldStart = at + recordDelimiter.size();
        } else if (text[at] == u'!' && holdsAt(text, at, fieldDelimiter)
                   && !holdsAt(text, at + fieldDelimiter.size() - 1, recordDelimiter)) {
            fields.append(text.sliced(fieldStart, at - fieldStart));
            at = fieldStart = at + fieldDelimiter.size();
        } else {
            ++at;
        }
    }
}

// Sets text to the field with "&amp;" undone, in one pass that copies the text
// between the escapes: QString::replace moves the rest of the text again for every
// batch of matches, which on a reply of many thousand escapes grows with the square
// of its size. The text keeps its room, so that a string used for one field after
// another is not made anew each time.
void setUnescaped(QString &text, QStringView field)
{
    text.resize(0);
    qsizetype copied = 0;
    for (qsizetype escape = indexOfRare(field, escapedAmpersand, 0); escape >= 0;
         escape = indexOfRare(field, escapedAmpersand, copied)) {
        text.append(field.sliced(copied, escape - copied)).append(u'&');
        copied = escape + escapedAmpersand.size();
    }
    text.append(field.sliced(copied));
}

} // namespace

QString unescaped(QStringView text)
{
    QString plain;
    setUnescaped(plain, text);
    return plain;
}

void forEachSiteRecord(const QString &setText, const QString &source,
                       const std::function<void(const SiteRecord &)> &visit)
{
    // Views into the text: a reply of many thousand records would otherwise make a
    // string for every record and every field. The escape is undone per field: no
    // delimiter holds a character of "&amp;", so splitting first finds the same
    // records and fields.
    if (setText.isEmpty())
        return;
    SiteRecord site;
    forEachRecord(setText, [&](const Fields &fields) {
        if (fields.size() != 7)
            raiseUpdateError(fieldCountMessage(fields.size()), source);
        // The whole-number and date fields are read escaped: "&" belongs to neither.
        const auto numberOf = [&source](QStringView field, const QString &message) {
            const std::optional<qint64> value = wholeNumber(field);
            if (!value)
                raiseUpdateError(message + unescaped(field), source);
            return *value;
        };
        site.searchId = numberOf(fields[0], notAnIdentifier);
        setUnescaped(site.searchUrl, fields[1]);
        setUnescaped(site.searchName, fields[2]);
        site.searchType = numberOf(fields[3], QStringLiteral("The search kind was not a whole number : "));
        setUnescaped(site.postData, fields[4]);
        setUnescaped(site.actionUrl, fields[5]);
        const std::optional<DateAndTime> changed = readServerDate(fields[6]);
        if (!changed)
            raiseUpdateError(QStringLiteral("The date was not valid : ") + unescaped(fields[6]), source);
        site.lastUpdate = catalogueText(*changed);
        visit(site);
    });
}

QList<PictureRecord> readPictureRecords(const QString &setText, const QString &source)
{
    const QString text = unescaped(setText);
    if (!text.contains(fieldDelimiter))
        raiseUpdateError(QStringLiteral("There was no data delimeters."), source);
    QList<PictureRecord> pictures;
    for (const QString &record : splitRecords(text)) {
        const QStringList fields = splitFields(record);
        if (fields.size() != 5)
            raiseUpdateError(QStringLiteral("Data was incorrect size (IMG)."), source);
        PictureRecord picture;
        picture.imageId = identifierOf(fields[0], source);
        if (!isWebAddress(fields[2]))
            raiseUpdateError(QStringLiteral("Data was not HyperLink (IMG)."), source);
        picture.imageName = fields[1];
        picture.address = fields[2].trimmed();
        picture.imageLink = fields[3];
        picture.lastUpdate = catalogueDateOf(fields[4], source);
        pictures.append(picture);
    }
    return pictures;
}

} // namespace bw::update
