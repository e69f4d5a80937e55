/*
 * Checks the text rules that bw::update applies to what the server sends, one row at a time
 * through Qt Test's data-driven slots. These rules cover reading and storing dates, building the
 * since query, accepting whole numbers, undoing "&amp;", splitting a record set into site records
 * and opening the reply envelope. Each *_data slot pairs input text with its expected outcome, and
 * the slot of the same name runs the function and compares the two. Failures arrive as
 * bw::AppError, and their descriptions are compared word for word, so any change to a message
 * breaks its row.
 */
#include "update/ReplyGrammar.h"

#include <QTest>

using namespace bw::update;

class TestReplyGrammar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // "" when it is not a date
        // The month comes first, so 3/14/2024 1:05:00 PM is March 14. PM adds twelve hours, which
        // gives 13:05 in the stored "yyyy-MM-dd HH:mm:ss" form.
        QTest::newRow("month/day/year, afternoon") << "3/14/2024 1:05:00 PM" << "2024-03-14 13:05:00";
        // 12 AM becomes hour 0 of the same day, not hour 12.
        QTest::newRow("midnight in 12-hour form") << "12/31/2023 12:00:00 AM" << "2023-12-31 00:00:00";
        // 12 PM keeps hour 12, lower-case "pm" is accepted, and missing seconds become :00.
        QTest::newRow("noon in 12-hour form") << "1/2/2024 12:30 pm" << "2024-01-02 12:30:00";
        QTest::newRow("24-hour time") << "07/04/2024 23:59:59" << "2024-07-04 23:59:59";
        // A date with no time is taken as midnight.
        QTest::newRow("date alone") << "01/01/1900" << "1900-01-01 00:00:00";
        // The ISO form is accepted with either a space or a T between the date and the time.
        QTest::newRow("ISO with a space") << "2024-03-14 13:05:00" << "2024-03-14 13:05:00";
        QTest::newRow("ISO with T") << "2024-03-14T13:05:00" << "2024-03-14 13:05:00";
        // Spaces and a CR LF around the text are trimmed before it is read.
        QTest::newRow("spaces and line end around") << "  3/14/2024 1:05 PM\r\n" << "2024-03-14 13:05:00";
        // 14 cannot be a month, so a day-first date is refused rather than swapped.
        QTest::newRow("day/month/year is not read as such") << "14/3/2024" << "";
        // Hour 25, hour 13 with PM, a one-digit minute, a two-digit year and a one-digit ISO month
        // are each refused, not corrected.
        QTest::newRow("hour 25") << "3/14/2024 25:00" << "";
        QTest::newRow("hour 13 in 12-hour form") << "3/14/2024 13:05 PM" << "";
        QTest::newRow("one-digit minute") << "3/14/2024 1:5" << "";
        QTest::newRow("two-digit year") << "3/14/24" << "";
        QTest::newRow("ISO with one-digit month") << "2024-3-14" << "";
        QTest::newRow("neither AM nor PM") << "3/14/2024 1:05 XM" << "";
        QTest::newRow("words") << "tomorrow" << "";
        QTest::newRow("empty") << "" << "";
        // Anything after a valid date makes the whole text fail.
        QTest::newRow("trailing text") << "3/14/2024 1:05 PM; DROP TABLE x" << "";
    }

    void serverDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // A refused text gives an empty optional, which is compared as the empty string that the
        // rows use for "not a date".
        const std::optional<QDateTime> when = parseServerDate(text);
        QCOMPARE(when ? catalogueDate(*when) : QString(), stored);
    }

    void sinceQueryHasNoLeadingZeros()
    {
        // Values go out without leading zeros (month 3, hour 5) and the seconds are dropped. With
        // no suffix the keys are bare, and with "2" every key gains it.
        QCOMPARE(sinceQuery(earliestSince()), QStringLiteral("MO=1&DA=1&YE=1900&HO=0&MI=0"));
        QCOMPARE(sinceQuery(*parseServerDate(QStringLiteral("2024-03-04 05:06:07")), QStringLiteral("2")),
                 QStringLiteral("MO2=3&DA2=4&YE2=2024&HO2=5&MI2=6"));
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // A sign and surrounding whitespace are allowed; anything else, such as a decimal point or
        // a hex prefix, rejects the text.
        QTest::newRow("digits") << "42" << true;
        QTest::newRow("spaces around") << " 42\r\n" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("SQL after") << "42 OR 1=1" << false;
        QTest::newRow("closing bracket") << "5);DELETE FROM tblSearch" << false;
        QTest::newRow("decimal") << "4.2" << false;
        QTest::newRow("hexadecimal") << "0x2A" << false;
        QTest::newRow("empty") << "" << false;
        // Twenty nines exceed even a signed 64-bit integer, so overflow is refused rather than
        // wrapped.
        QTest::newRow("too large") << "99999999999999999999" << false;
    }

    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(wholeNumber(text).has_value(), accepted);
    }

    void unescapedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // Only the exact lower-case "&amp;" is undone; a bare & or ; and an "amp" without its &
        // stay as they are.
        QTest::newRow("none") << "a&b;amp" << "a&b;amp";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("whole text") << "&amp;" << "&";
        QTest::newRow("at both ends") << "&amp;x&amp;" << "&x&";
        // Two escapes, a bare & and one more escape give four ampersands: each "&amp;" is matched
        // where it starts, and a bare & is copied.
        QTest::newRow("side by side") << "&amp;&amp;&&amp;" << "&&&&";
        // The text is passed over once, so the "&amp;" that results is not undone again.
        QTest::newRow("undone once") << "&amp;amp;" << "&amp;";
        // Without its semicolon the sequence is not an escape.
        QTest::newRow("cut short") << "x&amp" << "x&amp";
        QTest::newRow("other case") << "&AMP;" << "&AMP;";
    }

    void unescapedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(unescaped(text), plain);
    }

    // Records are split before their fields, and "&amp;" is undone in what the
    // fields hold; delimiters that overlap show which came first.
    void siteRecords_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("sites"); // "id|url|name|type|post|action|date"
        QTest::addColumn<QString>("error");
        // Each record has seven fields. The date-only "3/14/2024" is stored as midnight, as both
        // shows.
        const QString first = QStringLiteral("1!##!u!##!n!##!1!##!p!##!a!##!3/14/2024");
        const QString second = QStringLiteral("2!##!v!##!m!##!0!##!q!##!b!##!2024-03-15 10:00:00");
        const QStringList both {"1|u|n|1|p|a|2024-03-14 00:00:00", "2|v|m|0|q|b|2024-03-15 10:00:00"};
        QTest::newRow("two records") << first + "!$$!" + second << both << "";
        // Fields are split before escapes are undone, so "&amp;amp;" gives "&amp;" and escapes
        // beside "!##!" leave the split alone.
        QTest::newRow("escapes next to delimiters")
            << "3!##!&amp;!##!&amp;amp;!##!1!##!x&amp;!##!&amp;y!##!3/14/2024" << QStringList {"3|&|&amp;|1|x&|&y|2024-03-14 00:00:00"}
            << "";
        // "!##!$$!" holds a "!$$!" that starts on the last "!" of "!##!". The record split
        // therefore wins, and the first record ends in "3/14/2024!##", a bad date, which stops the
        // run before anything is visited.
        QTest::newRow("a field delimiter ending where a record delimiter begins")
            << first + "!##!$$!" + second << QStringList() << "The date was not valid : 3/14/2024!##";
        // "!$$!$$!" splits at its first "!$$!", which leaves "$$!2" as the next identifier. The
        // first record had already reached the callback, so records are visited one by one until
        // the first failure.
        QTest::newRow("record delimiters overlapping")
            << first + "!$$!$$!" + second << QStringList {both[0]} << "The identifier was not a whole number : $$!2";
        // "!##!##!" splits into "n" and "##!1", so the count stays at seven while the fourth
        // field, the search kind, is not a number.
        QTest::newRow("field delimiters overlapping") << "4!##!u!##!n!##!##!1!##!p!##!a!##!3/14/2024" << QStringList()
                                                      << "The search kind was not a whole number : ##!1";
        // A trailing "!$$!" leaves an empty record, which fails after the first record has been
        // visited.
        QTest::newRow("empty last record") << first + "!$$!" << QStringList {both[0]} << "The number of fields was : -1";
        // A trailing field delimiter fails the field-count check, so the record is not visited.
        QTest::newRow("empty field at the end") << first + "!##!" << QStringList() << "The number of fields was : 7";
        // The escape is undone before the number is read, so the message shows "&5".
        QTest::newRow("escape in a number") << "&amp;5!##!u!##!n!##!1!##!p!##!a!##!3/14/2024" << QStringList()
                                            << "The identifier was not a whole number : &5";
        QTest::newRow("nothing") << "" << QStringList() << "";
    }

    void siteRecords()
    {
        QFETCH(QString, set);
        QFETCH(QStringList, sites);
        QFETCH(QString, error);
        QStringList visited;
        QString raised;
        try {
            // Each visited record is flattened into the "|"-joined form of the sites column, in
            // field order.
            forEachSiteRecord(set, QStringLiteral("test"), [&visited](const SiteRecord &site) {
                visited.append(QStringList {QString::number(site.searchId), site.searchUrl, site.searchName,
                                            QString::number(site.searchType), site.postData, site.actionUrl,
                                            site.lastUpdate}
                                   .join(u'|'));
            });
        } catch (const bw::AppError &failure) {
            // Only bw::AppError is caught. An empty description here means that nothing was
            // raised.
            raised = failure.description();
        }
        QCOMPARE(visited, sites);
        QCOMPARE(raised, error);
    }

    void envelope()
    {
        // Both copies of the marker "NAKITA IS A DOG!##~~##!" are taken out, which leaves
        // "A!##!B".
        QCOMPARE(openEnvelope(QStringLiteral("NAKITA IS A DOG!##~~##!A!##!NAKITA IS A DOG!##~~##!B"), {}),
                 QStringLiteral("A!##!B"));
        const auto failure = [](const QString &reply) {
            try {
                openEnvelope(reply, QStringLiteral("UpdateSites"));
            } catch (const bw::AppError &error) {
                return error.description();
            }
            return QString();
        };
        // An empty reply is refused with code (2), and a reply without the exact marker is refused
        // with code (1).
        QCOMPARE(failure(QString()), QStringLiteral("Site could be down or no internet connection (2)."));
        // The marker check is case-sensitive.
        QCOMPARE(failure(QStringLiteral("nakita is a dog!##~~##!NO UPDATE")),
                 QStringLiteral("Site could be down or no internet connection (1)."));
        // The reply is not trimmed before the check, so a leading space is enough to refuse it.
        QCOMPARE(failure(QStringLiteral(" NAKITA IS A DOG!##~~##!NO UPDATE")),
                 QStringLiteral("Site could be down or no internet connection (1)."));
    }
};

QTEST_GUILESS_MAIN(TestReplyGrammar)
#include "tst_replygrammar.moc"
