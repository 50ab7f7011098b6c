// The schedule filter without a server: its text for a moment, the grammar it is read in, and
// which rows pass it.
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

#include "adfilter.h"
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

class TestAdFilterText : public QObject {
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

    // Every text the program can build is read back: every minute of a day, every weekday,
    // dates across month, year and leap-day edges.
    void everyBuiltTextParses() {
        const QList<QDate> days = {QDate(2017, 11, 4), QDate(2019, 12, 31), QDate(2020, 1, 1),
                                   QDate(2024, 2, 29), QDate(2026, 1, 5),   QDate(2026, 1, 6),
                                   QDate(2026, 1, 7),  QDate(2026, 1, 8),   QDate(2026, 1, 9),
                                   QDate(2026, 1, 10), QDate(2026, 1, 11),  QDate(9999, 12, 31)};
        const QSqlRecord row = record({{QStringLiteral("DATKEZD"), QDate(1, 1, 1)},
                                       {QStringLiteral("DATVEG"), QDate(9999, 12, 31)},
                                       {QStringLiteral("NAPIMEGJKEZDTIME"), QTime(0, 0)},
                                       {QStringLiteral("NAPIMEGJVEGETIME"), QTime(23, 59, 59)},
                                       {QStringLiteral("TIP"), 1},
                                       {QStringLiteral("HETFO"), 1},
                                       {QStringLiteral("KEDD"), 1},
                                       {QStringLiteral("SZERDA"), 1},
                                       {QStringLiteral("CSUTORTOK"), 1},
                                       {QStringLiteral("PENTEK"), 1},
                                       {QStringLiteral("SZOMBAT"), 1},
                                       {QStringLiteral("VASARNAP"), 1},
                                       {QStringLiteral("HATRALEVOKLIKK"), 1}});
        int texts = 0;
        for (const QDate& day : days) {
            for (int minute = 0; minute < 24 * 60; ++minute) {
                for (int second : {0, 59}) {
                    const QString text =
                        AdFilter::textFor(QDateTime(day, QTime(minute / 60, minute % 60, second)));
                    try {
                        // A row open every day, all day, passes every one of them.
                        QVERIFY2(AdFilter(text).passes(row), qPrintable(text));
                    } catch (const AdFilterError& e) {
                        QFAIL(qPrintable(text + QStringLiteral(": ") + e.text()));
                    }
                    ++texts;
                }
            }
        }
        QCOMPARE(texts, int(days.size()) * 24 * 60 * 2);
    }

    // What the program never writes is not read: other joins, other operators, other forms.
    void textsOutsideTheGrammar_data() {
        QTest::addColumn<QString>("text");
        const char* const texts[] = {
            "(TIP = 1) or (TIP = 2)",
            "not (TIP = 2)",
            "(TIP <> 2)",
            "(TIP < 2)",
            "TIP = 1",
            "((TIP = 1))",
            "(TIP = false)",
            "(TIP = -1)",
            "(TIP = 1.5)",
            "(TIP = 1) and",
            "(TIP = 1) and and (TIP = 1)",
            "(TIP == 1)",
            "(TIP = 1);",
            "(TIP = 'a''b')",
            "(TIP\t= 1)",
            "(SZÖMBAT = true)",
            "(and = 1)",
            "",
        };
        for (const char* t : texts) QTest::addRow("'%s'", t) << QString::fromUtf8(t);
    }
    void textsOutsideTheGrammar() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(AdFilterError, AdFilter{text});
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
        QVERIFY(!AdFilter(QStringLiteral("(TIP > 1) and (DATKEZD > '2017.11.04')")).passes(r));
        const QStringList broken = {QStringLiteral("(TIP = 1"), QStringLiteral("TIP 1"),
                                    QStringLiteral("(TIP = 'x)"), QStringLiteral("(TIP = 1) and"),
                                    QStringLiteral("(TIP = 1) # 2")};
        for (const QString& text : broken) QVERIFY_THROWS_EXCEPTION(AdFilterError, AdFilter{text});
        QVERIFY_THROWS_EXCEPTION(AdFilterError,
                                 AdFilter(QStringLiteral("(DATKEZD <= 'tegnap')")).passes(r));
        QVERIFY_THROWS_EXCEPTION(AdFilterError, AdFilter(QStringLiteral("(NINCS = 1)")).passes(r));
    }
};

QTEST_GUILESS_MAIN(TestAdFilterText)
#include "tst_adfiltertext.moc"
