#include "mariadbstatement.h"

#include <mysql.h>

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QTime>
#include <cstring>

namespace {

// The binary character set: such columns hold bytes, not text.
constexpr unsigned kBinaryCharset = 63;

QMetaType typeOf(int type, unsigned flags, unsigned charset) {
    switch (type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
        case MYSQL_TYPE_BIT:
            return QMetaType((flags & UNSIGNED_FLAG) ? QMetaType::ULongLong : QMetaType::LongLong);
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            return QMetaType(QMetaType::Double);
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return QMetaType(QMetaType::QDate);
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return QMetaType(QMetaType::QDateTime);
        case MYSQL_TYPE_TIME:  // may exceed a day or be negative: kept as text
            return QMetaType(QMetaType::QString);
        default:
            return QMetaType(charset == kBinaryCharset ? QMetaType::QByteArray
                                                       : QMetaType::QString);
    }
}

MYSQL_TIME toMysqlTime(const QVariant& v) {
    MYSQL_TIME t;
    std::memset(&t, 0, sizeof t);
    if (v.metaType().id() == QMetaType::QDate) {
        const QDate d = v.toDate();
        t.year = unsigned(d.year());
        t.month = unsigned(d.month());
        t.day = unsigned(d.day());
        t.time_type = MYSQL_TIMESTAMP_DATE;
    } else {
        const QTime d = v.toTime();
        t.hour = unsigned(d.hour());
        t.minute = unsigned(d.minute());
        t.second = unsigned(d.second());
        t.time_type = MYSQL_TIMESTAMP_TIME;
    }
    return t;
}

}  // namespace

MariaDbStatement::MariaDbStatement(st_mysql* connection) : m_connection(connection) {}

MariaDbStatement::~MariaDbStatement() {
    if (m_stmt) mysql_stmt_close(m_stmt);
}

unsigned MariaDbStatement::errorCode() const {
    return m_stmt ? mysql_stmt_errno(m_stmt) : mysql_errno(m_connection);
}

QString MariaDbStatement::errorText() const {
    return QString::fromUtf8(m_stmt ? mysql_stmt_error(m_stmt) : mysql_error(m_connection));
}

bool MariaDbStatement::prepare(const QByteArray& sql) {
    m_failed = true;
    m_stmt = mysql_stmt_init(m_connection);
    if (!m_stmt || mysql_stmt_prepare(m_stmt, sql.constData(), sql.size()) != 0) return false;
    m_columns = QSqlRecord();
    m_columnsMeta.clear();
    if (MYSQL_RES* meta = mysql_stmt_result_metadata(m_stmt)) {
        const unsigned n = mysql_num_fields(meta);
        const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
        for (unsigned i = 0; i < n; ++i)
            m_columnsMeta.push_back({int(fields[i].type), fields[i].flags, fields[i].charsetnr});
        m_columns = columnsOf(fields, n);
        mysql_free_result(meta);
    }
    m_buffers.assign(m_columnsMeta.size(), Buffer());
    for (Buffer& b : m_buffers) b.data.resize(64);
    m_failed = false;
    return true;
}

bool MariaDbStatement::bindResults() {
    std::vector<MYSQL_BIND> binds(m_buffers.size());
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        MYSQL_BIND& b = binds[i];
        std::memset(&b, 0, sizeof b);
        b.buffer_type = MYSQL_TYPE_STRING;  // the library converts every type to its text
        b.buffer = m_buffers[i].data.data();
        b.buffer_length = m_buffers[i].data.size();
        b.length = &m_buffers[i].length;
        b.is_null = reinterpret_cast<my_bool*>(&m_buffers[i].isNull);
        b.error = reinterpret_cast<my_bool*>(&m_buffers[i].error);
    }
    return binds.empty() || mysql_stmt_bind_result(m_stmt, binds.data()) == 0;
}

bool MariaDbStatement::execute(const QVariantList& params) {
    m_failed = true;
    if (!m_stmt) return false;
    finish();
    std::vector<MYSQL_BIND> binds(size_t(params.size()));
    std::vector<long long> ints(binds.size());
    std::vector<MYSQL_TIME> times(binds.size());
    std::vector<QByteArray> texts(binds.size());
    for (size_t i = 0; i < binds.size(); ++i) {
        const QVariant& v = params[qsizetype(i)];
        MYSQL_BIND& b = binds[i];
        std::memset(&b, 0, sizeof b);
        switch (v.metaType().id()) {
            case QMetaType::QDate:
            case QMetaType::QTime:
                times[i] = toMysqlTime(v);
                b.buffer_type =
                    v.metaType().id() == QMetaType::QDate ? MYSQL_TYPE_DATE : MYSQL_TYPE_TIME;
                b.buffer = &times[i];
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
                ints[i] = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                break;
            default:
                texts[i] = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = texts[i].data();
                b.buffer_length = unsigned(texts[i].size());
                break;
        }
    }
    if (!binds.empty() && mysql_stmt_bind_param(m_stmt, binds.data()) != 0) return false;
    if (mysql_stmt_execute(m_stmt) != 0) return false;
    if (!bindResults()) return false;
    m_pending = !m_buffers.empty();
    m_failed = false;
    return true;
}

bool MariaDbStatement::fetch(QSqlRecord& row) {
    if (!m_pending) return false;
    int rc = mysql_stmt_fetch(m_stmt);
    if (rc == MYSQL_NO_DATA) {
        m_pending = false;
        return false;
    }
    if (rc == 1) {
        m_pending = false;
        m_failed = true;
        return false;
    }
    row = m_columns;
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        Buffer& b = m_buffers[i];
        if (rc == MYSQL_DATA_TRUNCATED && b.error && !b.isNull) {
            // A longer value than the buffer: read it again into one of its size.
            b.data.resize(b.length + 1);
            MYSQL_BIND one;
            std::memset(&one, 0, sizeof one);
            one.buffer_type = MYSQL_TYPE_STRING;
            one.buffer = b.data.data();
            one.buffer_length = b.data.size();
            one.length = &b.length;
            one.is_null = reinterpret_cast<my_bool*>(&b.isNull);
            if (mysql_stmt_fetch_column(m_stmt, &one, unsigned(i), 0) != 0) {
                m_failed = true;
                finish();
                return false;
            }
        }
        const Meta& m = m_columnsMeta[i];
        row.setValue(int(i), value(m.type, m.flags, m.charset, b.data.data(),
                                   std::min<unsigned long>(b.length, b.data.size()), b.isNull));
    }
    if (rc == MYSQL_DATA_TRUNCATED && !bindResults()) {  // the buffers may have moved
        m_failed = true;
        finish();
        return false;
    }
    return true;
}

void MariaDbStatement::finish() {
    if (!m_stmt) return;
    if (m_pending) {
        while (true) {
            const int rc = mysql_stmt_fetch(m_stmt);
            if (rc == MYSQL_NO_DATA || rc == 1) break;
        }
        m_pending = false;
    }
    mysql_stmt_free_result(m_stmt);
}

QSqlRecord MariaDbStatement::columnsOf(const st_mysql_field* fields, unsigned count) {
    QSqlRecord columns;
    for (unsigned i = 0; i < count; ++i)
        columns.append(
            QSqlField(QString::fromUtf8(fields[i].name, int(fields[i].name_length)),
                      typeOf(int(fields[i].type), fields[i].flags, fields[i].charsetnr)));
    return columns;
}

QVariant MariaDbStatement::value(int type, unsigned flags, unsigned charset, const char* data,
                                 unsigned long length, bool isNull) {
    const QMetaType meta = typeOf(type, flags, charset);
    if (isNull || !data) return QVariant(meta);
    const QByteArray bytes(data, qsizetype(length));
    if (type == MYSQL_TYPE_BIT) {
        // The bits as bytes, most significant first (BIT(1), a flag, is one byte).
        qulonglong bits = 0;
        for (const char byte : bytes.right(8)) bits = (bits << 8) | quint8(byte);
        return bits;
    }
    switch (meta.id()) {
        case QMetaType::LongLong:
            return bytes.toLongLong();
        case QMetaType::ULongLong:
            return bytes.toULongLong();
        case QMetaType::Double:
            return bytes.toDouble();
        case QMetaType::QDate:
            return QDate::fromString(QString::fromLatin1(bytes), QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            // Read as written, in no time zone: a local time in a daylight-saving gap would
            // otherwise not exist.
            return QDateTime(QDate::fromString(QString::fromLatin1(bytes.left(10)),
                                               QStringLiteral("yyyy-MM-dd")),
                             QTime::fromString(QString::fromLatin1(bytes.mid(11, 8)),
                                               QStringLiteral("hh:mm:ss")),
                             Qt::UTC);
        case QMetaType::QByteArray:
            return bytes;
        default:
            return QString::fromUtf8(bytes);
    }
}
