#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "lexiconstore.h"
#include "searchmode.h"

class LexiconModel;

// The lexicon's whole life in one place, in the order it must run: the image written out and
// locked, the connection opened, the grid's rows listed; searches and resets on that
// connection; at the end the rows closed before the connection, and the connection before the
// file is removed. Needs no window: the grid only shows model().
class LexiconSession {
public:
    explicit LexiconSession(QString image = LexiconStore::defaultImage());
    // A session torn down without shutdown() (a failed start-up, a test) still releases the
    // rows and the connection in order; the file itself stays, as after a crash.
    ~LexiconSession();
    LexiconSession(const LexiconSession&) = delete;
    LexiconSession& operator=(const LexiconSession&) = delete;

    // Writes the lexicon out into dir, connects and lists every entry. Ok, or the step that
    // failed (QueryFailed when the rows cannot be listed).
    LexiconStore::Result start(const QString& dir);
    // Lists the entries whose term or meaning contains text, compared as mode says. Throws
    // QuendraError on failure.
    void search(const QString& text, SearchMode mode = SearchMode::Written);
    // How many entries the forgiving search for text would list, without listing them; nothing
    // when it cannot be counted (the offer is then left out).
    std::optional<qint64> forgivingCount(const QString& text) const;
    // Lists every entry again. Throws QuendraError on failure.
    void reset();
    // Closes the rows and the connection and removes the file. Safe to call more than once.
    void shutdown();

    LexiconModel* model() const { return m_model.get(); }
    const LexiconStore& store() const { return m_store; }
    qint64 count() const;

private:
    void release();

    LexiconStore m_store;
    std::unique_ptr<LexiconModel> m_model;
};
