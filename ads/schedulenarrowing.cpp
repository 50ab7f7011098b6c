#include "schedulenarrowing.h"

#include <mysql.h>

#include <QStringList>

#include "adfilter.h"

namespace {

bool isDay(int type) {
    return type == MYSQL_TYPE_DATE || type == MYSQL_TYPE_NEWDATE || type == MYSQL_TYPE_DATETIME ||
           type == MYSQL_TYPE_TIMESTAMP;
}

// Exact integers only: a DECIMAL or a floating column compares on the server with a precision
// the filter's conversion to double does not have.
bool isInteger(int type) {
    return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
           type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_LONGLONG;
}

}  // namespace

ScheduleNarrowing::ScheduleNarrowing(const std::function<int(const QString&)>& columnType) {
    QStringList rules;
    auto rule = [&](bool applies, const char* text, std::initializer_list<Value> values) {
        if (!applies) return;
        rules << QLatin1String(text);
        m_values.insert(m_values.end(), values);
    };
    rule(isDay(columnType(QStringLiteral("DATKEZD"))), "DATKEZD <= ?", {Value::Day});
    rule(isDay(columnType(QStringLiteral("DATVEG"))), "DATVEG >= ?", {Value::Day});
    // A TIME outside the day (negative, 24 hours or more) reaches the filter as text that does
    // not read as a time of day, and the filter then compares letters: such rows go to it.
    rule(columnType(QStringLiteral("NAPIMEGJKEZDTIME")) == MYSQL_TYPE_TIME,
         "NAPIMEGJKEZDTIME <= ? OR NAPIMEGJKEZDTIME < '00:00:00' OR NAPIMEGJKEZDTIME >= '24:00:00'",
         {Value::Minute});
    rule(columnType(QStringLiteral("NAPIMEGJVEGETIME")) == MYSQL_TYPE_TIME,
         "NAPIMEGJVEGETIME >= ? OR NAPIMEGJVEGETIME < '00:00:00' OR NAPIMEGJVEGETIME >= '24:00:00'",
         {Value::Minute});
    rule(isInteger(columnType(QStringLiteral("TIP"))), "TIP = ?", {Value::One});
    rule(isInteger(columnType(QStringLiteral("HATRALEVOKLIKK"))), "HATRALEVOKLIKK > 0", {});

    // Today's weekday column must be non-zero; a weekday whose column is not an integer is
    // left to the client.
    QString weekday;
    for (int day = 1; day <= 7; ++day) {
        const QString column = AdFilter::weekdayColumn(day);
        if (isInteger(columnType(column)))
            weekday += QStringLiteral(" WHEN %1 THEN %2 <> 0").arg(day).arg(column);
    }
    rule(!weekday.isEmpty(), "", {Value::Weekday});
    if (!weekday.isEmpty())
        rules.last() = QStringLiteral("CASE ?") + weekday + QStringLiteral(" ELSE TRUE END");

    if (!rules.isEmpty())
        m_clause =
            (QStringLiteral(" WHERE (") + rules.join(QStringLiteral(") AND (")) + u')').toLatin1();
}

QVariantList ScheduleNarrowing::values(const QDateTime& now) const {
    QVariantList out;
    for (Value v : m_values) {
        switch (v) {
            case Value::Day:
                out << now.date();
                break;
            case Value::Minute:  // the filter compares by the minute: hh:mm means hh:mm:00
                out << QTime(now.time().hour(), now.time().minute());
                break;
            case Value::Weekday:
                out << qlonglong(now.date().dayOfWeek());
                break;
            case Value::One:
                out << qlonglong(1);
                break;
        }
    }
    return out;
}
