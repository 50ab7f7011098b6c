#pragma once

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "adlinkmeter.h"
#include "internetprobe.h"
#include "quendraerror.h"

class MariaDbConnection;
class MariaDbStatement;
class ScheduleRule;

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
    // TLS: with tlsRequired the connection is encrypted or not made; with a CA file the
    // server's certificate (and its name) is verified against it. Client certificate optional.
    bool tlsRequired = false;
    QString tlsCa = {};
    QString tlsCert = {};
    QString tlsKey = {};
};

class AdServerError : public QuendraError {
public:
    using QuendraError::QuendraError;
};

// The link to the advertisement server: the Internet probe, the connection, and the two
// tables "tbl_Hdetes_sum" (schedule and counters) and "tbl_Hdetes" (content). Only the columns
// the program uses are read, by name; the schedule's values are bound, the advertisement's id
// is the server's own integer. The schedule statement is prepared once per connection. Used from
// one thread only.
class AdServerLink {
public:
    AdServerLink(AdServerParams server, ProbeParams probe);
    ~AdServerLink();
    AdServerLink(const AdServerLink&) = delete;
    AdServerLink& operator=(const AdServerLink&) = delete;

    bool checkInternet() {
        m_meter->probeMade();
        return m_probe.check();
    }
    // Probes, (re)opens what is closed and returns whether the server is usable now.
    // Failures are swallowed: the parts stay closed and the next call tries again.
    bool checkAdServer();

    bool isConnected() const;
    bool scheduleOpen() const { return m_schedule != nullptr; }
    bool contentOpen() const { return m_contentOpen; }

    // Hands each schedule row that passes `rule` to `passing`, ascending by AZON, as the rows
    // arrive: nothing is kept, so memory stays the same whatever the number of rows. The server
    // orders the rows and is first asked to leave out rows that cannot pass (the rule's server
    // part, unless the meter asks for the whole schedule); `rule.passes()` decides. A failure
    // closes the table (and the connection when the server is gone) and throws with the
    // server's reason.
    void readSchedule(const ScheduleRule& rule,
                      const std::function<void(const QSqlRecord&)>& passing);

    // The longest content texts read, in characters: the strip shows at most kTextLimit of a
    // text (kLinkLimit of a link), and one character more tells that a text was longer.
    static constexpr int kTextLimit = 300;
    static constexpr int kLinkLimit = 2000;

    // Reads the first content row of one advertisement (each text column at most one
    // character past its limit) and counts one impression of it in its own
    // transaction (start, update, commit, each result checked) in two round trips: the content
    // read with the start and the update, then the commit. Returns the content (none when the
    // row is missing) only after the commit succeeded; throws otherwise. countUncertain() then
    // tells whether the count may have been made all the same: only when the connection broke
    // after the COMMIT was sent and before its answer came back. The server may have committed
    // (only the answer was lost) or not (it rolls back when it notices the broken connection).
    // No later question can tell the two apart: the counter is a shared sum that other copies
    // move all the time, and the schema keeps no record of single impressions that a retry
    // could be checked against.
    // A transaction the server rolled back with 1213 (see countOnce) is run again, at most
    // five times in all.
    std::optional<QSqlRecord> showAndCount(const QVariant& azon);

    // Closes the statements, then the connection.
    void close();

    // Whether the last showAndCount() failed with its count in doubt (see there).
    bool countUncertain() const { return m_countUncertain; }
    // Why the last connection attempt failed (never holds the password).
    QString lastConnectError() const { return m_connectError; }

    // Whether the open connection is encrypted.
    bool encrypted() const;

    // Reports to `meter` from now on; null: nobody listens (the program's case). The link's
    // destructor reports nothing, so a meter may go first once the link is no longer used.
    // The meter's wholeSchedule() is asked with the next connection.
    void setMeter(AdLinkMeter* meter) { m_meter = meter ? meter : &m_nobody; }

private:
    bool connect();
    bool reopen();
    bool openSchedule();
    bool openContent();
    void closeSchedule();
    // Hands the bytes the connection moved since the last report to the meter.
    void reportTraffic();
    [[noreturn]] void fail(unsigned code, const QString& text, const char* what);
    void dropIfGone(unsigned code);
    void rollback();
    // One run of the count transaction. Empty when the server rolled it back with 1213 and
    // `mayRetry`; otherwise the content (none when the row is missing), or it throws.
    std::optional<std::optional<QSqlRecord>> countOnce(qlonglong id, bool mayRetry);

    AdServerParams m_params;
    InternetProbe m_probe;
    std::unique_ptr<MariaDbConnection> m_connection;
    std::unique_ptr<MariaDbStatement> m_schedule;
    std::function<int(const QString&)> m_columnType;  // of the open schedule statement
    bool m_contentOpen = false;
    bool m_gone = false;
    bool m_countUncertain = false;
    AdLinkMeter m_nobody;
    AdLinkMeter* m_meter = &m_nobody;
    // The open connection's byte figures as last reported.
    long long m_sentReported = 0;
    long long m_receivedReported = 0;
    QString m_connectError;
};
