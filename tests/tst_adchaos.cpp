// A long run of rotations while the advertisement server is killed, restarted, stopped and
// continued at random moments: no crash, no hang, house advertisements while the server is away,
// online again after it returns, and the server's counters match the showings exactly (a count
// whose answer was lost with the connection is the only allowed uncertainty).
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <atomic>
#include <numeric>

#include "adserverrotation.h"
#include "testsupport.h"

class TestAdChaos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rotationsUnderFaults() {
        TestMariaDb server;
        QVERIFY(server.ok());
        for (int azon = 1; azon <= 4; ++azon)
            QVERIFY(server.exec(adRowSql(azon) + u';' +
                                adContentSql(azon, QStringLiteral("H%1").arg(azon))));
        ProbeHost probe;
        AdServerRotation rotation({QStringLiteral("127.0.0.1"), server.port(), server.database(),
                                   server.user(), server.password(), 2, 2, 2},
                                  {QStringLiteral("127.0.0.1"), probe.port(), 2000});

        const int seconds = qEnvironmentVariableIntValue("QUENDRA_CHAOS_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("QUENDRA_CHAOS_SECONDS")
                                : 60;
        std::atomic<bool> stop{false};
        std::atomic<int> faults{0};
        std::unique_ptr<QThread> chaos(QThread::create([&] {
            QRandomGenerator rng(4242);
            while (!stop) {
                QThread::msleep(200 + rng.bounded(1300));
                if (stop) break;
                switch (rng.bounded(3)) {
                    case 0:
                        server.kill();
                        QThread::msleep(100 + rng.bounded(400));
                        server.start();
                        break;
                    case 1:
                        server.stop();
                        QThread::msleep(100 + rng.bounded(400));
                        server.start();
                        break;
                    default:
                        server.pause();
                        QThread::msleep(100 + rng.bounded(1500));
                        server.resume();
                        break;
                }
                ++faults;
            }
        }));
        chaos->start();

        QMap<qlonglong, int> shown, uncertain;
        int rotations = 0, offline = 0, errors = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            const RotationResult r = rotation.rotate();
            ++rotations;
            if (r.shown)
                ++shown[r.azon];
            else if (!r.conn)
                ++offline;
            else
                ++errors;
            if (r.countUncertain) ++uncertain[r.azon];
        }
        stop = true;
        QVERIFY(chaos->wait(30000));
        server.resume();
        if (!server.exec(QStringLiteral("DO 1"))) QVERIFY(server.start());

        // The server may still be recovering from its last kill: give it up to half a minute.
        bool back = false;
        QString last;
        QElapsedTimer recovery;
        recovery.start();
        while (!back && recovery.elapsed() < 30000) {
            const RotationResult r = rotation.rotate();
            if (r.shown) {
                ++shown[r.azon];
                back = true;
            }
            if (r.countUncertain) ++uncertain[r.azon];
            last = QStringLiteral("conn %1, error '%2'").arg(r.conn).arg(r.error);
            if (!back) QThread::msleep(200);
        }
        QVERIFY2(back, qPrintable(QStringLiteral("no advertisement after the server came back: ") +
                                  last));

        qInfo("%d rotations, %d faults, %d offline, %d errors, %d uncertain counts", rotations,
              faults.load(), offline, errors,
              int(std::accumulate(uncertain.begin(), uncertain.end(), 0)));
        QVERIFY(faults > 5);
        QVERIFY(offline > 0);
        QVERIFY(rotations > 500);
        for (int azon = 1; azon <= 4; ++azon) {
            const int onServer =
                server
                    .value(QStringLiteral("SELECT MEGJELENITVE FROM tbl_Hdetes_sum WHERE AZON = %1")
                               .arg(azon))
                    .toInt();
            QVERIFY2(onServer >= shown.value(azon) &&
                         onServer <= shown.value(azon) + uncertain.value(azon),
                     qPrintable(QStringLiteral("AZON %1: server %2, shown %3, uncertain %4")
                                    .arg(azon)
                                    .arg(onServer)
                                    .arg(shown.value(azon))
                                    .arg(uncertain.value(azon))));
        }
    }
};

QTEST_GUILESS_MAIN(TestAdChaos)
#include "tst_adchaos.moc"
