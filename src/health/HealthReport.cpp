/*
 * Turns a finished health check into a table and CSV, an HTML report, one site's HTML for the
 * window and a terminal summary. The HTML parts share the same list items per search, known titles
 * first and the made-up term last. The report and the summary both walk the groups in groupOrder
 * and skip the empty ones. Text from the sites passes through escaped for HTML, or through
 * terminalText for the terminal.
 */
#include "health/HealthReport.h"

#include "common/TerminalText.h"
#include "common/WebAddress.h"
#include "results/ResultsExport.h"

#include <array>

namespace bw::health {

namespace {

// The order of the report: what needs a look first, what works last.
constexpr std::array groupOrder {
    HealthGroup::BrokenTemplate, HealthGroup::KnownTitleGone, HealthGroup::CannotTell,
    HealthGroup::Blocked,        HealthGroup::SiteDown,       HealthGroup::Works,
};

// Escapes &, <, > and double quotes, so site text and addresses show as text, including inside the
// href attribute.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Each part after the verdict appears only when present. For example, status 404 and reason "x"
// add " (HTTP 404), x"; a status of 0 or less adds nothing, and only an http(s) address becomes a
// link.
QString searchItem(const QString &kind, const TitleVerdict &title)
{
    const verdicts::PageVerdict &page = title.page;
    QString html = QStringLiteral("<li>%1 \u201c%2\u201d: <b>%3</b>")
                       .arg(kind, escaped(title.term), escaped(verdicts::verdictName(page.verdict)));
    if (page.httpStatus > 0)
        html += QStringLiteral(" (HTTP %1)").arg(page.httpStatus);
    if (!page.reason.isEmpty())
        html += QStringLiteral(", ") + escaped(page.reason);
    if (!page.evidence.isEmpty())
        html += QStringLiteral(": <q>%1</q>").arg(escaped(page.evidence));
    if (isWebAddress(page.address))
        html += QStringLiteral(" <a href=\"%1\">result page</a>").arg(escaped(page.address));
    return html + QStringLiteral("</li>\n");
}

QString searchItems(const SiteCheck &site)
{
    QString html = QStringLiteral("<ul>\n");
    for (const TitleVerdict &known : site.known)
        html += searchItem(QStringLiteral("known title"), known);
    html += searchItem(QStringLiteral("made-up term"), site.madeUp);
    return html + QStringLiteral("</ul>");
}

QString partly(const SiteCheck &site)
{
    return site.health.partlyChecked ? QStringLiteral(", partly checked: no known title") : QString();
}

QString siteEntry(const SiteCheck &site)
{
    return QStringLiteral("<li><b>%1</b> (SearchID %2)%3: %4\n%5</li>\n")
        .arg(escaped(site.name), QString::number(site.searchId), partly(site), escaped(site.health.why),
             searchItems(site));
}

// Values follow healthCsvColumns; an HTTP status of 0 or less becomes a null value rather than 0.
QVariantList searchRow(const SiteCheck &site, const QString &search, const TitleVerdict &title)
{
    const verdicts::PageVerdict &page = title.page;
    return {
        site.searchId,
        site.name,
        healthGroupName(site.health.group),
        site.health.partlyChecked ? QStringLiteral("yes") : QStringLiteral("no"),
        search,
        title.term,
        verdicts::verdictName(page.verdict),
        page.httpStatus > 0 ? QVariant(page.httpStatus) : QVariant(),
        page.address,
        page.reason,
        page.evidence,
    };
}

// Pointers into run.sites, in their order; they stay valid only while run is alive and unchanged.
QList<const SiteCheck *> inGroup(const HealthRun &run, HealthGroup group)
{
    QList<const SiteCheck *> sites;
    for (const SiteCheck &site : run.sites) {
        if (site.health.group == group)
            sites << &site;
    }
    return sites;
}

QString networkLine(const HealthRun &run)
{
    // Joins the faults with semicolons into one sentence, followed by the advice.
    return QStringLiteral("The network looks at fault rather than each site: ") + run.networkFaults.join(QStringLiteral("; "))
        + QStringLiteral(". Check the connection, a proxy or a block on this address before changing the sites.");
}

} // namespace

results::ExportTable healthTable(const HealthRun &run)
{
    // One row per search, known titles first: a site with two known titles gives three rows.
    results::ExportTable table {healthCsvColumns, {}};
    for (const SiteCheck &site : run.sites) {
        for (const TitleVerdict &known : site.known)
            table.rows << searchRow(site, QStringLiteral("known title"), known);
        table.rows << searchRow(site, QStringLiteral("made-up term"), site.madeUp);
    }
    return table;
}

QByteArray healthCsv(const HealthRun &run)
{
    return results::tableBytes(healthTable(run), results::TableFormat::Csv);
}

QString healthReportHtml(const HealthRun &run)
{
    QString html = results::reportHead(QStringLiteral("Self-check of the sites' searches"),
                              QStringLiteral(".network{color:#a00;font-weight:bold}li{margin:.2em 0}q{color:#444}"));
    html += QStringLiteral("<h1>Self-check of the sites\u2019 searches</h1>\n<p>Started %1; %2 sites.</p>\n")
                .arg(escaped(run.started.toString(results::resultDateFormat)), QString::number(run.sites.size()));
    // When there are faults, the network line stands above all the groups.
    if (!run.networkFaults.isEmpty())
        html += QStringLiteral("<p class=\"network\">%1</p>\n").arg(escaped(networkLine(run)));
    for (const HealthGroup group : groupOrder) {
        const QList<const SiteCheck *> sites = inGroup(run, group);
        if (sites.isEmpty())
            continue;
        // Each heading gives the group's wording and how many sites it holds.
        html += QStringLiteral("<h2>%1 (%2)</h2>\n<ul>\n")
                    .arg(escaped(healthGroupText(group)), QString::number(sites.size()));
        for (const SiteCheck *site : sites)
            html += siteEntry(*site);
        html += QStringLiteral("</ul>\n");
    }
    return html + QStringLiteral("</body></html>\n");
}

QString siteTrialHtml(const SiteCheck &site)
{
    // The group's wording, the partly-checked note, why and the searches, escaped as the report
    // entry is.
    return QStringLiteral("<p><b>%1</b>: %2%3.</p>\n<p>%4</p>\n%5\n")
        .arg(escaped(site.name), escaped(healthGroupText(site.health.group)), partly(site), escaped(site.health.why),
             searchItems(site));
}

// One line per non-empty group, for example "site down: A (3), B (7)", then the network line.
// Names go through terminalText rather than HTML escaping.
QString healthSummary(const HealthRun &run)
{
    QStringList lines;
    for (const HealthGroup group : groupOrder) {
        const QList<const SiteCheck *> sites = inGroup(run, group);
        if (sites.isEmpty())
            continue;
        QStringList names;
        for (const SiteCheck *site : sites)
            names << QStringLiteral("%1 (%2)").arg(terminalText(site->name), QString::number(site->searchId));
        lines << QStringLiteral("%1: %2").arg(healthGroupText(group), names.join(QStringLiteral(", ")));
    }
    if (!run.networkFaults.isEmpty())
        lines << networkLine(run);
    return lines.join(QLatin1Char('\n'));
}

} // namespace bw::health
