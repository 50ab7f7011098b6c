#pragma once

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <memory>

#include "quendraerror.h"

class AdFilterError : public QuendraError {
public:
    using QuendraError::QuendraError;
};

// Which scheduled advertisements may run now. The filter is a text such as
//   (DATKEZD <= '2017.11.04') and (DATVEG >= '2017.11.04') and (TIP = 1) and (SZOMBAT = true)
// evaluated on the client over the fetched schedule rows.
//
// Why a text that is built and then parsed, rather than a predicate in code: the text is the
// schedule rule in one readable form that a person can hold against the schedule table, and a
// test can compare it character for character (the worked example above). It is evaluated
// here, over the rows already fetched, and never sent to the server: the program's account may
// only read the two tables and bump one counter, and no text it builds becomes part of a
// statement. The evaluator therefore reads exactly the grammar
// textFor() writes (comparisons in brackets joined by "and"; see adfilter.cpp) and rejects
// anything else.
//
// Semantics: keywords and column names ignore case; a date column compares with a quoted
// "yyyy.MM.dd" literal by day (a DATETIME value against midnight of that day); a time column
// with "hh:mm" (meaning hh:mm:00) by time of day; "= true" holds for any non-zero value;
// integers compare numerically; NULL never passes. Literals are read in these fixed formats
// whatever the user's locale. A text outside the grammar, a literal that cannot be converted
// or an unknown column raises AdFilterError.
class AdFilter {
public:
    // The schedule filter for a moment: its date, its minute and its weekday's column.
    static QString textFor(const QDateTime& now);
    static QString weekdayColumn(int dayOfWeek);  // Qt's 1 = Monday ... 7 = Sunday

    explicit AdFilter(const QString& text);  // throws AdFilterError
    ~AdFilter();
    AdFilter(AdFilter&&) noexcept;
    AdFilter& operator=(AdFilter&&) noexcept;

    bool passes(const QSqlRecord& row) const;  // throws AdFilterError

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};
