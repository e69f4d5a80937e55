#pragma once

#include <QString>

#include <optional>

// The program's persistent settings store. It keeps the addressing of the registry
// it replaces (root, key path, value name) in a JSON settings file:
//
//   { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Thornvale Ltd\\Brambleworx\\Settings":
//       { "Height": "8000", ... }, ... }
//
// Every key on a path exists as an object of its own. A value that is a JSON
// string is a text value; any other JSON value is a value of another type, which
// reads as absent. Every write replaces the file atomically. The file is read once
// and kept in memory; it is read again only when it changed from outside.
namespace bw::registry {

inline const QString localMachine = QStringLiteral("HKEY_LOCAL_MACHINE");
inline const QString settingsSection = QStringLiteral("Settings");

// The text of a text value, cut at its first NUL; nothing when the value is
// missing, is not text, or the file cannot be read.
std::optional<QString> ReadRegValue(const QString &root, const QString &subKeyPath, const QString &valueName);

// While one is alive, writes change the settings in memory only; the file is
// written once, when the last one ends. Reads see the writes at once.
class WriteBatch
{
public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;
};

// Creates every missing key on the path and sets the text value. A write that
// fails is lost silently; the settings file is left as it was. Callable from any
// thread: writes are made one at a time.
void WriteRegValue(const QString &root, const QString &subKeyPath, const QString &valueName, const QString &text);

// The key path of an application's section: SOFTWARE\<maker>\<appName>\<section>.
QString settingsKeyPath(const QString &appName, const QString &section);

// Returns defaultValue when a name is blank or the stored text is blank; otherwise
// the stored text as it is, spaces included.
QString GetRegSetting(const QString &appName, const QString &section, const QString &key, const QString &defaultValue);

// Throws AppError -2147220991 from "basRegistry.SaveRegSetting" when a name is blank.
void SaveRegSetting(const QString &appName, const QString &section, const QString &key, const QString &value);

// The program's own settings: product name as application, section "Settings".
QString GetSetting(const QString &key, const QString &defaultValue);
void SaveSetting(const QString &key, const QString &value);

} // namespace bw::registry
