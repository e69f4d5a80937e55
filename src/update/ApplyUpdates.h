#pragma once

#include "update/UpdateProgress.h"

#include <QString>

// Writing the records of the update server's replies into the catalogue. Each set
// is written in one transaction: a record that fails leaves the catalogue as it
// was before the set. Failures are logged only.
namespace bw::update {

// Adds or replaces the sites of a catalogue set (records of 7 fields: SearchID,
// SearchURL, SearchName, SearchType, PostData, ActionURL, LastUpdate); a record in
// the range of the user's own SearchIDs is skipped with a line in the log. Returns the
// number of records applied, or -1. Reports progress 40, then 50.
long ProcessUpdateData(const QString &setText, UpdateProgress *progress = nullptr);

// Deletes the sites of a delete list ("id!##!id!##!...!##!<date and time>") and
// keeps its date and time as the setting LastUpdateDelete when it is a date. A list
// without "!##!" does nothing.
void ProcessUpdateDeletes(const QString &listText);

// Renews pictures of tblImage from a set of records of 5 fields: IMGID, ImageName,
// the picture's http(s) address, ImageLink, LastUpdate. Each picture is fetched
// into img.tmp in the program folder and must decode as a picture; with
// useSamplePictures the sample picture of that name takes its place (see
// Swap_Images). Returns 0, or -1. img.tmp is gone afterwards either way.
long ProcessUpdateImages(const QString &setText, bool useSamplePictures);

} // namespace bw::update
