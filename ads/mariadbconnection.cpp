#include "mariadbconnection.h"

#include <errmsg.h>
#include <mysql.h>

#include <QSqlField>
#include <mutex>

#include "adserverlink.h"
#include "mariadbstatement.h"

namespace {
std::once_flag g_libraryReady;
}  // namespace

MariaDbConnection::~MariaDbConnection() {
    close();
}

void MariaDbConnection::close() {
    if (m_mysql) mysql_close(m_mysql);
    m_mysql = nullptr;
}

QByteArray MariaDbConnection::allowedAuthMethods(bool verifiedTls) {
    QByteArray methods("mysql_native_password,client_ed25519");
    if (verifiedTls) methods += ",mysql_clear_password,caching_sha2_password,sha256_password";
    return methods;
}

bool MariaDbConnection::open(const AdServerParams& p) {
    close();
    m_openError = 0;
    m_openErrorText.clear();
    // mysql_init() would set the library up on first use, which is not safe on two threads.
    std::call_once(g_libraryReady, [] { mysql_library_init(0, nullptr, nullptr); });
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        m_openError = CR_OUT_OF_MEMORY;
        m_openErrorText = QStringLiteral("out of memory");
        return false;
    }
    const unsigned connectTimeout = unsigned(p.connectTimeoutS);
    const unsigned readTimeout = unsigned(p.readTimeoutS);
    const unsigned writeTimeout = unsigned(p.writeTimeoutS);
    const unsigned noLocalFiles = 0;
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_optionsv(m, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A server whose global default is autocommit off would otherwise keep every read inside
    // one long transaction: an old snapshot of the schedule and locks held between rotations.
    mysql_optionsv(m, MYSQL_INIT_COMMAND, "SET autocommit = 1");
    const bool tls = p.tlsRequired;
    const QByteArray ca = p.tlsCa.toLocal8Bit(), cert = p.tlsCert.toLocal8Bit(),
                     key = p.tlsKey.toLocal8Bit();
    if (tls) {
        const my_bool on = 1;
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on);
        if (!ca.isEmpty()) {
            mysql_optionsv(m, MYSQL_OPT_SSL_CA, ca.constData());
            mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        }
        if (!cert.isEmpty()) mysql_optionsv(m, MYSQL_OPT_SSL_CERT, cert.constData());
        if (!key.isEmpty()) mysql_optionsv(m, MYSQL_OPT_SSL_KEY, key.constData());
    }
    const QByteArray methods = allowedAuthMethods(tls && !ca.isEmpty());
    mysql_optionsv(m, MARIADB_OPT_RESTRICTED_AUTH, methods.constData());

    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8(),
                     db = p.database.toUtf8();
    if (!mysql_real_connect(m, host.constData(), user.constData(), password.constData(),
                            db.constData(), unsigned(p.port), nullptr, CLIENT_MULTI_STATEMENTS)) {
        m_openError = mysql_errno(m);
        m_openErrorText = QString::fromUtf8(mysql_error(m));
        mysql_close(m);
        return false;
    }
    // Without a CA to verify against, the library goes on unencrypted when the server does not
    // offer TLS; only the challenge-response methods were allowed, so no password went out.
    if (tls && !mysql_get_ssl_cipher(m)) {
        m_openError = CR_SSL_CONNECTION_ERROR;
        m_openErrorText = QStringLiteral("the connection is not encrypted");
        mysql_close(m);
        return false;
    }
    m_mysql = m;
    return true;
}

bool MariaDbConnection::encrypted() const {
    return m_mysql && mysql_get_ssl_cipher(m_mysql);
}

unsigned MariaDbConnection::errorCode() const {
    return m_mysql ? mysql_errno(m_mysql) : m_openError;
}

QString MariaDbConnection::errorText() const {
    return m_mysql ? QString::fromUtf8(mysql_error(m_mysql)) : m_openErrorText;
}

bool MariaDbConnection::runBatch(const QByteArray& sql, BatchResult* result) {
    if (!m_mysql) return false;
    result->firstRows.clear();
    result->affected.clear();
    int status = mysql_real_query(m_mysql, sql.constData(), static_cast<unsigned long>(sql.size()));
    bool first = true;
    while (status == 0) {
        if (MYSQL_RES* res = mysql_store_result(m_mysql)) {
            const unsigned n = mysql_num_fields(res);
            const MYSQL_FIELD* fields = mysql_fetch_fields(res);
            const QSqlRecord columns = MariaDbStatement::columnsOf(fields, n);
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                if (!first) continue;
                const unsigned long* lengths = mysql_fetch_lengths(res);
                QSqlRecord r = columns;
                for (unsigned i = 0; i < n; ++i)
                    r.setValue(int(i), MariaDbStatement::value(int(fields[i].type), fields[i].flags,
                                                               fields[i].charsetnr, row[i],
                                                               lengths[i], row[i] == nullptr));
                result->firstRows.push_back(r);
            }
            mysql_free_result(res);
            result->affected.push_back(0);
        } else if (mysql_field_count(m_mysql) == 0) {
            result->affected.push_back(mysql_affected_rows(m_mysql));
        } else {
            return false;  // a result set that could not be read
        }
        first = false;
        status = mysql_next_result(m_mysql);
    }
    return status == -1;  // -1: no more results; > 0: the statement that failed
}

long long MariaDbConnection::bytesSent() const {
    size_t n = 0;
    // The library asks the transport, which a broken connection no longer has.
    if (m_mysql && m_mysql->net.pvio) mariadb_get_infov(m_mysql, MARIADB_CONNECTION_BYTES_SENT, &n);
    return static_cast<long long>(n);
}

long long MariaDbConnection::bytesReceived() const {
    size_t n = 0;
    if (m_mysql && m_mysql->net.pvio) mariadb_get_infov(m_mysql, MARIADB_CONNECTION_BYTES_READ, &n);
    return static_cast<long long>(n);
}
