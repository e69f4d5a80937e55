#pragma once

#include <QString>

namespace bw::update {

class UpdateClient;

// How an update check ended.
enum class UpdateOutcome {
    Completed,
    NewVersion,     // the server announced a new program version: the program ends
    SitesFailed,    // message (2)
    DatabaseFailed, // message (1)
    ImagesFailed,   // message (0)
};

// The message a failed check shows; empty when there is none to show.
QString updateFailureMessage(UpdateOutcome outcome);

// Runs UpdateSites, UpdateDatabase and UpdateImages in turn. A new version or a
// failing step ends the sequence: the steps after it do not run.
UpdateOutcome runUpdateSteps(UpdateClient &client);

} // namespace bw::update
