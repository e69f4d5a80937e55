#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace bw::verdicts {

// What the shipped catalogue knows about one site's result page beyond the
// general rules.
struct SiteHints
{
    // A CSS selector for the result area or the result links: only links inside
    // (or matching) it can list the term. Empty: every link can.
    QString resultLinks;
    // The site's own "no results" wording; when the page shows it, the term is
    // not listed whatever else the page links to. Empty: none known.
    QString noResultsText;
    // Titles the site is known to list, for checking that its search still works.
    // Empty: none known, and the check rests on a made-up term alone.
    QStringList knownTitles;
};

inline const QString siteHintsFileName = QStringLiteral("site-hints.tsv");

// The shipped hints file, beside the program or where an installed copy keeps it.
QString siteHintsPath();

// The hints of the shipped sites by the host of their result pages.
class SiteHintsTable
{
public:
    // Lines of host, result-link selector, no-results text and known titles
    // (separated by "|") separated by tabs; the later fields may be left off.
    // Blank lines, lines starting with "#" and the heading line "Host ..." are
    // skipped, and so are lines without a host or with more than four fields.
    static SiteHintsTable parse(const QString &text);
    // The shipped hints file; an empty table, with one log line, when it cannot
    // be read, so that every site falls back on the general rules.
    static SiteHintsTable load(const QString &path = siteHintsPath());

    // The hints for a result page's address; a leading "www." of either host is
    // ignored. Sites without hints get empty ones.
    SiteHints forAddress(const QUrl &address) const;
    qsizetype size() const { return m_byHost.size(); }

private:
    QHash<QString, SiteHints> m_byHost;
};

} // namespace bw::verdicts
