#include "lexiconquery.h"

#include <QSqlQuery>

namespace {
const char kWhere[] = "(A LIKE ? OR B LIKE ?)";
}

LexiconQuery LexiconQuery::search(const QString& text) {
    LexiconQuery q;
    q.m_search = true;
    q.m_pattern = QLatin1Char('%') + text + QLatin1Char('%');
    return q;
}

QString LexiconQuery::countStatement() const {
    return m_search ? QStringLiteral("SELECT COUNT(*) FROM Data WHERE ") + QLatin1String(kWhere)
                    : QStringLiteral("SELECT COUNT(*) FROM Data");
}

QString LexiconQuery::pageStatement(int pageSize) const {
    // ORDER BY rowid costs nothing on a table scan and makes "the next page" well defined.
    QString sql = QStringLiteral("SELECT rowid, A, B FROM Data WHERE rowid > ?");
    if (m_search) sql += QStringLiteral(" AND ") + QLatin1String(kWhere);
    return sql + QStringLiteral(" ORDER BY rowid LIMIT %1").arg(pageSize);
}

void LexiconQuery::bindPattern(QSqlQuery& query) const {
    if (!m_search) return;
    query.addBindValue(m_pattern);
    query.addBindValue(m_pattern);
}
