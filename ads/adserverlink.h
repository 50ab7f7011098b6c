#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "internetprobe.h"
#include "quendraerror.h"

// Settings of the advertisement server connection (MySQL / MariaDB).
struct AdServerParams {
    QString host;
    int port = 3306;
    QString database;
    QString user;
    QString password;
    int connectTimeoutS = 15;
    // A stalled server must not hold a rotation for good.
    int readTimeoutS = 10;
    int writeTimeoutS = 10;
};

class AdServerError : public QuendraError {
public:
    using QuendraError::QuendraError;
};

// The link to the advertisement server: the Internet probe, the connection, and the two
// tables "tbl_Hdetes_sum" (schedule and counters) and "tbl_Hdetes" (content). Every value sent
// to the server is a bound parameter. Used from one thread only.
class AdServerLink {
public:
    AdServerLink(AdServerParams server, ProbeParams probe);
    ~AdServerLink();
    AdServerLink(const AdServerLink&) = delete;
    AdServerLink& operator=(const AdServerLink&) = delete;

    bool checkInternet() { return m_probe.check(); }
    // Probes, (re)opens what is closed and returns whether the server is usable now.
    // Failures are swallowed: the parts stay closed and the next call tries again.
    bool checkAdServer();

    bool isConnected() const;
    bool scheduleOpen() const { return m_scheduleOpen; }
    bool contentOpen() const { return m_contentOpen; }

    // All schedule rows, ascending by AZON. A failure closes the table (and the connection when
    // the server is gone) and throws.
    std::vector<QSqlRecord> refreshSchedule();
    // The content row of one advertisement, if there is one.
    std::optional<QSqlRecord> content(const QVariant& azon);
    // Adds one to the advertisement's impression counter in a single statement, so that
    // copies of the program showing it at the same moment all count.
    void countImpression(const QVariant& azon);

    // Closes the content table, the schedule table, then the connection.
    void close();

    // Whether the last failed request failed because the connection broke (its effect on the
    // server is then unknown) rather than being refused by the server.
    bool lastFailureLostConnection() const { return m_lastLost; }

    int probesMade() const { return m_probe.probesMade(); }
    int connectsMade() const { return m_connects; }

private:
    bool connect();
    bool openSchedule();
    bool openContent();
    [[noreturn]] void fail(const QSqlQuery& query, const char* what);
    void dropIfGone(const QSqlError& error);

    AdServerParams m_params;
    InternetProbe m_probe;
    QString m_connection;
    bool m_scheduleOpen = false;
    bool m_contentOpen = false;
    bool m_gone = false;
    bool m_lastLost = false;
    int m_connects = 0;
    QVariant m_firstAzon;
};
