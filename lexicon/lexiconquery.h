#pragma once

#include <QString>

class QSqlQuery;

// What the grid lists: the whole table, or the rows whose term or meaning contains a text.
//
// The user's text goes to SQLite's own LIKE unchanged ('%' and '_' stay wildcards, case folds for
// A-Z only), always as a bound parameter, so no character of it can change the statement.
class LexiconQuery {
public:
    static LexiconQuery all() { return LexiconQuery(); }
    static LexiconQuery search(const QString& text);

    bool isSearch() const { return m_search; }
    QString pattern() const { return m_pattern; }

    QString countStatement() const;
    // One page in row-id order, starting after a given row id (bound first).
    QString pageStatement(int pageSize) const;
    // Binds the pattern (twice for a search) after any values already bound.
    void bindPattern(QSqlQuery& query) const;

private:
    LexiconQuery() = default;
    bool m_search = false;
    QString m_pattern;
};
