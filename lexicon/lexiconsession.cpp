#include "lexiconsession.h"

#include "lexiconmodel.h"
#include "lexiconquery.h"
#include "quendraerror.h"

LexiconSession::LexiconSession(QString image)
    : m_store(std::move(image)), m_model(std::make_unique<LexiconModel>()) {}

LexiconSession::~LexiconSession() {
    release();
}

LexiconStore::Result LexiconSession::start(const QString& dir) {
    LexiconStore::Result r = m_store.writeOut(dir);
    if (r != LexiconStore::Result::Ok) return r;
    r = m_store.connect();
    if (r != LexiconStore::Result::Ok) return r;
    if (!m_model->open(m_store.database(), LexiconQuery::all()))
        return LexiconStore::Result::QueryFailed;
    return LexiconStore::Result::Ok;
}

void LexiconSession::search(const QString& text, SearchMode mode) {
    if (!m_model->open(m_store.database(), LexiconQuery::search(text, mode)))
        throw QuendraError(QStringLiteral("A keresés nem hajtható végre: ") + m_model->lastError());
}

void LexiconSession::reset() {
    if (!m_model->open(m_store.database(), LexiconQuery::all()))
        throw QuendraError(QStringLiteral("A lista nem tölthető be: ") + m_model->lastError());
}

void LexiconSession::shutdown() {
    release();
    m_store.removeFile();
}

std::optional<qint64> LexiconSession::forgivingCount(const QString& text) const {
    return LexiconQuery::count(m_store.database(),
                               LexiconQuery::search(text, SearchMode::Forgiving));
}

qint64 LexiconSession::count() const {
    return m_model->recordCount();
}

void LexiconSession::release() {
    m_model->close();
    m_store.disconnect();
}
