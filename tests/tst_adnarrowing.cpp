// The server part of the schedule rule never drops a row that the rule passes on the client:
// the same edge rows read narrowed and whole, judged by the same rule, at several moments, for
// several column types of the schedule table, invalid calendar dates included.
#include <QRandomGenerator>
#include <QTest>

#include "adserverlink.h"
#include "schedulerule.h"
#include "testsupport.h"

namespace {

// The columns and the values tried in each (SQL literals). The first value is the one of a row
// that runs at every moment tried.
struct ColumnValues {
    const char* column;
    QStringList values;
};

const QStringList kWeekdays = {"VASARNAP",  "HETFO",  "KEDD",   "SZERDA",
                               "CSUTORTOK", "PENTEK", "SZOMBAT"};

// `extras` adds values as "COLUMN=literal"; DAY= goes to both date columns, TIME= to both
// time columns.
QList<ColumnValues> edgeValues(const QStringList& extras) {
    const QStringList days = {"'2017-11-03'", "'2017-11-04'", "'2017-11-05'", "NULL"};
    const QStringList times = {"'00:00:00'", "'16:07:59'", "'16:08:00'", "'16:08:30'",
                               "'16:09:00'", "'23:59:59'", "NULL"};
    const QStringList ints = {"0", "1", "2", "-1", "NULL"};
    QList<ColumnValues> out = {
        {"DATKEZD", QStringList{"'2017-11-01'"} + days},
        {"DATVEG", QStringList{"'2017-11-30'"} + days},
        {"NAPIMEGJKEZDTIME", QStringList{"'00:00:00'"} + times},
        {"NAPIMEGJVEGETIME", QStringList{"'23:59:59'"} + times},
        {"TIP", QStringList{"1"} + ints},
        {"HATRALEVOKLIKK", QStringList{"5"} + ints + QStringList{"2147483647"}},
    };
    static const QList<QByteArray> weekdays = {"VASARNAP",  "HETFO",  "KEDD",   "SZERDA",
                                               "CSUTORTOK", "PENTEK", "SZOMBAT"};
    for (const QByteArray& day : weekdays)
        out.push_back({day.constData(), QStringList{"1"} + ints});
    for (const QString& extra : extras) {
        const QString key = extra.section(u'=', 0, 0), value = extra.section(u'=', 1);
        for (ColumnValues& c : out) {
            const QLatin1String column(c.column);
            if (key == column ||
                (key == QLatin1String("DAY") && column.startsWith(QLatin1String("DAT"))) ||
                (key == QLatin1String("TIME") && column.endsWith(QLatin1String("TIME"))))
                c.values << value;
        }
    }
    return out;
}

}  // namespace

class TestAdNarrowing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void neverDropsAPassingRow_data() {
        QTest::addColumn<QString>("alter");
        QTest::addColumn<QStringList>("extras");
        QTest::newRow("DATE, TIME, INT")
            << QString() << QStringList{"TIME='24:00:00'",  "TIME='-01:00:00'", "TIME='100:00:00'",
                                        "DAY='2017-00-00'", "DAY='2017-11-00'", "DAY='0000-00-00'",
                                        "DAY='2017-00-04'", "DAY='2030-00-00'", "DAY='2017-02-31'",
                                        "DAY='0000-01-01'", "DAY='2017-11-31'"};
        QTest::newRow("DATETIME, TIME(3), BIGINT")
            << "ALTER TABLE tbl_Hdetes_sum MODIFY DATKEZD DATETIME, MODIFY DATVEG DATETIME, "
               "MODIFY NAPIMEGJKEZDTIME TIME(3), MODIFY NAPIMEGJVEGETIME TIME(3), MODIFY TIP "
               "BIGINT, MODIFY HATRALEVOKLIKK BIGINT UNSIGNED, MODIFY SZOMBAT SMALLINT"
            << QStringList{"DAY='2017-11-04 00:00:00'", "DAY='2017-11-04 10:00:00'",
                           "DAY='2017-11-03 23:59:59'", "DAY='2017-11-05 00:00:01'",
                           "TIME='16:08:00.500'",       "TIME='16:07:59.999'",
                           "TIME='99:00:00'",           "HATRALEVOKLIKK=18446744073709551615",
                           "DAY='2017-00-04 00:00:00'", "DAY='2017-11-00 10:00:00'",
                           "DAY='2017-02-30 00:00:00'", "DAY='0000-00-00 00:00:00'"};
        QTest::newRow("TIMESTAMP and text times")
            << "ALTER TABLE tbl_Hdetes_sum MODIFY DATKEZD TIMESTAMP NULL DEFAULT NULL, MODIFY "
               "DATVEG TIMESTAMP NULL DEFAULT NULL, MODIFY NAPIMEGJKEZDTIME VARCHAR(20), MODIFY "
               "NAPIMEGJVEGETIME VARCHAR(20)"
            << QStringList{"DAY='2017-11-04 10:00:00'",
                           "DAY='2017-11-03 23:59:59'",
                           "TIME='16:08'",
                           "TIME='8:00'",
                           "TIME='16:08:00 '",
                           "TIME=''",
                           "TIME='16.08'"};
        QTest::newRow("text dates, DECIMAL type, text weekday")
            << "ALTER TABLE tbl_Hdetes_sum MODIFY DATKEZD VARCHAR(20), MODIFY DATVEG "
               "VARCHAR(20), MODIFY TIP DECIMAL(30,20), MODIFY SZOMBAT VARCHAR(5), MODIFY "
               "HATRALEVOKLIKK DOUBLE"
            << QStringList{"DAY='2017.11.04'",
                           "DAY='1999'",
                           "DAY='2017-11-04 10:00:00'",
                           "DAY='20171104'",
                           "TIP=1.00000000000000000001",
                           "TIP=0.99999999999999999999",
                           "SZOMBAT='01'",
                           "HATRALEVOKLIKK=0.5",
                           "DAY='2017-00-00'",
                           "DAY='2017-02-31'"};
    }
    void neverDropsAPassingRow() {
        QFETCH(QString, alter);
        QFETCH(QStringList, extras);
        TestMariaDb server;
        QVERIFY(server.ok());
        if (!alter.isEmpty()) QVERIFY(server.exec(alter));

        // Each value on its own in a row that otherwise runs, then mixed rows.
        const QList<ColumnValues> columns = edgeValues(extras);
        QStringList inserts;
        int azon = 0;
        auto add = [&](const QMap<QString, QString>& row) { inserts << adRowSql(++azon, row); };
        add({});
        for (const ColumnValues& c : columns)
            for (const QString& v : c.values.mid(1)) add({{QLatin1String(c.column), v}});
        QRandomGenerator random(1104);
        for (int i = 0; i < 300; ++i) {
            QMap<QString, QString> row;
            for (const ColumnValues& c : columns)
                if (random.bounded(3) == 0)
                    row.insert(QLatin1String(c.column),
                               c.values[int(random.bounded(quint32(c.values.size())))]);
            add(row);
        }
        // Loose mode: a value the column cannot hold is stored as the server makes it fit, and
        // dates that are no calendar dates (31 February, zero months and days) are kept.
        QVERIFY(server.exec(QStringLiteral("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'; ") +
                            inserts.join(u';')));

        const QList<QDateTime> moments = {
            QDateTime(QDate(2017, 11, 4), QTime(16, 8, 30)),   // Saturday afternoon
            QDateTime(QDate(2017, 11, 4), QTime(0, 0, 10)),    // just after midnight
            QDateTime(QDate(2017, 11, 5), QTime(23, 59, 59)),  // Sunday, last second
            QDateTime(QDate(2017, 11, 3), QTime(16, 8, 0)),    // Friday, on the minute
        };
        ProbeHost probe;
        const AdServerParams params{QStringLiteral("127.0.0.1"), server.port(), server.database(),
                                    server.user(), server.password()};
        CountingMeter narrowedMeter, wholeMeter;
        wholeMeter.setWholeSchedule(true);
        AdServerLink narrowed(params, {QStringLiteral("127.0.0.1"), probe.port(), 2000});
        AdServerLink whole(params, {QStringLiteral("127.0.0.1"), probe.port(), 2000});
        narrowed.setMeter(&narrowedMeter);
        whole.setMeter(&wholeMeter);
        QVERIFY(narrowed.checkAdServer());
        QVERIFY(whole.checkAdServer());
        int passedSomewhere = 0;
        long long leftOut = 0;
        for (const QDateTime& now : moments) {
            try {
                const ScheduleRule rule(now);
                QList<qlonglong> fromNarrowed, fromWhole;
                whole.readSchedule(rule, [&](const QSqlRecord& r) {
                    fromWhole << r.value(QStringLiteral("AZON")).toLongLong();
                });
                narrowed.readSchedule(rule, [&](const QSqlRecord& r) {
                    fromNarrowed << r.value(QStringLiteral("AZON")).toLongLong();
                });
                QCOMPARE(wholeMeter.lastRowsRead(), (long long)azon);
                if (fromNarrowed != fromWhole) {
                    QStringList missing;
                    for (qlonglong a : fromWhole)
                        if (!fromNarrowed.contains(a))
                            missing << server
                                           .value(QStringLiteral(
                                                      "SELECT CONCAT_WS(' | ', DATKEZD, DATVEG, "
                                                      "NAPIMEGJKEZDTIME, NAPIMEGJVEGETIME, TIP, "
                                                      "SZOMBAT, VASARNAP, PENTEK, HATRALEVOKLIKK) "
                                                      "FROM tbl_Hdetes_sum WHERE AZON = %1")
                                                      .arg(a))
                                           .toString();
                    qWarning("%s: left out on the server: %s", qPrintable(now.toString()),
                             qPrintable(missing.join(QStringLiteral("; "))));
                }
                QCOMPARE(fromNarrowed, fromWhole);
                passedSomewhere += int(fromWhole.size());
                leftOut += wholeMeter.lastRowsRead() - narrowedMeter.lastRowsRead();
            } catch (const std::exception& e) {
                QFAIL(e.what());
            }
        }
        QVERIFY(passedSomewhere > 0);  // the comparison is not between two empty lists
        QVERIFY(leftOut > 0);          // the server did leave rows out
    }

    // Seven consecutive days, each with one row switched off for that weekday: the server
    // leaves out exactly that row every day, Sunday included, and the rows that pass agree.
    void everyWeekday() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QStringList inserts{adRowSql(1)};
        for (int day = 1; day <= 7; ++day)
            inserts << adRowSql(1 + day, {{ScheduleRule::weekdayColumn(day), "0"}});
        QVERIFY(server.exec(inserts.join(u';')));
        ProbeHost probe;
        const AdServerParams params{QStringLiteral("127.0.0.1"), server.port(), server.database(),
                                    server.user(), server.password()};
        CountingMeter narrowedMeter, wholeMeter;
        wholeMeter.setWholeSchedule(true);
        AdServerLink narrowed(params, {QStringLiteral("127.0.0.1"), probe.port(), 2000});
        AdServerLink whole(params, {QStringLiteral("127.0.0.1"), probe.port(), 2000});
        narrowed.setMeter(&narrowedMeter);
        whole.setMeter(&wholeMeter);
        QVERIFY(narrowed.checkAdServer());
        QVERIFY(whole.checkAdServer());
        const QDateTime monday(QDate(2026, 1, 5), QTime(12, 0));
        for (int offset = 0; offset < 7; ++offset) {
            const QDateTime now = monday.addDays(offset);
            const int weekday = now.date().dayOfWeek();
            try {
                const ScheduleRule rule(now);
                QList<qlonglong> fromNarrowed, fromWhole;
                whole.readSchedule(rule, [&](const QSqlRecord& r) {
                    fromWhole << r.value(QStringLiteral("AZON")).toLongLong();
                });
                narrowed.readSchedule(rule, [&](const QSqlRecord& r) {
                    fromNarrowed << r.value(QStringLiteral("AZON")).toLongLong();
                });
                QList<qlonglong> expected;
                for (qlonglong a = 1; a <= 8; ++a)
                    if (a != 1 + weekday) expected << a;
                QCOMPARE(fromWhole, expected);
                QCOMPARE(fromNarrowed, expected);
                QCOMPARE(wholeMeter.lastRowsRead(), 8LL);
                QCOMPARE(narrowedMeter.lastRowsRead(), 7LL);  // the switched-off row never came
            } catch (const std::exception& e) {
                QFAIL(qPrintable(now.toString() + QStringLiteral(": ") + e.what()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestAdNarrowing)
#include "tst_adnarrowing.moc"
