/*
 * Converts between stored text and the program's values, and routes each table row through the
 * registry store's own section. Readers throw AppError with the program title as source, so a
 * caller can report a bad value and fall back to a default.
 */
#include "settings/SettingsTable.h"

#include "common/AppError.h"
#include "common/ProgramInfo.h"
#include "settings/RegistryStore.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace bw::settings {

namespace {

QLocale numberLocale()
{
    QLocale locale;
    // Without group separators, 10800 is written as "10800".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

[[noreturn]] void throwConversion(qint32 number, const QString &description)
{
    throw AppError(number, description, program::title);
}

double readNumber(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are trimmed; empty text fails and throws errTypeMismatch.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throwConversion(errTypeMismatch, QStringLiteral("Type mismatch"));
    return value;
}

} // namespace

QString numberText(double value)
{
    // The cast makes the shortest form the float's: one third is written "0.33333334", not the
    // double's sixteen digits.
    return numberLocale().toString(static_cast<float>(value), 'g', QLocale::FloatingPointShortest);
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

float readSingle(const QString &text)
{
    const double value = readNumber(text);
    // For example, "1e39" parses as a double but exceeds the largest float.
    if (std::abs(value) > std::numeric_limits<float>::max())
        throwConversion(errOverflow, QStringLiteral("Overflow"));
    return static_cast<float>(value);
}

qint32 readLong(const QString &text)
{
    // Halves round to the even neighbour, as the stored forms were written.
    const double value = std::nearbyint(readNumber(text));
    // "2.5" reads as 2 and "3.5" as 4; "2147483648" throws errOverflow.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throwConversion(errOverflow, QStringLiteral("Overflow"));
    return static_cast<qint32>(value);
}

bool readBoolean(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any non-zero number is true, without rounding: "0" is false, while "-1" and "0.4" are true;
    // AllowAllSearch's default "0" reads as false.
    return readNumber(trimmed) != 0;
}

QString storedText(const StoredValue &value)
{
    return storedText(value, value.fallback.toString());
}

QString storedText(const StoredValue &value, const QString &fallback)
{
    return registry::GetSetting(value.name.toString(), fallback);
}

void saveText(const StoredValue &value, const QString &text)
{
    registry::SaveSetting(value.name.toString(), text);
}

double centredEdge(double screenLength, double windowLength)
{
    return screenLength / 2 - windowLength / 2;
}

} // namespace bw::settings
