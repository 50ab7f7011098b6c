#pragma once

struct sqlite3;
class QSqlDatabase;

// SQLite's own connection behind a Qt connection, for what Qt's driver does not offer (schema
// metadata, functions, tracing). Null when the connection is not an open QSQLITE one.
class SqliteHandle {
public:
    static sqlite3* of(const QSqlDatabase& db);
};
