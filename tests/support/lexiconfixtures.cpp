#include "lexiconfixtures.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foldedtable.h"
#include "lexiconschema.h"
#include "lexiconstore.h"

namespace {

// A fixture that silently failed to build its file would let a test pass or fail for the wrong
// reason: every SQLite call is checked, and a failure ends the test run with SQLite's message.
void sqliteCheck(int rc, sqlite3* db, const char* what, int expected = SQLITE_OK) {
    if (rc != expected)
        qFatal("test fixture: %s failed: %s", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

sqlite3* createDatabase(const QString& path) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (!db) qFatal("test fixture: cannot create %s", qPrintable(path));
    return db;
}

void execAll(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
        qFatal("test fixture: %s failed: %s", sql, err ? err : "?");
}

void bindText(sqlite3* db, sqlite3_stmt* st, int column, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    sqliteCheck(value.isNull() ? sqlite3_bind_null(st, column)
                               : sqlite3_bind_text(st, column, bytes.constData(), int(bytes.size()),
                                                   SQLITE_TRANSIENT),
                db, "bind");
}

}  // namespace

void makeLexicon(const QString& path, const QList<QPair<QString, QString>>& rows, bool foldedCopy) {
    sqlite3* db = createDatabase(path);
    execAll(db, ("PRAGMA page_size=" + QByteArray::number(LexiconSchema::kPageSize)).constData());
    execAll(db, LexiconSchema::kCreateTable);
    for (const char* index : LexiconSchema::kCreateIndexes) execAll(db, index);
    execAll(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqliteCheck(sqlite3_prepare_v2(db, LexiconSchema::kInsert, -1, &st, nullptr), db, "prepare");
    for (const auto& r : rows) {
        bindText(db, st, 1, r.first);
        bindText(db, st, 2, r.second);
        sqliteCheck(sqlite3_step(st), db, "insert", SQLITE_DONE);
        sqliteCheck(sqlite3_reset(st), db, "reset");
    }
    sqliteCheck(sqlite3_finalize(st), db, "finalize");
    execAll(db, "COMMIT");
    if (foldedCopy) {
        QString error;
        if (!FoldedTable::build(db, &error))
            qFatal("test fixture: folded copy: %s", qPrintable(error));
    }
    sqliteCheck(sqlite3_close(db), nullptr, "close");
}

OpenedLexicon::OpenedLexicon(const QList<QPair<QString, QString>>& rows, bool foldedCopy)
    : m_dir(std::make_unique<QTemporaryDir>()) {
    const QString image = m_dir->filePath(QStringLiteral("image.db"));
    makeLexicon(image, rows, foldedCopy);
    m_store = std::make_unique<LexiconStore>(image);
    QDir(m_dir->path()).mkdir(QStringLiteral("run"));
    ok = m_store->writeOut(m_dir->filePath(QStringLiteral("run"))) == LexiconStore::Result::Ok &&
         m_store->connect() == LexiconStore::Result::Ok;
}

OpenedLexicon::~OpenedLexicon() = default;

QSqlDatabase OpenedLexicon::db() const {
    return m_store->database();
}

void makeDatabase(const QString& path, const char* sql) {
    sqlite3* db = createDatabase(path);
    execAll(db, sql);
    sqliteCheck(sqlite3_close(db), nullptr, "close");
}
