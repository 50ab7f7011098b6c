#pragma once

#include <QString>
#include <optional>

#include "searchmode.h"

class QSqlDatabase;
class QSqlQuery;

// What the grid lists: the whole table, or the rows whose term or meaning contains a text.
//
// Written search: the user's text goes to SQLite's own LIKE unchanged ('%' and '_' stay
// wildcards, case folds for A-Z only). Forgiving search: the text is trimmed and folded
// (TextFold) and the rows are folded as SQLite reads them (FoldSqlFunction), with the same
// wildcards. Either way the text is a bound parameter, so no character of it can change the
// statement, and the hits come in row-id order.
class LexiconQuery {
public:
    static LexiconQuery all() { return LexiconQuery(); }
    static LexiconQuery search(const QString& text, SearchMode mode = SearchMode::Written);

    bool isSearch() const { return m_search; }
    SearchMode mode() const { return m_mode; }
    // The bound value: '%text%' for the written search, the folded text alone for the other.
    QString pattern() const { return m_pattern; }

    // Readies db's connection for this query (the forgiving search needs its SQL function).
    bool prepare(const QSqlDatabase& db, QString* error = nullptr) const;

    QString countStatement() const;
    // One page in row-id order, starting after a given row id (bound first).
    QString pageStatement(int pageSize) const;
    // Binds the pattern after any values already bound.
    void bindPattern(QSqlQuery& query) const;

    // How many rows the query selects; nothing (and the reason in error) when it cannot run.
    // The window asks this of the forgiving search when the written one finds nothing.
    static std::optional<qint64> count(const QSqlDatabase& db, const LexiconQuery& query,
                                       QString* error = nullptr);

private:
    LexiconQuery() = default;
    QString where() const;

    bool m_search = false;
    SearchMode m_mode = SearchMode::Written;
    QString m_pattern;
};
