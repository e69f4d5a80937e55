/*
 * Reports an exception that stopped a slot. It rethrows the exception to learn its type, turns it
 * into an AppError, and shows and logs it or only logs it.
 */
#include "common/SlotGuard.h"

#include "common/AppError.h"
#include "common/ErrorLog.h"

namespace bw {

namespace {
// The error number given to anything that is not an AppError.
constexpr qint32 internalError = 51;
}

void reportSlotFailure(SlotReport report, const QString &procedureName, const std::exception_ptr &failure)
{
    const auto reportError = [&](const AppError &error) {
        if (report == SlotReport::ShowAndLog)
            ShowAndLogError(error, procedureName);
        else
            LogOnly(error, procedureName);
    };
    try {
        // Rethrowing is the only way to recover the type held by an exception_ptr.
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        reportError(error);
    } catch (const std::exception &error) {
        // A standard exception keeps its what() text, read in the local 8-bit encoding.
        reportError(AppError(internalError, QString::fromLocal8Bit(error.what()), procedureName));
    } catch (...) {
        reportError(AppError(internalError, QStringLiteral("Internal error"), procedureName));
    }
}

} // namespace bw
