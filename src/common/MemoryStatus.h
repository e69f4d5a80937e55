#pragma once

#include <QByteArray>
#include <QString>

namespace bw {

// Physical memory in bytes as plain decimal digits, from the text of
// /proc/meminfo: available memory (MemAvailable) for kind 1, total memory
// (MemTotal) for any other kind; "0" when the line is missing.
QString memoryStatusFrom(const QByteArray &meminfo, int kind);

// The same for this machine.
QString GetMemoryStatus(int kind);

} // namespace bw
