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
    m_open = ok;
    m_atEnd = !ok;
    if (!ok) {
        m_total = 0;
        m_pageQuery = QSqlQuery();
        m_query.reset();
    }
    endResetModel();
    if (ok) {
        fetchMore(QModelIndex());
        ok = m_error.isEmpty();
    }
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
    m_atEnd = true;
    m_total = 0;
    m_fetched = 0;
    m_pageEnd.clear();
    m_pages.clear();
    m_recent.clear();
}

std::optional<LexiconModel::Page> LexiconModel::readPage(qint64 afterId) const {
    if (!m_query) return std::nullopt;
    m_pageQuery.addBindValue(afterId);
    m_query->bindPattern(m_pageQuery);
    if (!m_pageQuery.exec()) {
        m_error = m_pageQuery.lastError().text();
        return std::nullopt;
    }
    Page page;
    page.reserve(kPageSize);
    while (m_pageQuery.next()) {
        page.push_back(Row{m_pageQuery.value(0).toLongLong(),
                           trimTrailing(m_pageQuery.value(1).toString()),
                           trimTrailing(m_pageQuery.value(2).toString())});
    }
    m_pageQuery.finish();
    return page;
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
    if (row < 0 || row >= m_fetched) return nullptr;
    const int page = row / kPageSize;
    const int offset = row % kPageSize;
    auto it = m_pages.find(page);
    if (it != m_pages.end()) {
        m_recent.splice(m_recent.begin(), m_recent, it->second.second);
        const Page& p = it->second.first;
        return offset < int(p.size()) ? &p[size_t(offset)] : nullptr;
    }
    const qint64 after =
        page == 0 ? std::numeric_limits<qint64>::min() : m_pageEnd[size_t(page - 1)];
    std::optional<Page> rows = readPage(after);
    if (!rows) return nullptr;
    const Page& p = remember(page, std::move(*rows));
    return offset < int(p.size()) ? &p[size_t(offset)] : nullptr;
}

void LexiconModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_open || m_atEnd) return;
    const qint64 after = m_pageEnd.empty() ? std::numeric_limits<qint64>::min() : m_pageEnd.back();
    std::optional<Page> rows = readPage(after);
    if (!rows) {
        m_atEnd = true;
        return;
    }
    const int n = int(rows->size());
    if (n < kPageSize) m_atEnd = true;
    if (n == 0) return;
    const int page = int(m_pageEnd.size());
    m_pageEnd.push_back(rows->back().id);
    beginInsertRows(QModelIndex(), m_fetched, m_fetched + n - 1);
    remember(page, std::move(*rows));
    m_fetched += n;
    endInsertRows();
}

bool LexiconModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_open && !m_atEnd;
}

int LexiconModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_fetched;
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
