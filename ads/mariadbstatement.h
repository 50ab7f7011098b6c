#pragma once

#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;
struct st_mysql_field;

// One prepared statement on a MariaDB connection, kept for the life of that connection so that
// each use is a single round trip. Parameters are bound by type (qlonglong, QDate, QTime,
// QString); result rows arrive one at a time (nothing is buffered beyond the row in hand) and
// carry the values the Qt MariaDB driver would give: integers, doubles, QDate, QDateTime, TIME
// as text, QString or QByteArray. Used from one thread only.
class MariaDbStatement {
public:
    explicit MariaDbStatement(st_mysql* connection);
    ~MariaDbStatement();
    MariaDbStatement(const MariaDbStatement&) = delete;
    MariaDbStatement& operator=(const MariaDbStatement&) = delete;

    bool prepare(const QByteArray& sql);
    // The result columns: names and (null) values of their types.
    const QSqlRecord& columns() const { return m_columns; }
    // The server's type of a result column (enum_field_types).
    int columnType(int index) const { return m_columnsMeta[size_t(index)].type; }

    bool execute(const QVariantList& params = {});
    // The next row into `row`; false at the end or on an error (`failed()` tells which).
    bool fetch(QSqlRecord& row);
    // Reads away whatever rows are left, so the connection can take the next command.
    void finish();

    bool failed() const { return m_failed; }
    unsigned errorCode() const;
    QString errorText() const;

    // The columns of a result as a record: their names, and (null) values of their types.
    static QSqlRecord columnsOf(const st_mysql_field* fields, unsigned count);
    // The value of one column as text data from the server, typed like the Qt driver does.
    static QVariant value(int type, unsigned flags, unsigned charset, const char* data,
                          unsigned long length, bool isNull);

private:
    struct Meta {
        int type = 0;
        unsigned flags = 0;
        unsigned charset = 0;
    };
    struct Buffer {
        std::vector<char> data;
        unsigned long length = 0;
        char isNull = 0;
        char error = 0;
    };
    bool bindResults();

    st_mysql* m_connection;
    st_mysql_stmt* m_stmt = nullptr;
    QSqlRecord m_columns;
    std::vector<Meta> m_columnsMeta;
    std::vector<Buffer> m_buffers;
    bool m_pending = false;  // rows of the last execution not yet read
    bool m_failed = false;
};
