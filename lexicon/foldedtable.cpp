#include "foldedtable.h"

#include <sqlite3.h>

#include <memory>

#include "textfold.h"

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return Statement(st, sqlite3_finalize);
}

void bindFolded(sqlite3_stmt* ins, int index, sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL) {
        sqlite3_bind_null(ins, index);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const QByteArray folded =
        TextFold::fold(QString::fromUtf8(text, sqlite3_column_bytes(row, column))).toUtf8();
    sqlite3_bind_text(ins, index, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool FoldedTable::build(sqlite3* db, QString* error) {
    auto fail = [&] {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "CREATE TABLE Folded (id INTEGER PRIMARY KEY, A TEXT, B TEXT)", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return fail();
    const Statement read = prepare(db, "SELECT rowid, A, B FROM Data ORDER BY rowid");
    const Statement ins = prepare(db, "INSERT INTO Folded (id, A, B) VALUES (?, ?, ?)");
    if (!read || !ins) return fail();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        sqlite3_bind_int64(ins.get(), 1, sqlite3_column_int64(read.get(), 0));
        bindFolded(ins.get(), 2, read.get(), 1);
        bindFolded(ins.get(), 3, read.get(), 2);
        if (sqlite3_step(ins.get()) != SQLITE_DONE) return fail();
        sqlite3_reset(ins.get());
    }
    if (rc != SQLITE_DONE) return fail();
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}
