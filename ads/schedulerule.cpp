#include "schedulerule.h"

#include <mysql.h>

#include <QStringList>
#include <QVariant>

namespace {

enum class Op { AtMost, AtLeast };

template <typename T>
bool holds(const T& value, Op op, const T& bound) {
    return op == Op::AtMost ? !(bound < value) : !(value < bound);
}

QVariant field(const QSqlRecord& row, const char* column) {
    const int index = row.indexOf(QLatin1String(column));  // field names ignore case
    if (index < 0)
        throw ScheduleRuleError(
            QStringLiteral("unknown column %1 in the schedule").arg(QLatin1String(column)));
    return row.value(index);
}

// A campaign day as the server sent it: a date, a date-time, or their text. Only a real
// calendar date counts; QDate refuses a zero month or day, 31 February and year 0, as the
// server-side condition does.
struct Day {
    QDate date;
    QTime time;  // of a date-time; midnight for a date
};

std::optional<Day> readDay(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            if (v.toDate().isValid()) return Day{v.toDate(), QTime(0, 0)};
            return std::nullopt;
        case QMetaType::QDateTime: {
            const QDateTime stamp = v.toDateTime();
            if (stamp.date().isValid()) return Day{stamp.date(), stamp.time()};
            return std::nullopt;
        }
        case QMetaType::QString: {
            const QString text = v.toString();
            for (const char* format : {"yyyy-MM-dd", "yyyy.MM.dd"}) {
                const QDate day = QDate::fromString(text.left(10), QLatin1String(format));
                if (!day.isValid()) continue;
                if (text.size() == 10) return Day{day, QTime(0, 0)};
                const QTime time = QTime::fromString(text.mid(10), QStringLiteral(" hh:mm:ss"));
                if (time.isValid()) return Day{day, time};
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// DATKEZD <= today (compared with today's midnight), DATVEG >= today.
bool dayHolds(const QVariant& v, Op op, const QDate& today) {
    if (v.isNull()) return false;
    const std::optional<Day> day = readDay(v);
    if (!day) return false;
    if (op == Op::AtLeast) return day->date >= today;
    return day->date < today || (day->date == today && day->time == QTime(0, 0));
}

// The MariaDB reader hands TIME columns over as text ("16:08:00"), which is compared by its
// value; text that is no time of day (TIME outside the day, a text column) by its letters.
bool timeHolds(const QVariant& v, Op op, const QTime& minute) {
    if (v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QTime) return holds(v.toTime(), op, minute);
    const QString text = v.toString();
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    if (time.isValid()) return holds(time, op, minute);
    return holds(text, op, minute.toString(QStringLiteral("hh:mm")));
}

double number(const QVariant& v, const char* column) {
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (!ok)
        throw ScheduleRuleError(
            QStringLiteral("column %1 is not a number").arg(QLatin1String(column)));
    return n;
}

bool truth(const QVariant& v, const QString& column) {
    if (v.isNull()) return false;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) throw ScheduleRuleError(QStringLiteral("column %1 is not a truth value").arg(column));
    return n != 0;
}

bool isDay(int type) {
    return type == MYSQL_TYPE_DATE || type == MYSQL_TYPE_NEWDATE || type == MYSQL_TYPE_DATETIME ||
           type == MYSQL_TYPE_TIMESTAMP;
}

// Exact integers only: a DECIMAL or a floating column compares on the server with a precision
// the client's conversion to double does not have.
bool isInteger(int type) {
    return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
           type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_LONGLONG;
}

// A flag: an integer, or BIT (any bit set is true on both sides).
bool isFlag(int type) {
    return isInteger(type) || type == MYSQL_TYPE_BIT;
}

// The server's own reading of "a real calendar date": no year 0, no zero month or day, no day
// past the month's end (stored under ALLOW_INVALID_DATES).
QString realDay(const char* column) {
    return QStringLiteral(
               "YEAR(%1) > 0 AND MONTH(%1) > 0 AND DAYOFMONTH(%1) > 0 AND "
               "DAYOFMONTH(%1) <= DAYOFMONTH(LAST_DAY(%1))")
        .arg(QLatin1String(column));
}

}  // namespace

ScheduleRule::ScheduleRule(const QDateTime& now)
    // The rule is to the minute: hh:mm means hh:mm:00.
    : m_day(now.date()),
      m_minute(now.time().hour(), now.time().minute()),
      m_weekday(now.date().dayOfWeek()) {}

QString ScheduleRule::weekdayColumn(int dayOfWeek) {
    static const char* const columns[] = {"HETFO",  "KEDD",    "SZERDA",  "CSUTORTOK",
                                          "PENTEK", "SZOMBAT", "VASARNAP"};
    return QLatin1String(columns[(dayOfWeek - 1 + 7) % 7]);
}

bool ScheduleRule::passes(const QSqlRecord& row) const {
    // In this order, each only when the ones before held: a row already refused is not asked
    // for values that would raise an error.
    if (!dayHolds(field(row, "DATKEZD"), Op::AtMost, m_day)) return false;
    if (!dayHolds(field(row, "DATVEG"), Op::AtLeast, m_day)) return false;
    if (!timeHolds(field(row, "NAPIMEGJKEZDTIME"), Op::AtMost, m_minute)) return false;
    if (!timeHolds(field(row, "NAPIMEGJVEGETIME"), Op::AtLeast, m_minute)) return false;
    const QVariant tip = field(row, "TIP");
    if (tip.isNull() || number(tip, "TIP") != 1) return false;
    const QString weekday = weekdayColumn(m_weekday);
    const int index = row.indexOf(weekday);
    if (index < 0)
        throw ScheduleRuleError(QStringLiteral("unknown column %1 in the schedule").arg(weekday));
    if (!truth(row.value(index), weekday)) return false;
    const QVariant clicks = field(row, "HATRALEVOKLIKK");
    return !clicks.isNull() && number(clicks, "HATRALEVOKLIKK") > 0;
}

ScheduleRule::ServerPart ScheduleRule::serverPart(const ColumnType& type) const {
    QStringList rules;
    ServerPart part;
    auto rule = [&](bool applies, const QString& text, const QVariantList& values) {
        if (!applies) return;
        rules << text;
        part.values << values;
    };
    rule(isDay(type(QStringLiteral("DATKEZD"))),
         QStringLiteral("DATKEZD <= ? AND ") + realDay("DATKEZD"), {m_day});
    rule(isDay(type(QStringLiteral("DATVEG"))),
         QStringLiteral("DATVEG >= ? AND ") + realDay("DATVEG"), {m_day});
    // A TIME outside the day (negative, 24 hours or more) reaches passes() as text that does
    // not read as a time of day, and is then compared by its letters: such rows go to it.
    rule(type(QStringLiteral("NAPIMEGJKEZDTIME")) == MYSQL_TYPE_TIME,
         QStringLiteral("NAPIMEGJKEZDTIME <= ? OR NAPIMEGJKEZDTIME < '00:00:00' OR "
                        "NAPIMEGJKEZDTIME >= '24:00:00'"),
         {m_minute});
    rule(type(QStringLiteral("NAPIMEGJVEGETIME")) == MYSQL_TYPE_TIME,
         QStringLiteral("NAPIMEGJVEGETIME >= ? OR NAPIMEGJVEGETIME < '00:00:00' OR "
                        "NAPIMEGJVEGETIME >= '24:00:00'"),
         {m_minute});
    rule(isInteger(type(QStringLiteral("TIP"))), QStringLiteral("TIP = ?"), {qlonglong(1)});
    rule(isInteger(type(QStringLiteral("HATRALEVOKLIKK"))), QStringLiteral("HATRALEVOKLIKK > 0"),
         {});

    // Today's weekday column must be non-zero. The weekday is a bound value, so that the clause
    // stays the same all week; a weekday whose column is no flag type is left to passes().
    QString weekday;
    for (int day = 1; day <= 7; ++day) {
        const QString column = weekdayColumn(day);
        if (isFlag(type(column)))
            weekday += QStringLiteral(" WHEN %1 THEN %2 <> 0").arg(day).arg(column);
    }
    rule(!weekday.isEmpty(), QStringLiteral("CASE ?") + weekday + QStringLiteral(" ELSE TRUE END"),
         {qlonglong(m_weekday)});

    if (!rules.isEmpty())
        part.clause =
            (QStringLiteral(" WHERE (") + rules.join(QStringLiteral(") AND (")) + u')').toLatin1();
    return part;
}
