#include "adserverlink.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

QAtomicInt g_serial;

// Client-side errors of the MariaDB library (2000-2999: lost, gone away, cannot connect …)
// mean the connection is dead even though the driver still reports it open.
bool connectionLost(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok && code >= 2000 && code < 3000;
}

}  // namespace

AdServerLink::AdServerLink(AdServerParams server, ProbeParams probe)
    : m_params(std::move(server)),
      m_probe(std::move(probe)),
      m_connection(QStringLiteral("quendra-ads-%1").arg(g_serial.fetchAndAddRelaxed(1))) {}

AdServerLink::~AdServerLink() {
    close();
    if (QSqlDatabase::contains(m_connection)) QSqlDatabase::removeDatabase(m_connection);
}

bool AdServerLink::isConnected() const {
    return !m_gone && QSqlDatabase::contains(m_connection) &&
           QSqlDatabase::database(m_connection, false).isOpen();
}

bool AdServerLink::checkAdServer() {
    bool ready = checkInternet() && isConnected() && m_scheduleOpen && m_contentOpen;
    if (!ready && checkInternet()) {
        if (isConnected() || connect()) {
            if (m_scheduleOpen || openSchedule()) {
                if (!m_contentOpen) openContent();
            }
        }
    }
    return checkInternet() && isConnected() && m_scheduleOpen && m_contentOpen;
}

bool AdServerLink::connect() {
    close();
    ++m_connects;
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connection);
    db.setHostName(m_params.host);
    db.setPort(m_params.port);
    db.setDatabaseName(m_params.database);
    db.setUserName(m_params.user);
    db.setPassword(m_params.password);
    db.setConnectOptions(
        QStringLiteral(
            "MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%3")
            .arg(m_params.connectTimeoutS)
            .arg(m_params.readTimeoutS)
            .arg(m_params.writeTimeoutS));
    m_gone = false;
    if (db.open()) return true;
    db.close();
    return false;
}

void AdServerLink::dropIfGone(const QSqlError& error) {
    m_lastLost = connectionLost(error);
    if (!m_lastLost) return;
    m_gone = true;
    m_scheduleOpen = false;
    m_contentOpen = false;
}

void AdServerLink::fail(const QSqlQuery& query, const char* what) {
    const QSqlError e = query.lastError();
    dropIfGone(e);
    throw AdServerError(QStringLiteral("%1: %2").arg(QLatin1String(what), e.text()));
}

bool AdServerLink::openSchedule() {
    try {
        const std::vector<QSqlRecord> rows = refreshSchedule();
        m_firstAzon = rows.empty() ? QVariant() : rows.front().value(QStringLiteral("AZON"));
        m_scheduleOpen = true;
    } catch (const AdServerError&) {
        m_scheduleOpen = false;
    }
    return m_scheduleOpen;
}

bool AdServerLink::openContent() {
    try {
        content(m_firstAzon);
        m_contentOpen = true;
    } catch (const AdServerError&) {
        m_contentOpen = false;
    }
    return m_contentOpen;
}

std::vector<QSqlRecord> AdServerLink::refreshSchedule() {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM tbl_Hdetes_sum"))) {
        m_scheduleOpen = false;
        fail(q, "tbl_Hdetes_sum");
    }
    std::vector<QSqlRecord> rows;
    while (q.next()) rows.push_back(q.record());
    if (q.lastError().isValid()) {
        m_scheduleOpen = false;
        fail(q, "tbl_Hdetes_sum");
    }
    if (!rows.empty() && rows.front().indexOf(QStringLiteral("AZON")) < 0) {
        m_scheduleOpen = false;
        throw AdServerError(QStringLiteral("tbl_Hdetes_sum: no AZON column"));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const QSqlRecord& a, const QSqlRecord& b) {
        return a.value(QStringLiteral("AZON")).toLongLong() <
               b.value(QStringLiteral("AZON")).toLongLong();
    });
    return rows;
}

std::optional<QSqlRecord> AdServerLink::content(const QVariant& azon) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM tbl_Hdetes WHERE AZON = ?"))) {
        m_contentOpen = false;
        fail(q, "tbl_Hdetes");
    }
    q.addBindValue(azon);
    if (!q.exec()) {
        m_contentOpen = false;
        fail(q, "tbl_Hdetes");
    }
    if (q.next()) return q.record();
    return std::nullopt;
}

void AdServerLink::countImpression(const QVariant& azon) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(QStringLiteral("UPDATE tbl_Hdetes_sum SET MEGJELENITVE = COALESCE(MEGJELENITVE, "
                                  "0) + 1 WHERE AZON = ?")))
        fail(q, "MEGJELENITVE");
    q.addBindValue(azon);
    if (!q.exec()) fail(q, "MEGJELENITVE");
}

void AdServerLink::close() {
    m_contentOpen = false;
    m_scheduleOpen = false;
    if (QSqlDatabase::contains(m_connection)) QSqlDatabase::database(m_connection, false).close();
    m_gone = false;
}
