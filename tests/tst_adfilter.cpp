// The schedule filter: its text for a moment, and which real server rows pass it.
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

#include "adfilter.h"
#include "adserverlink.h"
#include "testsupport.h"

namespace {
const QDateTime kSaturday(QDate(2017, 11, 4), QTime(16, 8, 30));

QSqlRecord record(const QList<QPair<QString, QVariant>>& fields) {
    QSqlRecord r;
    for (const auto& [name, value] : fields) {
        QSqlField f(name, value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}
}  // namespace

class TestAdFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workedExample() {
        QCOMPARE(
            AdFilter::textFor(kSaturday),
            QStringLiteral(
                "(DATKEZD <= '2017.11.04') and (DATVEG >= '2017.11.04') and "
                "(NAPIMEGJKEZDTIME <= '16:08') and (NAPIMEGJVEGETIME >='16:08') and (TIP = 1) and "
                "(SZOMBAT = true) and (HATRALEVOKLIKK > 0)"));
        const QStringList days = {QStringLiteral("HETFO"),   QStringLiteral("KEDD"),
                                  QStringLiteral("SZERDA"),  QStringLiteral("CSUTORTOK"),
                                  QStringLiteral("PENTEK"),  QStringLiteral("SZOMBAT"),
                                  QStringLiteral("VASARNAP")};
        for (int d = 1; d <= 7; ++d) QCOMPARE(AdFilter::weekdayColumn(d), days[d - 1]);
        // Morning hours keep their leading zero; the locale plays no part.
        QVERIFY(AdFilter::textFor(QDateTime(QDate(2026, 1, 5), QTime(7, 5, 59)))
                    .contains(QStringLiteral("'07:05'")));
    }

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

    // A DATETIME campaign day is compared with midnight of the filter's day.
    void dateTimeColumns() {
        const AdFilter filter(AdFilter::textFor(kSaturday));
        auto row = [](const QDateTime& start, const QDateTime& end) {
            return record({{QStringLiteral("DATKEZD"), start},
                           {QStringLiteral("DATVEG"), end},
                           {QStringLiteral("NAPIMEGJKEZDTIME"), QTime(0, 0)},
                           {QStringLiteral("NAPIMEGJVEGETIME"), QTime(23, 59)},
                           {QStringLiteral("TIP"), 1},
                           {QStringLiteral("SZOMBAT"), 1},
                           {QStringLiteral("HATRALEVOKLIKK"), 3}});
        };
        const QDate today = kSaturday.date();
        QVERIFY(filter.passes(row(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(10, 0)))));
        QVERIFY(!filter.passes(
            row(QDateTime(today, QTime(10, 0)), QDateTime(today.addDays(3), QTime(0, 0)))));
        QVERIFY(filter.passes(
            row(QDateTime(today.addDays(-1), QTime(23, 0)), QDateTime(today, QTime(0, 0)))));
        QVERIFY(!filter.passes(row(QDateTime(today.addDays(-5), QTime(0, 0)),
                                   QDateTime(today.addDays(-1), QTime(23, 59)))));
    }

    void syntax() {
        const QSqlRecord r =
            record({{QStringLiteral("TIP"), 1}, {QStringLiteral("Datkezd"), QDate(2017, 11, 4)}});
        QVERIFY(AdFilter(QStringLiteral("(tip = 1) AND (datkezd <= '2017.11.04')")).passes(r));
        QVERIFY(!AdFilter(QStringLiteral("(TIP <> 1) or (DATKEZD > '2017.11.04')")).passes(r));
        const QStringList broken = {QStringLiteral("(TIP = 1"), QStringLiteral("TIP 1"),
                                    QStringLiteral("(TIP = 'x)"), QStringLiteral("(TIP = 1) and"),
                                    QStringLiteral("(TIP = 1) # 2")};
        for (const QString& text : broken) QVERIFY_THROWS_EXCEPTION(AdFilterError, AdFilter{text});
        QVERIFY_THROWS_EXCEPTION(AdFilterError,
                                 AdFilter(QStringLiteral("(DATKEZD <= 'tegnap')")).passes(r));
        QVERIFY_THROWS_EXCEPTION(AdFilterError, AdFilter(QStringLiteral("(NINCS = 1)")).passes(r));
    }
};

QTEST_GUILESS_MAIN(TestAdFilter)
#include "tst_adfilter.moc"
