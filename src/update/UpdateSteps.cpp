#include "update/UpdateSteps.h"

#include "update/UpdateClient.h"

namespace bw::update {

namespace {

const QString failureText = QStringLiteral(
    "Sorry however we experienced some errors while trying to update your software. Please make sure that you are "
    "connected to the internet. If this error continues please contact us for help.(%1)");

} // namespace

QString updateFailureMessage(UpdateOutcome outcome)
{
    switch (outcome) {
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
    if (sites == 88)
        return UpdateOutcome::NewVersion;
    if (sites < 0)
        return UpdateOutcome::SitesFailed;
    if (client.UpdateDatabase() < 0)
        return UpdateOutcome::DatabaseFailed;
    return client.UpdateImages() < 0 ? UpdateOutcome::ImagesFailed : UpdateOutcome::Completed;
}

} // namespace bw::update
