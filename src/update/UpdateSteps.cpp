/*
 * Runs the three update steps in order and turns how they ended into the message the user sees. A
 * new version or any failing step stops the steps after it.
 */
#include "update/UpdateSteps.h"

#include "common/ProgramInfo.h"
#include "update/UpdateClient.h"

namespace bw::update {

namespace {

// %1 is the number of the failing step, counting down: 2 for UpdateSites, 1 for UpdateDatabase, 0
// for UpdateImages.
const QString failureText = QStringLiteral(
    "Sorry however we experienced some errors while trying to update your software. Please make sure that you are "
    "connected to the internet. If this error continues please contact us for help.(%1)");

} // namespace

QString updateOutcomeMessage(UpdateOutcome outcome, const QString &newVersionPage)
{
    switch (outcome) {
    case UpdateOutcome::NewVersionNotOpened:
        return QStringLiteral("A new version of %1 is available, but its download page could not be opened. Please "
                              "open this address in your web browser:\r\n%2")
            .arg(program::productName, newVersionPage);
    case UpdateOutcome::SitesFailed:
        return failureText.arg(2);
    case UpdateOutcome::DatabaseFailed:
        return failureText.arg(1);
    case UpdateOutcome::ImagesFailed:
        return failureText.arg(0);
    case UpdateOutcome::Completed:
    case UpdateOutcome::NewVersion:
        break;
    }
    return {};
}

UpdateOutcome runUpdateSteps(UpdateClient &client)
{
    const long sites = client.UpdateSites();
    // 88 is tested before the failure check. Both 0 and 1 go on to UpdateDatabase, and in the
    // later steps only a negative result counts as a failure.
    if (sites == 88)
        return client.newVersionPageOpened() ? UpdateOutcome::NewVersion : UpdateOutcome::NewVersionNotOpened;
    if (sites < 0)
        return UpdateOutcome::SitesFailed;
    if (client.UpdateDatabase() < 0)
        return UpdateOutcome::DatabaseFailed;
    return client.UpdateImages() < 0 ? UpdateOutcome::ImagesFailed : UpdateOutcome::Completed;
}

} // namespace bw::update
