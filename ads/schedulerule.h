#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QTime>
#include <QVariantList>
#include <functional>

#include "quendraerror.h"

class ScheduleRuleError : public QuendraError {
public:
    using QuendraError::QuendraError;
};

// Which scheduled advertisements may run at one moment: today lies between the first and the
// last day inclusive, the current minute within the daily window inclusive, the type is 1,
// today's weekday column is true and clicks are left. The rule exists once, here, in the two
// forms the program needs: passes() judges a row on the client, and serverPart() gives the
// same conditions as SQL with bound values, for the columns whose server type compares exactly
// as passes() does. passes() is the authority; the server part may only leave out rows that
// passes() would refuse.
//
// Semantics of passes(): column names ignore case; a NULL in a compared column never passes.
// Campaign days compare by day (a date-time against midnight of today); a value that is not a
// real calendar date (a zero month or day, 31 February, year 0, text that does not read as a
// date) makes the row not eligible. The daily window compares by time of day against the
// current minute (hh:mm:00); a time column sent as text that does not read as a time of day
// (TIME outside the day) compares by its letters with "hh:mm". TIP and HATRALEVOKLIKK compare
// as numbers; a weekday column is true for any non-zero integer. A value that cannot be read as
// a number or truth value, or a missing column, raises ScheduleRuleError.
class ScheduleRule {
public:
    explicit ScheduleRule(const QDateTime& now);
    static QString weekdayColumn(int dayOfWeek);  // Qt's 1 = Monday ... 7 = Sunday

    bool passes(const QSqlRecord& row) const;  // throws ScheduleRuleError

    // The server's type (enum_field_types) of a schedule column by name, -1 when unknown.
    using ColumnType = std::function<int(const QString& column)>;
    // " WHERE …" (empty when no condition applies) with one '?' per value. The clause depends
    // only on the column types, so a statement prepared with it serves every moment.
    struct ServerPart {
        QByteArray clause;
        QVariantList values;
    };
    ServerPart serverPart(const ColumnType& type) const;

private:
    QDate m_day;
    QTime m_minute;
    int m_weekday;
};
