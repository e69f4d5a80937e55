#pragma once

#include <QString>

#include <exception>

namespace bw {

// The one error type of the program. Like the error object it stands in for, it
// carries a number, a description and the name of the component that raised it;
// error reports and the error log read all three.
class AppError : public std::exception
{
public:
    AppError(qint32 number, QString description, QString source);

    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }

    const char *what() const noexcept override { return m_what.constData(); }

    // Numbers of the object-defined range are written in hexadecimal (0x80040201);
    // they are negative once read as the 32-bit signed number the log shows.
    static constexpr qint32 fromHex(quint32 code) { return static_cast<qint32>(code); }

private:
    qint32 m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

} // namespace bw
