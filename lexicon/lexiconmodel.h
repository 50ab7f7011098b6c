#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lexiconquery.h"

// The grid's rows: term and meaning of the lexicon rows that a query selects, in row-id order.
//
// The total is counted once when the query opens, and the model has that many rows from then
// on: the scroll bar is to scale and the last entry is one key away. Row text is read 50 rows
// (a page) at a time, when a row of the page is first asked for; only a bounded number of pages
// is kept in memory, so memory stays flat however far the user scrolls. A page is found by the
// last row id of the nearest page before it that was read, and the rows between.
class LexiconModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr int kColumnTerm = 0;
    static constexpr int kColumnMeaning = 1;

    explicit LexiconModel(QObject* parent = nullptr, int cachedPages = 200);
    ~LexiconModel() override;

    // Opens the query on db and fetches its first page. On failure the model is empty and
    // lastError() says why.
    bool open(const QSqlDatabase& db, const LexiconQuery& query);
    void close();
    bool isOpen() const { return m_open; }
    qint64 recordCount() const { return m_total; }
    QString lastError() const { return m_error; }

    // Text of a row as the viewer reads it: NULL or a row out of range read as empty.
    QString term(int row) const;
    QString meaning(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Values as stored, with trailing blanks and control characters (below code 33) removed.
    static QString trimTrailing(const QString& value);

private:
    struct Row {
        qint64 id;
        QString term;
        QString meaning;
    };
    using Page = std::vector<Row>;

    void clearState();
    const Row* rowAt(int row) const;
    std::optional<Page> readPage(int page) const;
    const Page& remember(int page, Page rows) const;

    QSqlDatabase m_db;
    std::optional<LexiconQuery> m_query;
    mutable QSqlQuery m_pageQuery;
    bool m_open = false;
    qint64 m_total = 0;
    int m_rows = 0;
    mutable std::map<int, qint64> m_pageEnd;  // last row id of every page read so far
    mutable QString m_error;

    const size_t m_cachedPages;
    mutable std::unordered_map<int, std::pair<Page, std::list<int>::iterator>> m_pages;
    mutable std::list<int> m_recent;  // most recently used page first
};
