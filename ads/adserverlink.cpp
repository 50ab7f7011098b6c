#include "adserverlink.h"

#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <thread>

#include "mariadbconnection.h"
#include "mariadbstatement.h"
#include "schedulerule.h"

namespace {

// Client-side errors of the MariaDB library (2000-2999: lost, gone away, cannot connect …)
// mean the connection is dead.
bool connectionLost(unsigned code) {
    return code >= 2000 && code < 3000;
}

// ER_LOCK_DEADLOCK: the transaction was rolled back.
constexpr unsigned kRolledBack = 1213;
// The count transaction is run at most this many times in one rotation.
constexpr int kCountAttempts = 5;

const char kScheduleColumns[] =
    "SELECT AZON, DATKEZD, DATVEG, NAPIMEGJKEZDTIME, NAPIMEGJVEGETIME, TIP, VASARNAP, HETFO, KEDD, "
    "SZERDA, CSUTORTOK, PENTEK, SZOMBAT, HATRALEVOKLIKK FROM tbl_Hdetes_sum";
// The server orders by the key, so the rows can be drawn from as they stream.
const char kScheduleOrder[] = " ORDER BY AZON";

// Each text at most one character past what the strip shows: a 100 MB title costs nothing.
QByteArray contentColumns() {
    const QByteArray text = QByteArray::number(AdServerLink::kTextLimit + 1);
    const QByteArray link = QByteArray::number(AdServerLink::kLinkLimit + 1);
    return "SELECT LEFT(CIM, " + text + ") AS CIM, LEFT(SORA, " + text + ") AS SORA, LEFT(SORB, " +
           text + ") AS SORB, LEFT(SORC, " + text + ") AS SORC, LEFT(LINK, " + link +
           ") AS LINK, AMEGJELEN, BMEGJELEN, CMEGJELEN FROM tbl_Hdetes";
}

}  // namespace

AdServerLink::AdServerLink(AdServerParams server, ProbeParams probe)
    : m_params(std::move(server)),
      m_probe(std::move(probe)),
      m_connection(std::make_unique<MariaDbConnection>()) {}

AdServerLink::~AdServerLink() {
    // Everything the connection moved was reported when the last call ended; the meter may
    // already be gone.
    m_meter = &m_nobody;
    close();
}

bool AdServerLink::isConnected() const {
    return !m_gone && m_connection->isOpen();
}

bool AdServerLink::encrypted() const {
    return isConnected() && m_connection->encrypted();
}

bool AdServerLink::checkAdServer() {
    const auto settle = qScopeGuard([this] { reportTraffic(); });
    bool ready = checkInternet() && isConnected() && scheduleOpen() && m_contentOpen;
    if (!ready && checkInternet()) {
        if (isConnected() || connect()) {
            if (scheduleOpen() || openSchedule()) {
                if (!m_contentOpen) openContent();
            }
        }
    }
    return checkInternet() && isConnected() && scheduleOpen() && m_contentOpen;
}

bool AdServerLink::connect() {
    close();
    m_meter->connectMade();
    m_gone = false;
    if (m_connection->open(m_params)) {
        m_connectError.clear();
        return true;
    }
    m_connectError = m_connection->errorText();
    return false;
}

bool AdServerLink::reopen() {
    return connect() && openSchedule() && openContent();
}

void AdServerLink::dropIfGone(unsigned code) {
    if (!connectionLost(code)) return;
    m_gone = true;
    closeSchedule();
    m_contentOpen = false;
}

void AdServerLink::fail(unsigned code, const QString& text, const char* what) {
    dropIfGone(code);
    throw AdServerError(QStringLiteral("%1: %2").arg(QLatin1String(what), text));
}

void AdServerLink::closeSchedule() {
    m_schedule.reset();
    m_columnType = nullptr;
}

bool AdServerLink::openSchedule() {
    // The first statement tells the columns' server types, which decide the server part of the
    // rule; its clause depends on nothing else, so the statement serves every later moment.
    auto plain = std::make_unique<MariaDbStatement>(m_connection->handle());
    m_meter->roundTrip();
    if (!plain->prepare(QByteArray(kScheduleColumns) + kScheduleOrder)) {
        dropIfGone(plain->errorCode());
        return false;
    }
    QHash<QString, int> types;
    const QSqlRecord& columns = plain->columns();
    for (int i = 0; i < columns.count(); ++i)
        types.insert(columns.fieldName(i).toUpper(), plain->columnType(i));
    // Types all unknown leave the rule no clause: every row comes, and the client judges.
    const bool narrowing = !m_meter->wholeSchedule();
    auto columnType = [types, narrowing](const QString& name) {
        return narrowing ? types.value(name.toUpper(), -1) : -1;
    };
    const QByteArray clause = ScheduleRule(QDateTime()).serverPart(columnType).clause;
    if (clause.isEmpty()) {
        m_schedule = std::move(plain);
    } else {
        plain.reset();
        auto narrowed = std::make_unique<MariaDbStatement>(m_connection->handle());
        m_meter->roundTrip();
        if (!narrowed->prepare(QByteArray(kScheduleColumns) + clause + kScheduleOrder)) {
            dropIfGone(narrowed->errorCode());
            return false;
        }
        m_schedule = std::move(narrowed);
    }
    m_columnType = columnType;
    return true;
}

bool AdServerLink::openContent() {
    // Checks that the table and its columns are there; the reads themselves go with the count.
    MariaDbStatement probe(m_connection->handle());
    m_meter->roundTrip();
    m_contentOpen = probe.prepare(contentColumns() + " WHERE AZON = ? LIMIT 1");
    if (!m_contentOpen) dropIfGone(probe.errorCode());
    return m_contentOpen;
}

void AdServerLink::readSchedule(const ScheduleRule& rule,
                                const std::function<void(const QSqlRecord&)>& passing) {
    if (!m_schedule || !isConnected())
        throw AdServerError(QStringLiteral("tbl_Hdetes_sum: not open"));
    long long rowsRead = 0;
    const auto settle = qScopeGuard([&] {
        m_meter->scheduleRowsRead(rowsRead);
        reportTraffic();
    });
    m_meter->roundTrip();
    if (!m_schedule->execute(rule.serverPart(m_columnType).values)) {
        unsigned code = m_schedule->errorCode();
        QString text = m_schedule->errorText();
        closeSchedule();
        // A connection that died while it stood idle between rotations (the server restarted,
        // an idle time-out) is made again once, quietly: this is the rotation's first request,
        // so nothing has been read or counted that a second try could count twice. Only a
        // server that cannot be reached again, or answers with an error, ends the rotation.
        if (!connectionLost(code)) fail(code, text, "tbl_Hdetes_sum");
        if (!reopen())
            fail(code, m_connectError.isEmpty() ? text : m_connectError, "tbl_Hdetes_sum");
        m_meter->quietReconnect();
        m_meter->roundTrip();
        if (!m_schedule->execute(rule.serverPart(m_columnType).values)) {
            code = m_schedule->errorCode();
            text = m_schedule->errorText();
            closeSchedule();
            fail(code, text, "tbl_Hdetes_sum");
        }
    }
    QSqlRecord row;
    try {
        while (m_schedule->fetch(row)) {
            ++rowsRead;
            if (rule.passes(row)) passing(row);
        }
    } catch (...) {
        m_schedule->finish();  // the connection must be ready for the next command
        throw;
    }
    if (m_schedule->failed()) {
        unsigned code = m_schedule->errorCode();
        QString text = m_schedule->errorText();
        if (code == 0) {  // the library may leave the reason on the connection
            code = m_connection->errorCode();
            text = m_connection->errorText();
        }
        // A result that breaks off without a reason broke with the connection: say so, and let
        // the next rotation connect again at once instead of finding a dead connection.
        if (code == 0 || text.isEmpty()) {
            code = 2013;  // CR_SERVER_LOST
            text = QStringLiteral("a kapcsolat megszakadt az ütemezés olvasása közben");
        }
        closeSchedule();
        fail(code, text, "tbl_Hdetes_sum");
    }
}

std::optional<QSqlRecord> AdServerLink::showAndCount(const QVariant& azon) {
    const auto settle = qScopeGuard([this] { reportTraffic(); });
    m_countUncertain = false;
    bool ok = false;
    const qlonglong id = azon.toLongLong(&ok);
    if (azon.isNull() || !ok)
        throw AdServerError(QStringLiteral("tbl_Hdetes_sum: AZON is not a number"));
    if (!isConnected()) throw AdServerError(QStringLiteral("tbl_Hdetes: not open"));

    // A refusal with 1213 (a deadlock, or on a Galera cluster a write set that lost
    // certification to a count of the same row made on another node at the same moment) means
    // the server rolled the whole transaction back: nothing was counted, so running it again
    // cannot count twice. Bounded, so that a row fought over by many copies ends the rotation.
    // The losers of one conflict would meet again if they came back at once: each waits a few
    // random milliseconds first (on the worker thread), longer after each loss.
    for (int attempt = 1;; ++attempt) {
        std::optional<std::optional<QSqlRecord>> counted = countOnce(id, attempt < kCountAttempts);
        if (counted) return *counted;
        m_meter->countRetry();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(1 + QRandomGenerator::global()->bounded(5 * attempt)));
    }
}

std::optional<std::optional<QSqlRecord>> AdServerLink::countOnce(qlonglong id, bool mayRetry) {
    // First round trip: the content, the start of the transaction and the update. The id is the
    // server's own integer, written as digits. The server stops at the first statement that
    // fails, so nothing after a failed read runs. Whatever happens here, nothing is committed:
    // the COMMIT has not been sent, and a broken connection rolls the transaction back.
    const QByteArray key = QByteArray::number(id);
    const QByteArray sql = contentColumns() + " WHERE AZON = " + key +
                           " LIMIT 1"
                           "; START TRANSACTION"
                           "; UPDATE tbl_Hdetes_sum SET MEGJELENITVE = COALESCE(MEGJELENITVE, 0) "
                           "+ 1 WHERE AZON = " +
                           key;
    MariaDbConnection::BatchResult result;
    m_meter->roundTrip();
    const bool ran = m_connection->runBatch(sql, &result);
    const unsigned code = m_connection->errorCode();
    const QString text = m_connection->errorText();
    const size_t done = result.affected.size();
    if (!ran || result.affected.size() != 3 || result.affected[2] != 1) {
        if (!connectionLost(code) && (done >= 2 || ran)) rollback();
        if (!ran && code == kRolledBack && mayRetry) return std::nullopt;
        if (!ran) fail(code, text, done == 0 ? "tbl_Hdetes" : "MEGJELENITVE");
        throw AdServerError(
            QStringLiteral("MEGJELENITVE: advertisement %1 is no longer in tbl_Hdetes_sum")
                .arg(id));
    }

    // Second round trip: the COMMIT. Only an answer lost here leaves the count uncertain; any
    // answer from the server (1213, or 1047 from a node that lost its quorum) means not
    // committed.
    MariaDbConnection::BatchResult committed;
    m_meter->roundTrip();
    if (!m_connection->runBatch("COMMIT", &committed)) {
        const unsigned commitCode = m_connection->errorCode();
        if (commitCode == kRolledBack && mayRetry) return std::nullopt;
        m_countUncertain = connectionLost(commitCode);
        fail(commitCode, m_connection->errorText(), "MEGJELENITVE");
    }
    if (result.firstRows.empty()) return std::optional<QSqlRecord>();
    return std::optional<QSqlRecord>(result.firstRows.front());
}

void AdServerLink::rollback() {
    // Refused after the transaction began (a lock wait, a row gone): end it here, so that no
    // lock outlives this rotation.
    m_meter->roundTrip();
    MariaDbConnection::BatchResult ignored;
    m_connection->runBatch("ROLLBACK", &ignored);
}

void AdServerLink::close() {
    m_contentOpen = false;
    closeSchedule();
    reportTraffic();
    m_sentReported = 0;
    m_receivedReported = 0;
    m_connection->close();
    m_gone = false;
}

void AdServerLink::reportTraffic() {
    if (m_meter == &m_nobody) return;  // the program: no questions to the client library
    // A connection that broke has no figures left; what it moved before was reported.
    const long long sent = std::max(m_connection->bytesSent(), m_sentReported);
    const long long received = std::max(m_connection->bytesReceived(), m_receivedReported);
    if (sent == m_sentReported && received == m_receivedReported) return;
    m_meter->wireBytes(sent - m_sentReported, received - m_receivedReported);
    m_sentReported = sent;
    m_receivedReported = received;
}
