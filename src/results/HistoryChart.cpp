/*
 * Counts a run's sites by verdict and draws the counts as an SVG bar chart. A table of four series
 * links each category to its label, data attribute, colour and RunCounts member. One loop can then
 * read the counts, write the group's attributes and draw the bars. historyChartSvg finds the
 * highest count, sizes the drawing, then adds the legend, the baseline and one group per run, side
 * by side.
 */
#include "results/HistoryChart.h"

#include <algorithm>
#include <array>

namespace bw::results {

namespace {

struct Series
{
    QString label;
    QString attribute;
    QString colour;
    // Pointer to the RunCounts member this series reads, used as run.*s.count.
    int RunCounts::*count;
};

const std::array<Series, 4> series {{
    {QStringLiteral("listed"), QStringLiteral("data-listed"), QStringLiteral("#2a7d2a"), &RunCounts::listed},
    {QStringLiteral("not listed"), QStringLiteral("data-not-listed"), QStringLiteral("#8c8c8c"), &RunCounts::notListed},
    {QStringLiteral("blocked"), QStringLiteral("data-blocked"), QStringLiteral("#d08a00"), &RunCounts::blocked},
    {QStringLiteral("error or unknown"), QStringLiteral("data-failed"), QStringLiteral("#b22222"), &RunCounts::failed},
}};

// The drawing's measures, in pixels.
constexpr int margin = 8;
constexpr int legendHeight = 28;
constexpr int legendItemWidth = 130;
constexpr int numberHeight = 14;
constexpr int plotHeight = 140;
constexpr int labelHeight = 30;
constexpr int barWidth = 16;
constexpr int groupGap = 20;
// Four 16-pixel bars plus a 20-pixel gap make each run's group 4*16+20 = 84 pixels wide.
constexpr int groupWidth = barWidth * int(series.size()) + groupGap;
// The bars' common bottom: 28 + 14 + 140 = 182 pixels down, below the legend and the band for the
// numbers over a full-height bar.
constexpr int baseline = legendHeight + numberHeight + plotHeight;

QString legend()
{
    QString svg = QStringLiteral("<g class=\"legend\" font-size=\"12\">\n");
    int x = margin;
    for (const Series &s : series) {
        svg += QStringLiteral("<rect x=\"%1\" y=\"8\" width=\"10\" height=\"10\" fill=\"%2\"/>"
                              "<text x=\"%3\" y=\"17\">%4</text>\n")
                   .arg(QString::number(x), s.colour, QString::number(x + 14), s.label);
        // Items sit 130 pixels apart, so four need 8 + 4*130 = 528 pixels, the width
        // historyChartSvg never goes below.
        x += legendItemWidth;
    }
    return svg + QStringLiteral("</g>\n");
}

QString group(const RunCounts &run, int left, int highest)
{
    const QString started = run.started.toString(resultDateFormat);
    QString svg = QStringLiteral("<g class=\"run\" data-run=\"%1\"").arg(run.runId);
    for (const Series &s : series)
        svg += QStringLiteral(" %1=\"%2\"").arg(s.attribute).arg(run.*s.count);
    svg += QStringLiteral(">\n");
    // Half the gap lies on each side of the bars, so the first bar starts 10 pixels into the
    // group.
    int x = left + groupGap / 2;
    for (const Series &s : series) {
        const int count = run.*s.count;
        // Integer scaling against the highest count: with highest 40, a count of 10 gives
        // 10*140/40 = 35 pixels, and the highest count fills all 140.
        const int height = count * plotHeight / highest;
        // The same count (%8) goes in the tooltip and above the bar, 3 pixels over the bar's top.
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                              "<title>Run %6, %7: %8 %9</title></rect>"
                              "<text x=\"%10\" y=\"%11\" text-anchor=\"middle\" font-size=\"10\">%8</text>\n")
                   .arg(QString::number(x), QString::number(baseline - height), QString::number(barWidth),
                        QString::number(height), s.colour, QString::number(run.runId), started,
                        QString::number(count), s.label, QString::number(x + barWidth / 2),
                        QString::number(baseline - height - 3));
        x += barWidth;
    }
    const int middle = left + groupWidth / 2;
    // Date at baseline+12 and time at baseline+24, both inside the 30-pixel labelHeight band.
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"10\">%3</text>"
                          "<text x=\"%1\" y=\"%4\" text-anchor=\"middle\" font-size=\"10\">%5</text>\n")
               .arg(QString::number(middle), QString::number(baseline + 12), run.started.toString(u"yyyy-MM-dd"),
                    QString::number(baseline + 24), run.started.toString(u"HH:mm"));
    return svg + QStringLiteral("</g>\n");
}

} // namespace

RunCounts countsOf(const RunRecord &run)
{
    // Each site adds one to exactly one of the four totals, chosen by its verdict.
    RunCounts counts {run.runId, run.started};
    for (const SiteResult &site : run.results) {
        switch (site.page.verdict) {
        case verdicts::Verdict::Listed:
            ++counts.listed;
            break;
        case verdicts::Verdict::NotListed:
            ++counts.notListed;
            break;
        case verdicts::Verdict::Blocked:
            ++counts.blocked;
            break;
        // A pending verdict is counted with error and unknown as failed.
        case verdicts::Verdict::Pending:
        case verdicts::Verdict::Error:
        case verdicts::Verdict::Unknown:
            ++counts.failed;
            break;
        }
    }
    return counts;
}

QString historyChartSvg(const QList<RunCounts> &runs)
{
    // Starting at 1 keeps the division in group defined when there are no runs or every count is
    // zero; every bar is then 0 high.
    int highest = 1;
    for (const RunCounts &run : runs) {
        for (const Series &s : series)
            highest = std::max(highest, run.*s.count);
    }
    // With 10 runs the width is 2*8 + 10*84 = 856; with 2 runs the legend's 528 wins.
    const int width = std::max(margin + legendItemWidth * int(series.size()),
                               2 * margin + groupWidth * int(runs.size()));
    // 182 + 30 = 212 pixels, the date and time labels included.
    const int height = baseline + labelHeight;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"history\" width=\"%1\" "
                                 "height=\"%2\" viewBox=\"0 0 %1 %2\" font-family=\"sans-serif\" role=\"img\" "
                                 "aria-label=\"Sites listed, not listed, blocked and with an error or unknown "
                                 "answer in each run\">\n")
                      .arg(QString::number(width), QString::number(height));
    svg += legend();
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#999\"/>\n")
               .arg(QString::number(margin), QString::number(baseline), QString::number(width - margin));
    // Groups run left to right in the list's order.
    for (qsizetype i = 0; i < runs.size(); ++i)
        svg += group(runs[i], margin + int(i) * groupWidth, highest);
    return svg + QStringLiteral("</svg>\n");
}

} // namespace bw::results
