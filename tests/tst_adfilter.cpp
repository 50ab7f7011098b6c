// The schedule filter on a real server: which stored rows pass it.
#include <QTest>

#include "adfilter.h"
#include "adserverlink.h"
#include "testsupport.h"

namespace {
const QDateTime kSaturday(QDate(2017, 11, 4), QTime(16, 8, 30));

}  // namespace

class TestAdFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows at the edges, stored on a real server and read back through the driver.
    void edgesOnTheServer() {
        TestMariaDb server;
        QVERIFY(server.ok());
        struct Case {
            int azon;
            QMap<QString, QString> row;
            bool passes;
        };
        const QList<Case> cases = {
            {1,
             {{"DATKEZD", "'2017-11-01'"},
              {"DATVEG", "'2017-11-30'"},
              {"NAPIMEGJKEZDTIME", "'08:00'"},
              {"NAPIMEGJVEGETIME", "'18:00'"}},
             true},
            {2, {{"NAPIMEGJKEZDTIME", "'16:08:00'"}}, true},   // window starts this minute
            {3, {{"NAPIMEGJVEGETIME", "'16:08:00'"}}, true},   // window ends this minute
            {4, {{"NAPIMEGJVEGETIME", "'16:07:59'"}}, false},  // ended a minute ago
            {5, {{"NAPIMEGJKEZDTIME", "'16:09:00'"}}, false},  // starts next minute
            {6, {{"DATKEZD", "'2017-11-04'"}}, true},          // first day today
            {7, {{"DATVEG", "'2017-11-04'"}}, true},           // last day today
            {8, {{"DATVEG", "'2017-11-03'"}}, false},          // ended yesterday
            {9, {{"DATKEZD", "'2017-11-05'"}}, false},         // starts tomorrow
            {10, {{"HATRALEVOKLIKK", "0"}}, false},            // no clicks left
            {11, {{"TIP", "2"}}, false},                       // not a text advertisement
            {12, {{"SZOMBAT", "0"}}, false},                   // other weekdays only
            {13, {{"SZOMBAT", "2"}}, true},                    // any non-zero is true
            {14, {{"HATRALEVOKLIKK", "NULL"}}, false},         // NULL never passes
            {15, {{"NAPIMEGJVEGETIME", "NULL"}}, false},
            {16, {{"SZOMBAT", "NULL"}}, false},
            {17, {{"DATKEZD", "NULL"}}, false},
        };
        for (const Case& c : cases) {
            QMap<QString, QString> row;
            for (auto it = c.row.begin(); it != c.row.end(); ++it) row.insert(it.key(), it.value());
            QVERIFY(server.exec(adRowSql(c.azon, row)));
        }
        AdServerLink link({QStringLiteral("127.0.0.1"), server.port(), server.database(),
                           server.user(), server.password()},
                          {QStringLiteral("127.0.0.1"), server.port(), 2000});
        QVERIFY(link.checkAdServer());
        const AdFilter filter(AdFilter::textFor(kSaturday));
        QList<int> passed;
        for (const QSqlRecord& r : link.refreshSchedule(kSaturday, filter))
            passed << r.value(QStringLiteral("AZON")).toInt();
        QList<int> expected;
        for (const Case& c : cases)
            if (c.passes) expected << c.azon;
        QString got;
        for (int a : passed) got += QString::number(a) + u' ';
        QVERIFY2(passed == expected, qPrintable(got));  // ascending AZON
    }
};

QTEST_GUILESS_MAIN(TestAdFilter)
#include "tst_adfilter.moc"
