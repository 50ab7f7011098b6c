#include "lexiconmodel.h"

#include <QSqlError>
#include <limits>

LexiconModel::LexiconModel(QObject* parent, int cachedPages)
    : QAbstractTableModel(parent), m_cachedPages(size_t(qMax(cachedPages, 2))) {}

LexiconModel::~LexiconModel() = default;

QString LexiconModel::trimTrailing(const QString& value) {
    if (value.isNull()) return value;
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1).unicode() < 33) --end;
    return end == value.size() ? value : value.left(end);
}

bool LexiconModel::open(const QSqlDatabase& db, const LexiconQuery& query) {
    beginResetModel();
    clearState();
    m_db = db;
    m_query = query;

    std::optional<qint64> total;
    if (m_query->prepare(m_db, &m_error))
        total = LexiconQuery::countPrepared(m_db, *m_query, &m_error);
    bool ok = total.has_value();
    if (ok) m_total = *total;

    if (ok) {
        m_pageQuery = QSqlQuery(m_db);
        m_pageQuery.setForwardOnly(true);
        ok = m_pageQuery.prepare(m_query->pageStatement(kPageSize));
        if (!ok) m_error = m_pageQuery.lastError().text();
    }
    // The first page is read now: a statement that cannot run fails here, not in the view.
    if (ok && m_total > 0) ok = rowAt(0) != nullptr || m_error.isEmpty();
    if (ok) ok = m_error.isEmpty();
    m_open = ok;
    if (ok) {
        m_rows = int(qMin<qint64>(m_total, std::numeric_limits<int>::max()));
    } else {
        const QString error = m_error;
        clearState();
        m_error = error;
    }
    endResetModel();
    return ok;
}

void LexiconModel::close() {
    beginResetModel();
    clearState();
    endResetModel();
}

void LexiconModel::clearState() {
    m_error.clear();
    m_pageQuery.finish();
    m_pageQuery = QSqlQuery();
    m_query.reset();
    m_db = QSqlDatabase();
    m_open = false;
    m_total = 0;
    m_rows = 0;
    m_pageEnd.clear();
    m_pages.clear();
    m_recent.clear();
}

std::optional<LexiconModel::Page> LexiconModel::readPage(int page) const {
    if (!m_query) return std::nullopt;
    // From the nearest page before this one whose end is known: a jump to the end of a large
    // list skips rows once, scrolling on from there reads by row id alone.
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 skip = qint64(page) * kPageSize;
    auto known = m_pageEnd.lower_bound(page);
    if (known != m_pageEnd.begin()) {
        --known;
        after = known->second;
        skip = qint64(page - known->first - 1) * kPageSize;
    }
    m_pageQuery.addBindValue(after);
    m_query->bindPattern(m_pageQuery);
    m_pageQuery.addBindValue(skip);
    if (!m_pageQuery.exec()) {
        m_error = m_pageQuery.lastError().text();
        return std::nullopt;
    }
    Page rows;
    rows.reserve(kPageSize);
    while (m_pageQuery.next()) {
        rows.push_back(Row{m_pageQuery.value(0).toLongLong(),
                           trimTrailing(m_pageQuery.value(1).toString()),
                           trimTrailing(m_pageQuery.value(2).toString())});
    }
    m_pageQuery.finish();
    if (!rows.empty()) m_pageEnd[page] = rows.back().id;
    return rows;
}

const LexiconModel::Page& LexiconModel::remember(int page, Page rows) const {
    m_recent.push_front(page);
    auto& slot = m_pages[page];
    slot = {std::move(rows), m_recent.begin()};
    while (m_pages.size() > m_cachedPages) {
        m_pages.erase(m_recent.back());
        m_recent.pop_back();
    }
    return slot.first;
}

const LexiconModel::Row* LexiconModel::rowAt(int row) const {
    if (row < 0 || qint64(row) >= m_total || !m_query) return nullptr;
    const int page = row / kPageSize;
    const int offset = row % kPageSize;
    auto it = m_pages.find(page);
    if (it != m_pages.end()) {
        m_recent.splice(m_recent.begin(), m_recent, it->second.second);
        const Page& p = it->second.first;
        return offset < int(p.size()) ? &p[size_t(offset)] : nullptr;
    }
    std::optional<Page> rows = readPage(page);
    if (!rows) return nullptr;
    const Page& p = remember(page, std::move(*rows));
    return offset < int(p.size()) ? &p[size_t(offset)] : nullptr;
}

int LexiconModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int LexiconModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant LexiconModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
    const Row* r = rowAt(index.row());
    if (!r) return QVariant();
    return index.column() == kColumnTerm ? r->term : r->meaning;
}

QVariant LexiconModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The indicator column shows no text; a screen reader names it.
    if (orientation == Qt::Vertical) {
        if (role == Qt::AccessibleTextRole) return QStringLiteral("Sorjelölő");
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (role == Qt::DisplayRole) {
        return section == kColumnTerm ? QStringLiteral("Kifejezés") : QStringLiteral("Jelentés");
    }
    return QVariant();
}

Qt::ItemFlags LexiconModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString LexiconModel::term(int row) const {
    const Row* r = rowAt(row);
    return r ? r->term : QString();
}

QString LexiconModel::meaning(int row) const {
    const Row* r = rowAt(row);
    return r ? r->meaning : QString();
}
