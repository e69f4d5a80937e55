#pragma once

namespace bw::catalogue {

// The start-up self test of the catalogue: 0 when the catalogue opens and its site
// table can be counted, otherwise the number of the step that failed (4: the file
// is missing or damaged, or the password is wrong). A failure is logged under
// "Check_For_MDAC lngLine = <step>" and nothing is shown.
int Check_For_MDAC();

} // namespace bw::catalogue
