#pragma once

#include "verdicts/PageFacts.h"
#include "verdicts/SiteHints.h"
#include "verdicts/Verdict.h"

#include <QString>

namespace bw::verdicts {

struct Decision
{
    Verdict verdict = Verdict::Unknown;
    int matches = 0;
    // The page is a "checking your browser" or proof-of-work page that a real
    // browser gets past by itself after a few seconds: worth waiting for.
    bool challenge = false;
    // The page shows only a "loading" placeholder: its results may be on the way.
    bool placeholder = false;
    // The rule that decided, and what it saw (see PageVerdict).
    QString reason;
    QString evidence;
};

// The verdict on one result page for the search term.
Decision decide(const PageFacts &facts, const QString &term, const SiteHints &hints);

} // namespace bw::verdicts
