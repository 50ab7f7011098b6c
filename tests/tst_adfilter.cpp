// The schedule rule on a real server: which stored rows pass it, with the server's part of the
// rule applied and with every row judged on the client; the column types an administrator
// would use for a flag.
#include <QTest>

#include "adserverlink.h"
#include "adserverrotation.h"
#include "schedulerule.h"
#include "testsupport.h"

namespace {
const QDateTime kSaturday(QDate(2017, 11, 4), QTime(16, 8, 30));

AdServerParams serverParams(const TestMariaDb& server) {
    return {QStringLiteral("127.0.0.1"), server.port(), server.database(), server.user(),
            server.password()};
}

QList<int> passingOn(const TestMariaDb& server, int probePort, bool narrowing,
                     const QDateTime& now) {
    CountingMeter meter;
    meter.setWholeSchedule(!narrowing);
    AdServerLink link(serverParams(server), {QStringLiteral("127.0.0.1"), probePort, 2000});
    link.setMeter(&meter);
    if (!link.checkAdServer()) return {-1};
    QList<int> passed;
    link.readSchedule(ScheduleRule(now), [&](const QSqlRecord& r) {
        passed << r.value(QStringLiteral("AZON")).toInt();
    });
    return passed;
}

QString listed(const QList<int>& azons) {
    QString out;
    for (int a : azons) out += QString::number(a) + u' ';
    return out;
}

}  // namespace

class TestAdFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows at the edges, stored on a real server and read back through the driver. The NULL
    // rows are run with the narrowing off too: the server would otherwise drop them before the
    // client's reading of NULL is ever asked.
    void edgesOnTheServer_data() {
        QTest::addColumn<bool>("narrowing");
        QTest::newRow("narrowed on the server") << true;
        QTest::newRow("every row judged here") << false;
    }
    void edgesOnTheServer() {
        QFETCH(bool, narrowing);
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
            // Not a real calendar date: not eligible, whichever side judges it.
            {18, {{"DATKEZD", "'2017-00-00'"}}, false},
            {19, {{"DATKEZD", "'2017-11-00'"}}, false},
            {20, {{"DATKEZD", "'0000-00-00'"}}, false},
            {21, {{"DATVEG", "'2030-00-00'"}}, false},
            {22, {{"DATVEG", "'2030-02-31'"}}, false},
            {23, {{"DATKEZD", "'0000-01-01'"}}, false},
        };
        QStringList inserts;
        for (const Case& c : cases) inserts << adRowSql(c.azon, c.row);
        // The server's default mode accepts zero months and days; 31 February needs its own.
        QVERIFY(server.exec(QStringLiteral("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'; ") +
                            inserts.join(u';')));
        ProbeHost probe;
        QList<int> expected;
        for (const Case& c : cases)
            if (c.passes) expected << c.azon;
        try {
            const QList<int> passed = passingOn(server, probe.port(), narrowing, kSaturday);
            QVERIFY2(passed == expected, qPrintable(listed(passed)));  // ascending AZON
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // The types an administrator would use for a flag, in the weekday columns and in the
    // content's line flags: true and false read as such on both sides, never "not a truth
    // value".
    void flagColumnTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("BIT(1)") << "BIT(1)"
                                << "b'1'"
                                << "b'0'";
        QTest::newRow("TINYINT") << "TINYINT"
                                 << "1"
                                 << "0";
        QTest::newRow("BOOL") << "BOOL"
                              << "TRUE"
                              << "FALSE";
        QTest::newRow("CHAR(1)") << "CHAR(1)"
                                 << "'1'"
                                 << "'0'";
        QTest::newRow("ENUM('0','1')") << "ENUM('0','1')"
                                       << "'1'"
                                       << "'0'";
    }
    void flagColumnTypes() {
        QFETCH(QString, type);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        TestMariaDb server;
        QVERIFY(server.ok());
        QStringList alter;
        for (int day = 1; day <= 7; ++day)
            alter << QStringLiteral("MODIFY %1 %2").arg(ScheduleRule::weekdayColumn(day), type);
        QVERIFY(server.exec(QStringLiteral("ALTER TABLE tbl_Hdetes_sum ") + alter.join(u',')));
        QVERIFY(server.exec(QStringLiteral("ALTER TABLE tbl_Hdetes MODIFY AMEGJELEN %1, MODIFY "
                                           "BMEGJELEN %1, MODIFY CMEGJELEN %1")
                                .arg(type)));
        QStringList rows;
        QMap<QString, QString> everyDay;
        for (int day = 1; day <= 7; ++day) everyDay.insert(ScheduleRule::weekdayColumn(day), yes);
        QMap<QString, QString> notSaturday = everyDay;
        notSaturday.insert(QStringLiteral("SZOMBAT"), no);
        QVERIFY(
            server.exec(adRowSql(1, everyDay) + u';' + adRowSql(2, notSaturday) + u';' +
                        adContentSql(1, QStringLiteral("Zászló"),
                                     {{"AMEGJELEN", yes}, {"BMEGJELEN", no}, {"CMEGJELEN", yes}})));
        ProbeHost probe;
        for (bool narrowing : {true, false}) {
            try {
                const QList<int> passed = passingOn(server, probe.port(), narrowing, kSaturday);
                QVERIFY2(passed == QList<int>{1}, qPrintable(listed(passed)));
                // Friday: both run.
                const QList<int> friday =
                    passingOn(server, probe.port(), narrowing, kSaturday.addDays(-1));
                QVERIFY2((friday == QList<int>{1, 2}), qPrintable(listed(friday)));
            } catch (const std::exception& e) {
                QFAIL(e.what());
            }
        }
        AdServerRotation rotation(serverParams(server),
                                  {QStringLiteral("127.0.0.1"), probe.port(), 2000},
                                  [] { return kSaturday; });
        const RotationResult r = rotation.rotate();
        QVERIFY2(r.shown, qPrintable(r.error));
        QCOMPARE(r.text, QStringLiteral("első sor harmadik sor"));
    }
};

QTEST_GUILESS_MAIN(TestAdFilter)
#include "tst_adfilter.moc"
