// The rotation against a real three-node Galera cluster behind HAProxy (scripts/test-cluster):
// copies counting the same advertisements through different nodes at once, a node killed while
// they count, and a node left alone without quorum. In every case the server's counters hold
// exactly what the copies showed (a count whose COMMIT answer was lost with the connection is
// the only allowed uncertainty).
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "adserverrotation.h"
#include "testsupport.h"

namespace {

// The cluster of scripts/test-cluster, started once for all the cases here (a start with two
// state transfers takes a minute or more on a busy machine).
class TestCluster {
public:
    TestCluster() {
        m_password = QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                 QLatin1Char('0'));
        bool ok = false;
        const QString out =
            script({QStringLiteral("start"), m_tmp.path(), QStringLiteral("hirdetes"),
                    QStringLiteral("quendra"), m_password},
                   &ok, 600000);
        m_port = out.trimmed().split(QLatin1Char('\n')).last().toInt();
        m_ok = ok && m_port > 0;
    }
    ~TestCluster() { script({QStringLiteral("stop"), m_tmp.path()}); }
    bool ok() const { return m_ok; }
    int port() const { return m_port; }  // HAProxy's
    QString dir() const { return m_tmp.path(); }
    int nodePort(int node) const {
        QFile f(QStringLiteral("%1/node%2/ports").arg(m_tmp.path()).arg(node));
        return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toInt() : 0;
    }
    AdServerParams params(int port) const {
        return {QStringLiteral("127.0.0.1"),
                port,
                QStringLiteral("hirdetes"),
                QStringLiteral("quendra"),
                m_password,
                10,
                10,
                10};
    }

    // Statements as root on one node; the output (tab-separated, no headings).
    QString sql(int node, const QString& statements, bool* ok = nullptr) const {
        QProcess p;
        p.start(QStringLiteral(QUENDRA_SOURCE_DIR "/scripts/test-cluster"),
                {QStringLiteral("sql"), m_tmp.path(), QString::number(node),
                 QStringLiteral("hirdetes")});
        p.write(statements.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        const bool done = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok) *ok = done;
        if (!done) qWarning("SQL on node%d failed: %s", node, p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    std::map<qlonglong, long long> counters(int node) const {
        std::map<qlonglong, long long> c;
        const QString out =
            sql(node, QStringLiteral("SELECT AZON, MEGJELENITVE FROM tbl_Hdetes_sum"));
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1)) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() == 2) c[f[0].toLongLong()] = f[1].toLongLong();
        }
        return c;
    }
    bool run(const QStringList& args, int timeoutMs = 300000) const {
        bool ok = false;
        script(QStringList{args.value(0), m_tmp.path()} + args.mid(1), &ok, timeoutMs);
        return ok;
    }

private:
    QString script(const QStringList& args, bool* ok = nullptr, int timeoutMs = 300000) const {
        QProcess p;
        p.start(QStringLiteral(QUENDRA_SOURCE_DIR "/scripts/test-cluster"), args);
        p.waitForFinished(timeoutMs);
        const bool done = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok) *ok = done;
        if (!done)
            qWarning("test-cluster %s failed:\n%s", qPrintable(args.value(0)),
                     p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir m_tmp;
    QString m_password;
    int m_port = 0;
    bool m_ok = false;
};

// What a group of copies showed, and what they may have counted without knowing.
struct Tally {
    std::mutex lock;
    std::map<qlonglong, long long> shown, uncertain;
    long long rotations = 0, shownTotal = 0, failed = 0, retries = 0;
    QStringList errors;
    void add(const RotationResult& r) {
        std::lock_guard<std::mutex> g(lock);
        ++rotations;
        if (r.shown) {
            ++shown[r.azon];
            ++shownTotal;
        } else {
            ++failed;
            if (!r.error.isEmpty() && errors.size() < 20) errors << r.error;
        }
        if (r.countUncertain) ++uncertain[r.azon];
    }
};

// Copies rotating back to back, each on its own thread and connection, until `stop`.
class Copies {
public:
    Copies(const std::vector<AdServerParams>& servers, int probePort, Tally& tally,
           std::atomic<bool>& stop, int roundsEach = 0) {
        for (size_t i = 0; i < servers.size(); ++i) {
            m_threads.emplace_back(QThread::create([=, &tally, &stop] {
                CountingMeter meter;
                AdServerRotation rotation(servers[i],
                                          {QStringLiteral("127.0.0.1"), probePort, 2000});
                rotation.link().setMeter(&meter);
                for (int n = 0; !stop && (roundsEach == 0 || n < roundsEach); ++n) {
                    const RotationResult r = rotation.rotate();
                    tally.add(r);
                    if (!r.shown) QThread::msleep(50);
                }
                std::lock_guard<std::mutex> g(tally.lock);
                tally.retries += meter.countRetries();
            }));
            m_threads.back()->start();
        }
    }
    bool wait(unsigned long ms) {
        for (auto& t : m_threads)
            if (!t->wait(ms)) return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<QThread>> m_threads;
};

QString describe(const Tally& t) {
    return QStringLiteral("%1 rotations, %2 shown, %3 failed, %4 retries; first errors: %5")
        .arg(t.rotations)
        .arg(t.shownTotal)
        .arg(t.failed)
        .arg(t.retries)
        .arg(t.errors.mid(0, 3).join(QStringLiteral(" | ")));
}

}  // namespace

class TestAdCluster : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCluster> m_cluster;
    std::unique_ptr<ProbeHost> m_probe;

    // Every counter moved by exactly what was shown since `before`, up to the counts left
    // uncertain.
    void verifyExact(const std::map<qlonglong, long long>& before,
                     const std::map<qlonglong, long long>& after, const Tally& t) {
        for (const auto& [azon, now] : after) {
            const long long moved = now - (before.count(azon) ? before.at(azon) : 0);
            const long long shown = t.shown.count(azon) ? t.shown.at(azon) : 0;
            const long long maybe = t.uncertain.count(azon) ? t.uncertain.at(azon) : 0;
            QVERIFY2(moved >= shown && moved <= shown + maybe,
                     qPrintable(QStringLiteral("AZON %1: counted %2, shown %3, uncertain %4")
                                    .arg(azon)
                                    .arg(moved)
                                    .arg(shown)
                                    .arg(maybe)));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        m_cluster = std::make_unique<TestCluster>();
        QVERIFY(m_cluster->ok());
        m_probe = std::make_unique<ProbeHost>();
        // Two advertisements only, so that copies on different nodes keep counting the same rows.
        bool ok = false;
        m_cluster->sql(1,
                       adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Egy")) + u';' +
                           adRowSql(2) + u';' + adContentSql(2, QStringLiteral("Kettő")) + u';',
                       &ok);
        QVERIFY(ok);
        QVERIFY(m_cluster->run({QStringLiteral("wait")}));
    }
    void cleanupTestCase() {
        m_probe.reset();
        m_cluster.reset();
    }

    void sameRowsThroughEveryNode() {
        const auto before = m_cluster->counters(2);
        std::vector<AdServerParams> servers;
        for (int i = 0; i < 9; ++i)
            servers.push_back(m_cluster->params(m_cluster->nodePort(1 + i % 3)));
        Tally tally;
        std::atomic<bool> stop{false};
        Copies copies(servers, m_probe->port(), tally, stop, 40);
        QVERIFY(copies.wait(600000));
        qInfo("%s", qPrintable(describe(tally)));
        QCOMPARE(tally.rotations, 9 * 40);
        // Conflicting counts were refused at certification and run again, not lost. Copies
        // rotating back to back on two rows is far harsher than copies 14 s apart: a rotation
        // may still lose five times in a row, and then it shows nothing and counts nothing.
        QVERIFY2(tally.retries > 0, qPrintable(describe(tally)));
        QVERIFY2(tally.shownTotal > tally.rotations / 2, qPrintable(describe(tally)));
        for (const QString& e : tally.errors)
            QVERIFY2(e.contains(QLatin1String("Deadlock")), qPrintable(e));
        QVERIFY(tally.uncertain.empty());
        // Every node holds the same sums, and they are exactly what was shown.
        const auto after = m_cluster->counters(1);
        QCOMPARE(m_cluster->counters(2), after);
        QCOMPARE(m_cluster->counters(3), after);
        verifyExact(before, after, tally);
    }

    void nodeKilledWhileCounting() {
        const auto before = m_cluster->counters(1);
        std::vector<AdServerParams> servers(6, m_cluster->params(m_cluster->port()));
        Tally tally;
        std::atomic<bool> stop{false};
        Copies copies(servers, m_probe->port(), tally, stop);
        QThread::msleep(3000);
        const long long shownBeforeKill = tally.shownTotal;
        QVERIFY(m_cluster->run({QStringLiteral("kill"), QStringLiteral("2")}));
        QThread::msleep(5000);
        QVERIFY(m_cluster->run({QStringLiteral("start-node"), QStringLiteral("2")}));
        QVERIFY(m_cluster->run({QStringLiteral("wait")}));
        stop = true;
        QVERIFY(copies.wait(300000));
        qInfo("%s", qPrintable(describe(tally)));
        QVERIFY(shownBeforeKill > 0);
        QVERIFY2(tally.shownTotal > shownBeforeKill, qPrintable(describe(tally)));
        // With the node back, fresh copies through HAProxy, one after the other (so that none
        // competes for a row), show an advertisement every time.
        Tally late;
        std::atomic<bool> lateStop{false};
        for (int i = 0; i < 3; ++i) {
            Copies one({m_cluster->params(m_cluster->port())}, m_probe->port(), late, lateStop, 5);
            QVERIFY(one.wait(300000));
        }
        QVERIFY2(late.shownTotal == 15, qPrintable(describe(late)));
        for (auto& [azon, n] : late.shown) tally.shown[azon] += n;
        const auto after = m_cluster->counters(1);
        QCOMPARE(m_cluster->counters(2), after);
        verifyExact(before, after, tally);
    }

    void lastNodeWithoutQuorum() {
        const auto before = m_cluster->counters(1);
        QVERIFY(m_cluster->run({QStringLiteral("kill"), QStringLiteral("2")}));
        QVERIFY(m_cluster->run({QStringLiteral("kill"), QStringLiteral("3")}));
        // The survivor notices that it is alone within Galera's suspect time-out.
        QElapsedTimer clock;
        clock.start();
        while (!m_cluster->sql(1, QStringLiteral("SHOW STATUS LIKE 'wsrep_cluster_status'"))
                    .contains(QLatin1String("non-Primary")) &&
               clock.elapsed() < 60000)
            QThread::msleep(500);
        // One copy straight to the survivor, two through HAProxy, which has no node to offer.
        Tally tally;
        std::atomic<bool> stop{false};
        Copies copies({m_cluster->params(m_cluster->nodePort(1)),
                       m_cluster->params(m_cluster->port()), m_cluster->params(m_cluster->port())},
                      m_probe->port(), tally, stop, 5);
        QVERIFY(copies.wait(300000));
        qInfo("%s", qPrintable(describe(tally)));
        QCOMPARE(tally.rotations, 15LL);
        QCOMPARE(tally.shownTotal, 0LL);
        QVERIFY2(tally.errors.join(u'\n').contains(
                     QLatin1String("WSREP has not yet prepared node for application use")),
                 qPrintable(describe(tally)));
        // Made the primary component again by hand, the survivor shows nothing was counted.
        QVERIFY(m_cluster->run({QStringLiteral("bootstrap"), QStringLiteral("1")}));
        QCOMPARE(m_cluster->counters(1), before);
    }
};

QTEST_GUILESS_MAIN(TestAdCluster)
#include "tst_adcluster.moc"
