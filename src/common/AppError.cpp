/*
 * Stores an error's number, description and source, and builds its what() text once, at
 * construction, as UTF-8.
 */
#include "common/AppError.h"

namespace bw {

// m_what is formatted from m_number and m_description, so it must stay declared after them; e.g.
// number 5 from source CDialog gives "5: Invalid procedure call or argument (CDialog)".
AppError::AppError(qint32 number, QString description, QString source)
    : m_number(number)
    , m_description(std::move(description))
    , m_source(std::move(source))
    , m_what(QStringLiteral("%1: %2 (%3)").arg(QString::number(m_number), m_description, m_source).toUtf8())
{
}

} // namespace bw
