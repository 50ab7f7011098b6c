#include "lexiconquery.h"

#include <QSqlError>
#include <QSqlQuery>

#include "foldsqlfunction.h"
#include "textfold.h"

LexiconQuery LexiconQuery::search(const QString& text, SearchMode mode) {
    LexiconQuery q;
    q.m_search = true;
    q.m_mode = mode;
    q.m_pattern = mode == SearchMode::Forgiving ? TextFold::foldSearchText(text)
                                                : QLatin1Char('%') + text + QLatin1Char('%');
    return q;
}

bool LexiconQuery::prepare(const QSqlDatabase& db, QString* error) const {
    if (!m_search || m_mode == SearchMode::Written) return true;
    return FoldSqlFunction::install(db, error);
}

QString LexiconQuery::where() const {
    if (m_mode == SearchMode::Forgiving)
        return QStringLiteral("%1(?, A, B)").arg(QLatin1String(FoldSqlFunction::kName));
    return QStringLiteral("(A LIKE ? OR B LIKE ?)");
}

QString LexiconQuery::countStatement() const {
    return m_search ? QStringLiteral("SELECT COUNT(*) FROM Data WHERE ") + where()
                    : QStringLiteral("SELECT COUNT(*) FROM Data");
}

QString LexiconQuery::pageStatement(int pageSize) const {
    // ORDER BY rowid costs nothing on a table scan and makes "the next page" well defined.
    QString sql = QStringLiteral("SELECT rowid, A, B FROM Data WHERE rowid > ?");
    if (m_search) sql += QStringLiteral(" AND ") + where();
    return sql + QStringLiteral(" ORDER BY rowid LIMIT %1").arg(pageSize);
}

void LexiconQuery::bindPattern(QSqlQuery& query) const {
    if (!m_search) return;
    query.addBindValue(m_pattern);
    if (m_mode == SearchMode::Written) query.addBindValue(m_pattern);
}

std::optional<qint64> LexiconQuery::count(const QSqlDatabase& db, const LexiconQuery& query,
                                          QString* error) {
    if (!query.prepare(db, error)) return std::nullopt;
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
