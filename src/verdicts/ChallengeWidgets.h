#pragma once

#include "verdicts/PageFacts.h"

namespace bw::verdicts {

// True when a captcha or challenge widget stands in the visitor's way: shown, not
// inside a dialog or pop-up layer, and not part of a form kept for something else
// (signing in or up, a comment, a contact or newsletter form), which ordinary
// result pages carry too.
bool standsInTheWay(const ChallengeWidget &widget);

} // namespace bw::verdicts
