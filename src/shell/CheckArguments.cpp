#include "shell/CheckArguments.h"

namespace bw::shell {

namespace {

const QString sitesOption = QStringLiteral("--sites");
const QString csvOption = QStringLiteral("--csv");

bool readSites(const QString &value, CheckRequest &request)
{
    if (value == QLatin1String("checked")) {
        request.sites = CheckRequest::Sites::Checked;
        return true;
    }
    if (value == QLatin1String("all")) {
        request.sites = CheckRequest::Sites::All;
        return true;
    }
    request.sites = CheckRequest::Sites::Chosen;
    for (const QString &part : value.split(QLatin1Char(','))) {
        bool isNumber = false;
        const qint64 id = part.trimmed().toLongLong(&isNumber);
        if (!isNumber || id < 1)
            return false;
        if (!request.ids.contains(id))
            request.ids << id;
    }
    return true;
}

} // namespace

bool isCheckCommand(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first() == checkSwitch;
}

std::optional<CheckRequest> parseCheckArguments(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.first() != checkSwitch || arguments.at(1).trimmed().isEmpty())
        return std::nullopt;
    CheckRequest request;
    request.title = arguments.at(1).trimmed();
    QStringList seen;
    for (qsizetype at = 2; at < arguments.size(); at += 2) {
        const QString &option = arguments.at(at);
        if ((option != sitesOption && option != csvOption) || seen.contains(option) || at + 1 >= arguments.size())
            return std::nullopt;
        seen << option;
        const QString &value = arguments.at(at + 1);
        if (option == csvOption) {
            if (value.isEmpty())
                return std::nullopt;
            request.csvFile = value;
        } else if (!readSites(value, request)) {
            return std::nullopt;
        }
    }
    return request;
}

} // namespace bw::shell
