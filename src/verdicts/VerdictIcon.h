#pragma once

#include "verdicts/Verdict.h"

#include <QIcon>

namespace bw::verdicts {

// A small coloured mark for a verdict, for the tab strip and the site list. The
// verdict's word always goes beside it, for screen readers and keyboard users.
QIcon verdictIcon(Verdict verdict);

} // namespace bw::verdicts
