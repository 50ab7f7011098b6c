// The schedule rule without a server: which rows pass it at a moment, and the server part it
// gives for each kind of column.
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

#include "schedulerule.h"
#include "testsupport.h"

namespace {
const QDateTime kSaturday(QDate(2017, 11, 4), QTime(16, 8, 30));

// The server's column types (enum_field_types of MariaDB's protocol).
constexpr int kLong = 3, kDate = 10, kTime = 11, kBit = 16, kString = 254;

QSqlRecord record(const QList<QPair<QString, QVariant>>& fields) {
    QSqlRecord r;
    for (const auto& [name, value] : fields) {
        QSqlField f(name, value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}

// A row that runs every day, all day, with `changes` applied.
QSqlRecord openRow(const QList<QPair<QString, QVariant>>& changes = {}) {
    QList<QPair<QString, QVariant>> fields = {
        {QStringLiteral("DATKEZD"), QDate(1, 1, 1)},
        {QStringLiteral("DATVEG"), QDate(9999, 12, 31)},
        {QStringLiteral("NAPIMEGJKEZDTIME"), QTime(0, 0)},
        {QStringLiteral("NAPIMEGJVEGETIME"), QTime(23, 59, 59)},
        {QStringLiteral("TIP"), 1}};
    for (int day = 1; day <= 7; ++day) fields.append({ScheduleRule::weekdayColumn(day), 1});
    fields.append({QStringLiteral("HATRALEVOKLIKK"), 1});
    for (const auto& [name, value] : changes)
        for (auto& f : fields)
            if (f.first == name) f.second = value;
    return record(fields);
}
}  // namespace

class TestAdFilterText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void weekdayColumns() {
        const QStringList days = {QStringLiteral("HETFO"),   QStringLiteral("KEDD"),
                                  QStringLiteral("SZERDA"),  QStringLiteral("CSUTORTOK"),
                                  QStringLiteral("PENTEK"),  QStringLiteral("SZOMBAT"),
                                  QStringLiteral("VASARNAP")};
        for (int d = 1; d <= 7; ++d) QCOMPARE(ScheduleRule::weekdayColumn(d), days[d - 1]);
    }

    // A row open every day, all day, passes at every minute of a day, every weekday, dates
    // across month, year and leap-day edges; the same row closed on that weekday never does.
    void everyMoment() {
        const QList<QDate> days = {QDate(2017, 11, 4), QDate(2019, 12, 31), QDate(2020, 1, 1),
                                   QDate(2024, 2, 29), QDate(2026, 1, 5),   QDate(2026, 1, 6),
                                   QDate(2026, 1, 7),  QDate(2026, 1, 8),   QDate(2026, 1, 9),
                                   QDate(2026, 1, 10), QDate(2026, 1, 11),  QDate(9999, 12, 31)};
        const QSqlRecord row = openRow();
        int moments = 0;
        for (const QDate& day : days) {
            const QSqlRecord closed = openRow({{ScheduleRule::weekdayColumn(day.dayOfWeek()), 0}});
            for (int minute = 0; minute < 24 * 60; ++minute) {
                for (int second : {0, 59}) {
                    const ScheduleRule rule(
                        QDateTime(day, QTime(minute / 60, minute % 60, second)));
                    QVERIFY(rule.passes(row));
                    QVERIFY(!rule.passes(closed));
                    ++moments;
                }
            }
        }
        QCOMPARE(moments, int(days.size()) * 24 * 60 * 2);
    }

    // A DATETIME campaign day is compared with midnight of today.
    void dateTimeColumns() {
        const ScheduleRule rule(kSaturday);
        auto row = [](const QDateTime& start, const QDateTime& end) {
            return openRow({{QStringLiteral("DATKEZD"), start}, {QStringLiteral("DATVEG"), end}});
        };
        const QDate today = kSaturday.date();
        QVERIFY(rule.passes(row(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(10, 0)))));
        QVERIFY(!rule.passes(
            row(QDateTime(today, QTime(10, 0)), QDateTime(today.addDays(3), QTime(0, 0)))));
        QVERIFY(rule.passes(
            row(QDateTime(today.addDays(-1), QTime(23, 0)), QDateTime(today, QTime(0, 0)))));
        QVERIFY(!rule.passes(row(QDateTime(today.addDays(-5), QTime(0, 0)),
                                 QDateTime(today.addDays(-1), QTime(23, 59)))));
    }

    // A date that is no real calendar date makes the row not eligible, in whatever form it
    // comes: an invalid date value, or text the server sent for a zero month or day.
    void invalidDates_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid date start") << "DATKEZD" << QVariant(QDate());
        QTest::newRow("invalid date end") << "DATVEG" << QVariant(QDate());
        QTest::newRow("invalid date-time") << "DATKEZD" << QVariant(QDateTime());
        QTest::newRow("zero month as text") << "DATKEZD" << QVariant(QStringLiteral("2017-00-00"));
        QTest::newRow("zero day as text") << "DATVEG" << QVariant(QStringLiteral("2030-11-00"));
        QTest::newRow("31 February") << "DATVEG" << QVariant(QStringLiteral("2030-02-31"));
        QTest::newRow("year 0") << "DATKEZD" << QVariant(QStringLiteral("0000-01-01"));
        QTest::newRow("zero date-time")
            << "DATKEZD" << QVariant(QStringLiteral("0000-00-00 00:00:00"));
        QTest::newRow("not a date") << "DATKEZD" << QVariant(QStringLiteral("1999"));
        QTest::newRow("a number") << "DATKEZD" << QVariant(20171104);
    }
    void invalidDates() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        const ScheduleRule rule(kSaturday);
        QVERIFY(rule.passes(openRow()));
        QVERIFY(!rule.passes(openRow({{column, value}})));
        // The same day written correctly as text does pass.
        QVERIFY(rule.passes(openRow({{column, QStringLiteral("2017-11-04")}})));
    }

    void namesIgnoreCaseAndMissingColumnsAreErrors() {
        const ScheduleRule rule(kSaturday);
        QSqlRecord lower;
        const QSqlRecord row = openRow();
        for (int i = 0; i < row.count(); ++i) {
            QSqlField f(row.fieldName(i).toLower(), row.value(i).metaType());
            f.setValue(row.value(i));
            lower.append(f);
        }
        QVERIFY(rule.passes(lower));
        QSqlRecord missing = openRow();
        missing.remove(missing.indexOf(QStringLiteral("HATRALEVOKLIKK")));
        QVERIFY_THROWS_EXCEPTION(ScheduleRuleError, rule.passes(missing));
        QVERIFY_THROWS_EXCEPTION(
            ScheduleRuleError,
            rule.passes(openRow({{QStringLiteral("SZOMBAT"), QStringLiteral("igen")}})));
        // A row refused before the bad value is reached raises nothing.
        QVERIFY(!rule.passes(openRow(
            {{QStringLiteral("TIP"), 2}, {QStringLiteral("SZOMBAT"), QStringLiteral("igen")}})));
    }

    // The server part: a condition for each column whose type compares exactly as passes()
    // does, each with its bound value, and none for the others.
    void serverPart() {
        const ScheduleRule rule(kSaturday);
        const auto typed = rule.serverPart([](const QString& column) {
            if (column.startsWith(QLatin1String("DAT"))) return kDate;
            if (column.endsWith(QLatin1String("TIME"))) return kTime;
            if (column == QLatin1String("KEDD")) return kBit;
            if (column == QLatin1String("SZERDA")) return kString;
            return kLong;
        });
        QCOMPARE(typed.values, (QVariantList{kSaturday.date(), kSaturday.date(), QTime(16, 8),
                                             QTime(16, 8), qlonglong(1), qlonglong(6)}));
        QCOMPARE(typed.clause.count('?'), typed.values.size());
        QVERIFY(typed.clause.contains("WHEN 2 THEN KEDD <> 0"));
        QVERIFY(!typed.clause.contains("SZERDA"));
        QVERIFY(typed.clause.contains("DAYOFMONTH(LAST_DAY(DATKEZD))"));
        // The clause depends on the types only: one prepared statement serves every moment.
        const auto sunday =
            ScheduleRule(kSaturday.addDays(1)).serverPart([](const QString&) { return kLong; });
        QCOMPARE(sunday.values, QVariantList({qlonglong(1), qlonglong(7)}));
        // Every day of the week has its branch, Sunday (7) included.
        for (int day = 1; day <= 7; ++day) {
            const QByteArray branch = QStringLiteral("WHEN %1 THEN %2 <> 0")
                                          .arg(day)
                                          .arg(ScheduleRule::weekdayColumn(day))
                                          .toLatin1();
            QVERIFY2(sunday.clause.contains(branch), branch.constData());
        }
        QVERIFY(sunday.clause.contains("WHEN 7 THEN VASARNAP <> 0"));
        const auto none = rule.serverPart([](const QString&) { return -1; });
        QVERIFY(none.clause.isEmpty());
        QVERIFY(none.values.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAdFilterText)
#include "tst_adfiltertext.moc"
