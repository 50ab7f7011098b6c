#pragma once

// Private MariaDB servers for the advertisement tests, and rows for their tables.
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>

#include "adserverlink.h"
#include "loopback.h"

// A private MariaDB server (scripts/test-mariadb) with the advertisement tables and the
// program's restricted account, on 127.0.0.1 and a free port, for one test.
class TestMariaDb {
public:
    TestMariaDb();
    ~TestMariaDb();
    bool ok() const { return m_ok; }
    int port() const { return m_port; }
    QString database() const { return QStringLiteral("hirdetes"); }
    QString user() const { return QStringLiteral("quendra"); }
    QString password() const { return m_password; }

    // Statements as the server's root user; each ';'-separated statement in turn. False on error.
    bool exec(const QString& sql);
    // The first column of the first row of a query, as root.
    QVariant value(const QString& sql);

    void stop();    // orderly shutdown (refused afterwards)
    void kill();    // SIGKILL
    bool start();   // (re)start on the same port
    void pause();   // SIGSTOP: the port still accepts, nothing answers
    void resume();  // SIGCONT

private:
    QString script(const QStringList& args, bool* ok = nullptr) const;
    qint64 pid() const;
    QString m_dir;
    QString m_password;
    QString m_rootConnection;
    int m_port = 0;
    bool m_ok = false;
    std::unique_ptr<class QTemporaryDir> m_tmp;
};

// Inserts one schedule row and its content. Defaults: runs every day, all day, type 1, clicks
// left; each key in `overrides` replaces a column's SQL literal ("NULL", "'2017-11-04'", "0").
QString adRowSql(int azon, const QMap<QString, QString>& overrides = {});
QString adContentSql(int azon, const QString& title, const QMap<QString, QString>& overrides = {});

// The test server as the program's link sees it, with every time-out set to timeoutS.
AdServerParams adServerParams(const TestMariaDb& server, int timeoutS = 3);
// How many impressions the server has counted for advertisement azon.
int impressionsOf(TestMariaDb& server, int azon);

// A loopback host that answers the Internet probe.
struct LocalProbe {
    ProbeHost host;
    ProbeParams params() const { return {QStringLiteral("127.0.0.1"), host.port(), 2000}; }
};
