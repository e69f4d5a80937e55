#pragma once

#include <QString>

namespace bw::catalogue {

// A new GUID: upper-case hexadecimal in braces, 38 characters.
QString GetGUID();

// Loads the installation GUID from tblGUID into UserGUID, or makes and stores a
// new one when the table has none; records in the settings that it has been
// stored. A catalogue that cannot be read leaves UserGUID as it was; the failure
// is logged only.
void SetGUID();

} // namespace bw::catalogue
