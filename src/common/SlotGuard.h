#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace bw {

// How a slot reports the error that stopped it: the common error report with its
// message box, or its log record only.
enum class SlotReport { ShowAndLog, LogOnly };

// Reports the exception that stopped the slot procedureName: an AppError as it is,
// anything else as error 51, "Internal error".
void reportSlotFailure(SlotReport report, const QString &procedureName, const std::exception_ptr &failure);

// Wraps a slot so that no exception crosses into the event loop, which Qt does not
// survive: work runs with the signal's arguments, and whatever it throws ends the
// slot there and is reported under procedureName.
template<typename Work>
auto reportingErrors(QString procedureName, Work work, SlotReport report = SlotReport::ShowAndLog)
{
    return [procedureName = std::move(procedureName), work = std::move(work),
            report]<typename... Args>(Args &&...args) mutable
        requires std::invocable<Work &, Args...>
    {
        try {
            std::invoke(work, std::forward<Args>(args)...);
        } catch (...) {
            reportSlotFailure(report, procedureName, std::current_exception());
        }
    };
}

// The same, reported in the log only: for handlers whose failures the user need not see.
template<typename Work>
auto loggingErrors(QString procedureName, Work work)
{
    return reportingErrors(std::move(procedureName), std::move(work), SlotReport::LogOnly);
}

} // namespace bw
