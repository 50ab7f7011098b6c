#include "lexiconquery.h"

#include <sqlite3.h>

#include <QSqlError>
#include <QSqlQuery>

#include "foldedtable.h"
#include "sqlitehandle.h"
#include "textfold.h"

LexiconQuery LexiconQuery::search(const QString& text, SearchMode mode) {
    LexiconQuery q;
    q.m_search = true;
    q.m_mode = mode;
    q.m_pattern = QLatin1Char('%') +
                  (mode == SearchMode::Forgiving ? TextFold::foldSearchText(text) : text) +
                  QLatin1Char('%');
    return q;
}

bool LexiconQuery::prepare(const QSqlDatabase& db, QString* error) {
    m_foldedTable = false;
    if (!m_search || m_mode == SearchMode::Written) return true;
    if (!db.isOpen()) {
        if (error) *error = QStringLiteral("Az adatbázis nincs megnyitva.");
        return false;
    }
    // Asked of SQLite's schema cache directly: a statement for it would cost as much as
    // the whole search on a small lexicon.
    sqlite3* h = SqliteHandle::of(db);
    m_foldedTable =
        h && sqlite3_table_column_metadata(h, "main", FoldedTable::kName, "id", nullptr, nullptr,
                                           nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!m_foldedTable && error)
        *error = QStringLiteral(
            "A lexikonfájlban nincs meg az ékezet nélküli keresés táblája (Folded), ezért ez a "
            "keresés nem futhat.");
    return m_foldedTable;
}

QString LexiconQuery::where() const {
    return QStringLiteral("(A LIKE ? OR B LIKE ?)");
}

QString LexiconQuery::countStatement() const {
    if (m_foldedTable) return QStringLiteral("SELECT COUNT(*) FROM Folded WHERE ") + where();
    return m_search ? QStringLiteral("SELECT COUNT(*) FROM Data WHERE ") + where()
                    : QStringLiteral("SELECT COUNT(*) FROM Data");
}

QString LexiconQuery::pageStatement(int pageSize) const {
    if (m_foldedTable) {
        // The folded copy is scanned as Data is for the written search; only the rows shown
        // are looked up in Data, by row id.
        return QStringLiteral(
                   "SELECT d.rowid, d.A, d.B FROM Folded f JOIN Data d ON d.rowid = f.id "
                   "WHERE f.id > ? AND (f.A LIKE ? OR f.B LIKE ?) ORDER BY f.id LIMIT %1 OFFSET ?")
            .arg(pageSize);
    }
    // ORDER BY rowid costs nothing on a table scan and makes "the next page" well defined.
    QString sql = QStringLiteral("SELECT rowid, A, B FROM Data WHERE rowid > ?");
    if (m_search) sql += QStringLiteral(" AND ") + where();
    return sql + QStringLiteral(" ORDER BY rowid LIMIT %1 OFFSET ?").arg(pageSize);
}

void LexiconQuery::bindPattern(QSqlQuery& query) const {
    if (!m_search) return;
    query.addBindValue(m_pattern);
    query.addBindValue(m_pattern);
}

std::optional<qint64> LexiconQuery::count(const QSqlDatabase& db, LexiconQuery query,
                                          QString* error) {
    if (!query.prepare(db, error)) return std::nullopt;
    return countPrepared(db, query, error);
}

std::optional<qint64> LexiconQuery::countPrepared(const QSqlDatabase& db, const LexiconQuery& query,
                                                  QString* error) {
    QSqlQuery count(db);
    count.setForwardOnly(true);
    bool ok = count.prepare(query.countStatement());
    if (ok) {
        query.bindPattern(count);
        ok = count.exec() && count.next();
    }
    std::optional<qint64> result;
    if (ok)
        result = count.value(0).toLongLong();
    else if (error)
        *error = count.lastError().text();
    count.finish();
    return result;
}
