/*
 * Implements the browser's decisions from their arguments, the maker's home page address and the
 * shipped start page path. Captions come from the page title or site name, fitted to captionWidth.
 * Progress reports become percentage text, and header text becomes name and value pairs. The blank
 * page is built as HTML and wrapped into a data: address.
 */
#include "browser/BrowserRules.h"

#include "common/AppPaths.h"
#include "common/MakerAddresses.h"

#include <QRegularExpression>

namespace bw::browser {

namespace {

QString cutCaption(const QString &text)
{
    // With captionWidth 16, this keeps 13 characters and adds three dots, so the result is exactly
    // 16 wide.
    return text.left(captionWidth - 3) + QStringLiteral("...");
}

// The maker's pages: addresses that name the maker's site, and the start page
// shipped with the program, which stands in for the maker's start page offline.
bool isMakerPage(const QString &locationUrl)
{
    if (locationUrl.contains(makerSiteName(), Qt::CaseInsensitive))
        return true;
    const QUrl location(locationUrl);
    // Query and fragment are ignored, so the start page with a query or an anchor still matches.
    return location.isLocalFile()
        && location.matches(QUrl::fromLocalFile(paths::startPage()), QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

QString makerSiteName()
{
    return QUrl(maker::homePage).host();
}

QString tabCaption(const QString &title, const QString &locationUrl)
{
    if (isMakerPage(locationUrl))
        return makerSiteName();
    if (title.size() > captionWidth)
        return cutCaption(title);
    return title.leftJustified(captionWidth, QLatin1Char(' '));
}

QString searchTabCaption(const QString &siteName, const QString &pageCaption)
{
    if (siteName.isEmpty())
        return pageCaption;
    return siteName.size() > captionWidth ? cutCaption(siteName) : siteName;
}

std::optional<QString> progressText(qint32 progress, qint32 progressMax, const QString &previousText)
{
    // The previous text without its last character, the percent sign, read as a number: "57%"
    // gives 57, and empty or unreadable text gives 0.
    const qint64 previous = previousText.chopped(qMin<qsizetype>(1, previousText.size())).toLongLong();
    const QString percent = QStringLiteral("%");
    if (progress == -1)
        return QStringLiteral("100") + percent;
    // Zero or negative counts other than the -1 finish change nothing; checking progressMax here
    // also keeps the division below from dividing by zero.
    if (progress < 1 || progressMax < 1)
        return std::nullopt;

    // progress * 100 / progressMax, halves to the even neighbour, in whole numbers.
    const qint64 scaled = qint64(progress) * 100;
    qint64 quotient = scaled / progressMax;
    const qint64 twiceRemainder = 2 * (scaled % progressMax);
    // For 1 of 8, 100/8 is 12 with remainder 4, an exact half, and 12 is even, so 12%. For 3 of 8,
    // 37 is odd, so 38%.
    if (twiceRemainder > progressMax || (twiceRemainder == progressMax && quotient % 2 == 1))
        ++quotient;
    // Progress beyond progressMax, such as 150 of 100, repeats the previous percentage.
    return QString::number(quotient <= 100 ? quotient : previous) + percent;
}

bool isFtpDownload(const QString &address)
{
    return address.startsWith(QStringLiteral("ftp://"), Qt::CaseInsensitive)
        && (address.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)
            || address.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive));
}

QList<std::pair<QByteArray, QByteArray>> headerLines(const QString &headers)
{
    QList<std::pair<QByteArray, QByteArray>> lines;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    for (const QString &line : headers.split(lineBreak, Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString name = line.left(colon).trimmed();
        // colon is -1 when the line has none and 0 when it starts with one; both are skipped.
        if (colon < 1 || name.isEmpty())
            continue;
        // Values keep any later colons, so "Host: a:80" gives the value a:80.
        lines.append({name.toLatin1(), line.mid(colon + 1).trimmed().toLatin1()});
    }
    return lines;
}

CertificateAction certificateAction(bool silent, bool overridable)
{
    return silent || !overridable ? CertificateAction::Refuse : CertificateAction::Ask;
}

QString blankPageHtml()
{
    const QString site = makerSiteName().toHtmlEscaped();
    return QStringLiteral("<html><head><title>%1</title></head><body><center><h1>%1<br></h1>"
                          "By <a href=\"%2\">%1</a></center></body></html>")
        .arg(site, maker::homePage.toHtmlEscaped());
}

QUrl blankPageUrl()
{
    return QUrl(QStringLiteral("data:text/html;charset=UTF-8,")
                + QString::fromLatin1(QUrl::toPercentEncoding(blankPageHtml())));
}

} // namespace bw::browser
