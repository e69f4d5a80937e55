#pragma once

#include <QString>

namespace bw::search {

// The header sent with every site search request.
inline const QString searchRequestHeaders = QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");

// The term of one search as typed, its surrounding blanks removed here and only
// here: every request, page probe and stored run of the search uses this text.
class SearchTerm
{
public:
    explicit SearchTerm(const QString &typed)
        : m_text(typed.trimmed())
    {
    }

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // As application/x-www-form-urlencoded UTF-8: letters, digits and "*-._"
    // stay, a blank becomes "+", every other byte "%XX".
    QString encoded() const;

private:
    QString m_text;
};

// The typed term, trimmed and encoded as SearchTerm::encoded says.
QString encodeSearchTerm(const QString &term);

// Replaces every placeholder, in any letter case, by the encoded term.
QString fillPlaceholder(const QString &templateText, const QString &encodedTerm);

} // namespace bw::search
