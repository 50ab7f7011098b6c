#pragma once

#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <optional>
#include <vector>

struct st_mysql;
struct AdServerParams;

// One connection to a MariaDB / MySQL server made through the client library itself, so that
// the options the Qt driver cannot pass before connecting (a verified server certificate, the
// list of allowed authentication methods) are in force from the first packet. Used from one
// thread only.
class MariaDbConnection {
public:
    MariaDbConnection() = default;
    ~MariaDbConnection();
    MariaDbConnection(const MariaDbConnection&) = delete;
    MariaDbConnection& operator=(const MariaDbConnection&) = delete;

    // Connects with the parameters' time-outs and TLS settings; the session runs with
    // autocommit on whatever the server's default. False on any failure (see errorText()).
    bool open(const AdServerParams& params);
    void close();
    bool isOpen() const { return m_mysql != nullptr; }
    st_mysql* handle() const { return m_mysql; }
    bool encrypted() const;

    // The authentication methods a connection may use. The clear-text method sends the password
    // as it is, and the RSA-based ones take the key to encrypt it with from the server itself:
    // either gives the password to whoever answers. They are allowed only when the server's
    // certificate is verified: the client library then refuses a server that does not take up
    // TLS before anything is sent, while with unverified TLS it silently goes on unencrypted
    // (measured with libmariadb 3.3), and a man in the middle could present its own certificate.
    static QByteArray allowedAuthMethods(bool verifiedTls);

    // Runs the ';'-separated statements in one round trip and checks each result in turn; stops
    // at the first failure. `firstRows` receives the rows of the first result set, `affected`
    // the affected-row count of each statement that ran.
    struct BatchResult {
        std::vector<QSqlRecord> firstRows;
        std::vector<unsigned long long> affected;
    };
    bool runBatch(const QByteArray& sql, BatchResult* result);

    unsigned errorCode() const;
    QString errorText() const;

    // Bytes on the wire since the connection was made (TLS records included).
    long long bytesSent() const;
    long long bytesReceived() const;

private:
    st_mysql* m_mysql = nullptr;
    unsigned m_openError = 0;
    QString m_openErrorText;
};
