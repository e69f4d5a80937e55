#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace bw::cli {

// Where the browser engine reads its flags from: QTWEBENGINE_CHROMIUM_FLAGS when
// it is set (the engine then takes none from the arguments), otherwise the
// program's arguments after --webEngineArgs.
struct EngineFlags
{
    QStringList arguments;           // the program's, its name first
    std::optional<QString> variable; // QTWEBENGINE_CHROMIUM_FLAGS, when set
};

// The flags with the engine's own log kept to fatal errors, where the engine
// reads them, unless they set its level already. Chromium writes that log straight
// to standard error, past Qt's message handler: only its level quiets it.
EngineFlags quietEngineLog(EngineFlags flags);

} // namespace bw::cli
