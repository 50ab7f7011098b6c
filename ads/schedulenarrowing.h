#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlRecord>
#include <QVariantList>
#include <functional>

// The server-side part of the schedule filter: a WHERE clause with bound values that lets the
// server send only rows that can pass at a given moment. The client-side filter stays the
// authority on what passes; the clause must never drop a row the filter would pass, so a rule
// goes to the server only for a column whose server type compares exactly as the filter does
// (dates and date-times, TIME, integers), and is left out otherwise.
class ScheduleNarrowing {
public:
    // `columnType` gives the server's type (enum_field_types) of a schedule column by name.
    explicit ScheduleNarrowing(const std::function<int(const QString&)>& columnType);

    // " WHERE …" (or empty when no rule applies) with one '?' per value of values(now).
    QByteArray clause() const { return m_clause; }
    QVariantList values(const QDateTime& now) const;

private:
    enum class Value { Day, Minute, Weekday, One };
    QByteArray m_clause;
    std::vector<Value> m_values;
};
