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
// (TextFold) and matched with the same LIKE against the folded copy of the rows (FoldedTable),
// which every image lexicon-tool builds carries; a file without it is refused with a reason.
// Either way the text is a bound parameter, so no character of it can change the statement, and
// the hits come in row-id order.
//
// The window passes the mode and lets the model do the rest:
//     model.open(db, LexiconQuery::search(text, mode));
class LexiconQuery {
public:
    static LexiconQuery all() { return LexiconQuery(); }
    static LexiconQuery search(const QString& text, SearchMode mode = SearchMode::Written);

    bool isSearch() const { return m_search; }
    SearchMode mode() const { return m_mode; }
    // The bound value: '%text%', for the forgiving search with the text trimmed and folded.
    QString pattern() const { return m_pattern; }

    // Fits the query to db: the forgiving search needs the folded table, and fails with the
    // reason in error when the file has none. Call before the statements below.
    bool prepare(const QSqlDatabase& db, QString* error = nullptr);

    QString countStatement() const;
    // One page in row-id order, starting after a given row id (bound first) and skipping a
    // number of rows (bound last, after the pattern).
    QString pageStatement(int pageSize) const;
    // Binds the pattern after any values already bound.
    void bindPattern(QSqlQuery& query) const;

    // How many rows the query selects (prepared on db here); nothing, and the reason in error,
    // when it cannot run. For the offer "Nincs találat; ékezet és kis/nagybetű nélkül: N" the
    // window asks, after a written search that found nothing:
    //     LexiconQuery::count(db, LexiconQuery::search(text, SearchMode::Forgiving))
    static std::optional<qint64> count(const QSqlDatabase& db, LexiconQuery query,
                                       QString* error = nullptr);

    // The same for a query already prepared on db.
    static std::optional<qint64> countPrepared(const QSqlDatabase& db, const LexiconQuery& query,
                                               QString* error = nullptr);

private:
    LexiconQuery() = default;
    QString where() const;

    bool m_search = false;
    SearchMode m_mode = SearchMode::Written;
    bool m_foldedTable = false;
    QString m_pattern;
};
