#pragma once

#include <QString>

namespace bw::search {

// How far a reading of the page goes with the next piece of the script.
enum class ReadStep {
    Start,  // a new reading
    Resume, // the next piece of the reading under way
    Finish, // the facts of the links read so far, at once (the probe gives up waiting)
};

// The script that reads a loaded page for the verdict rules. It runs in a world
// of its own, so the page's scripts can neither see it nor change what it reads.
// It reads in pieces of a tenth of a second or so, keeping its place in that world
// between them, so that a page of tens of thousands of links is read whole however
// busy the machine: a piece that leaves links to read returns how many it has read
// (a number); run it again with Resume for the next piece. The last piece returns
// the page's facts as JSON text (see factsFromJson). The selector of the site's
// result area, when it has one, marks the links inside it.
QString pageFactsScript(const QString &resultLinksSelector, ReadStep step = ReadStep::Start);

} // namespace bw::search
