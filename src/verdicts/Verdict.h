#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace bw::verdicts {

// What a site's result page says about the search term.
enum class Verdict {
    Pending, // the page is still loading; never stored
    Listed,
    NotListed,
    Blocked,
    Error,
    Unknown,
};

// The stored and exported name: "listed", "not listed", "blocked", "error",
// "unknown", and "pending" for a page still loading.
QString verdictName(Verdict verdict);
std::optional<Verdict> verdictFromName(const QString &name);

// One decision about one page, as a tab shows it and the results store keeps it.
struct PageVerdict
{
    Verdict verdict = Verdict::Pending;
    int matches = 0;     // distinct result links that carry the term
    int httpStatus = 0;  // 0 when no HTTP reply was had
    QString address;     // the page's final address
    QString title;
    QString reason;      // the rule that decided, in a few words ("result link", "HTTP 429")
    QDateTime checked;
    QString evidence;    // what the rule saw: the matched result's text and address, or the marker

    bool operator==(const PageVerdict &) const = default;
};

} // namespace bw::verdicts

Q_DECLARE_METATYPE(bw::verdicts::PageVerdict)
