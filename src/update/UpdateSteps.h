#pragma once

#include <QString>

namespace bw::update {

class UpdateClient;

// How an update check ended.
enum class UpdateOutcome {
    Completed,
    NewVersion,          // a new program version, its page with the desktop: the program ends
    NewVersionNotOpened, // a new version whose page the desktop refused: the address is shown
    SitesFailed,         // message (2)
    DatabaseFailed,      // message (1)
    ImagesFailed,        // message (0)
};

// The message a check ends with; empty when there is none to show. newVersionPage
// is the page the message names when the desktop refused it.
QString updateOutcomeMessage(UpdateOutcome outcome, const QString &newVersionPage = {});

// Runs UpdateSites, UpdateDatabase and UpdateImages in turn. A new version or a
// failing step ends the sequence: the steps after it do not run.
UpdateOutcome runUpdateSteps(UpdateClient &client);

} // namespace bw::update
