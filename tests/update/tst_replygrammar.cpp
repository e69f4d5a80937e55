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
        QTest::newRow("month/day/year, afternoon") << "3/14/2024 1:05:00 PM" << "2024-03-14 13:05:00";
        QTest::newRow("midnight in 12-hour form") << "12/31/2023 12:00:00 AM" << "2023-12-31 00:00:00";
        QTest::newRow("noon in 12-hour form") << "1/2/2024 12:30 pm" << "2024-01-02 12:30:00";
        QTest::newRow("24-hour time") << "07/04/2024 23:59:59" << "2024-07-04 23:59:59";
        QTest::newRow("date alone") << "01/01/1900" << "1900-01-01 00:00:00";
        QTest::newRow("ISO with a space") << "2024-03-14 13:05:00" << "2024-03-14 13:05:00";
        QTest::newRow("ISO with T") << "2024-03-14T13:05:00" << "2024-03-14 13:05:00";
        QTest::newRow("spaces and line end around") << "  3/14/2024 1:05 PM\r\n" << "2024-03-14 13:05:00";
        QTest::newRow("day/month/year is not read as such") << "14/3/2024" << "";
        QTest::newRow("hour 25") << "3/14/2024 25:00" << "";
        QTest::newRow("hour 13 in 12-hour form") << "3/14/2024 13:05 PM" << "";
        QTest::newRow("one-digit minute") << "3/14/2024 1:5" << "";
        QTest::newRow("two-digit year") << "3/14/24" << "";
        QTest::newRow("ISO with one-digit month") << "2024-3-14" << "";
        QTest::newRow("neither AM nor PM") << "3/14/2024 1:05 XM" << "";
        QTest::newRow("words") << "tomorrow" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trailing text") << "3/14/2024 1:05 PM; DROP TABLE x" << "";
    }

    void serverDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const std::optional<QDateTime> when = parseServerDate(text);
        QCOMPARE(when ? catalogueDate(*when) : QString(), stored);
    }

    void sinceQueryHasNoLeadingZeros()
    {
        QCOMPARE(sinceQuery(earliestSince()), QStringLiteral("MO=1&DA=1&YE=1900&HO=0&MI=0"));
        QCOMPARE(sinceQuery(*parseServerDate(QStringLiteral("2024-03-04 05:06:07")), QStringLiteral("2")),
                 QStringLiteral("MO2=3&DA2=4&YE2=2024&HO2=5&MI2=6"));
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << "42" << true;
        QTest::newRow("spaces around") << " 42\r\n" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("SQL after") << "42 OR 1=1" << false;
        QTest::newRow("closing bracket") << "5);DELETE FROM tblSearch" << false;
        QTest::newRow("decimal") << "4.2" << false;
        QTest::newRow("hexadecimal") << "0x2A" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too large") << "99999999999999999999" << false;
    }

    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(wholeNumber(text).has_value(), accepted);
    }

    void envelope()
    {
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
        QCOMPARE(failure(QString()), QStringLiteral("Site could be down or no internet connection (2)."));
        QCOMPARE(failure(QStringLiteral("nakita is a dog!##~~##!NO UPDATE")),
                 QStringLiteral("Site could be down or no internet connection (1)."));
        QCOMPARE(failure(QStringLiteral(" NAKITA IS A DOG!##~~##!NO UPDATE")),
                 QStringLiteral("Site could be down or no internet connection (1)."));
    }
};

QTEST_GUILESS_MAIN(TestReplyGrammar)
#include "tst_replygrammar.moc"
