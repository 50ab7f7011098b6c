// Rotations against a real MariaDB server: eligibility, draws, impression counts, faults.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>
#include <new>
#include <set>

#include "adrotationthread.h"
#include "adserverrotation.h"
#include "reservoirdraw.h"
#include "testsupport.h"

class TestAdRotation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only eligible advertisements are shown, never the same ordinal twice in a row with three
    // or more eligible, and every showing is one impression on the server.
    void drawsAndCounts() {
        TestMariaDb server;
        QVERIFY(server.ok());
        for (int azon : {1, 2, 3, 4, 5})
            QVERIFY(server.exec(adContentSql(azon, QStringLiteral("Hirdetés %1").arg(azon))));
        QVERIFY(server.exec(adRowSql(1) + u';' + adRowSql(2, {{"HATRALEVOKLIKK", "0"}}) + u';' +
                            adRowSql(3) + u';' + adRowSql(4, {{"TIP", "2"}}) + u';' + adRowSql(5)));
        LocalProbe probe;
        AdServerRotation rotation(adServerParams(server), probe.params());
        QMap<qlonglong, int> shown;
        int previousPick = 0;
        for (int i = 0; i < 60; ++i) {
            const RotationResult r = rotation.rotate();
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            QVERIFY(r.conn && r.shown);
            QVERIFY2(r.azon == 1 || r.azon == 3 || r.azon == 5,
                     qPrintable(QString::number(r.azon)));
            QVERIFY(r.pick != previousPick);
            previousPick = r.pick;
            QCOMPARE(r.title, QStringLiteral("Hirdetés %1").arg(r.azon));
            QCOMPARE(r.text, QStringLiteral("első sor második sor harmadik sor"));
            QCOMPARE(r.link, QStringLiteral("https://ad%1.example.net/").arg(r.azon));
            ++shown[r.azon];
        }
        QCOMPARE(shown.size(), 3);
        for (int azon : {1, 2, 3, 4, 5}) QCOMPARE(impressionsOf(server, azon), shown.value(azon));
    }

    // With one or two eligible the same may come again; with three or more never the previous
    // ordinal. The draw asks for at most two numbers a row: it never loops.
    void fewEligible() {
        int calls = 0;
        const ReservoirDraw::Uniform alwaysOne = [&](int) {  // each row replaces the kept one
            ++calls;
            return 1;
        };
        auto drawn = [](int rows, int previous, const ReservoirDraw::Uniform& uniform) {
            ReservoirDraw draw(previous, uniform);
            for (int i = 1; i <= rows; ++i) draw.offer(100 + i);
            if (draw.count() != rows || (rows > 0 && draw.azon() != 100 + draw.pick())) return -1;
            return draw.pick();
        };
        QCOMPARE(drawn(0, 1, alwaysOne), 0);
        QCOMPARE(drawn(1, 1, alwaysOne), 1);
        QCOMPARE(drawn(2, 2, alwaysOne), 2);
        QCOMPARE(drawn(3, 3, alwaysOne), 2);
        QCOMPARE(calls, 1 + 3 + 5);
        const ReservoirDraw::Uniform neverReplace = [](int n) { return n; };  // keeps the first
        QCOMPARE(drawn(2, 1, neverReplace), 1);
        QCOMPARE(drawn(3, 1, neverReplace), 2);
        QCOMPARE(drawn(1000, 1, neverReplace), 2);
    }

    // The draw stays uniform over the ordinals it may take, whatever the number of rows, and
    // never takes the previous one from three rows on.
    void drawIsUniform_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("previous");
        for (int rows : {1, 2, 3, 5, 12})
            for (int previous : std::set<int>{0, 1, rows})
                QTest::addRow("%d rows, previous %d", rows, previous) << rows << previous;
    }
    void drawIsUniform() {
        QFETCH(int, rows);
        QFETCH(int, previous);
        QRandomGenerator random(20171104u + quint32(rows * 31 + previous));
        const ReservoirDraw::Uniform uniform = [&](int n) { return int(random.bounded(n)) + 1; };
        const int draws = 60000;
        QList<int> seen(rows + 1, 0);
        for (int i = 0; i < draws; ++i) {
            ReservoirDraw draw(previous, uniform);
            for (int r = 1; r <= rows; ++r) draw.offer(r);
            ++seen[draw.pick()];
        }
        QCOMPARE(seen[0], 0);
        const bool excluded = rows >= 3 && previous >= 1;
        const int allowed = excluded ? rows - 1 : rows;
        const double p = 1.0 / allowed, expected = draws * p;
        const double sigma = std::sqrt(draws * p * (1 - p));
        for (int ordinal = 1; ordinal <= rows; ++ordinal) {
            if (excluded && ordinal == previous) {
                QCOMPARE(seen[ordinal], 0);
                continue;
            }
            // Five standard deviations: a fixed seed, and a fault of a few per cent shows.
            QVERIFY2(std::abs(seen[ordinal] - expected) <= 5 * sigma,
                     qPrintable(QStringLiteral("ordinal %1 drawn %2 times, expected %3")
                                    .arg(ordinal)
                                    .arg(seen[ordinal])
                                    .arg(expected)));
        }
    }

    // The flags choose the text lines; NULL texts read as empty.
    void contentLines_data() {
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("all shown, middle NULL") << "SORB=NULL"
                                                << "Cím"
                                                << "első sor  harmadik sor"
                                                << "https://ad1.example.net/";
        QTest::newRow("middle hidden") << "BMEGJELEN=0"
                                       << "Cím"
                                       << "első sor harmadik sor"
                                       << "https://ad1.example.net/";
        QTest::newRow("flag NULL hides") << "AMEGJELEN=NULL,CMEGJELEN=0"
                                         << "Cím"
                                         << "második sor"
                                         << "https://ad1.example.net/";
        QTest::newRow("title and link NULL") << "CIM=NULL,LINK=NULL"
                                             << ""
                                             << "első sor második sor harmadik sor"
                                             << "";
    }
    void contentLines() {
        QFETCH(QString, overrides);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, link);
        TestMariaDb server;
        QVERIFY(server.ok());
        QMap<QString, QString> o;
        for (const QString& kv : overrides.split(u','))
            o.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Cím"), o)));
        LocalProbe probe;
        AdServerRotation rotation(adServerParams(server), probe.params());
        const RotationResult r = rotation.rotate();
        QVERIFY2(r.shown, qPrintable(r.error));
        QCOMPARE(r.title, title);
        QCOMPARE(r.text, text);
        QCOMPARE(r.link, link);
    }

    // Offline: three probes, no connection to the server, nothing counted. Once everything is
    // open, a check is two probes and no new connection.
    void probeSequence() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("A"))));
        const qlonglong connectionsBefore =
            server
                .value(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                      "WHERE VARIABLE_NAME = 'CONNECTIONS'"))
                .toLongLong();
        CountingMeter offlineMeter;
        AdServerRotation offline(adServerParams(server),
                                 {QStringLiteral("127.0.0.1"), closedPort(), 2000});
        offline.link().setMeter(&offlineMeter);
        const RotationResult r = offline.rotate();
        QVERIFY(!r.conn && !r.shown);
        QCOMPARE(offlineMeter.probesMade(), 3);
        QCOMPARE(offlineMeter.connectsMade(), 0);
        const qlonglong connectionsAfter =
            server
                .value(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                      "WHERE VARIABLE_NAME = 'CONNECTIONS'"))
                .toLongLong();
        QCOMPARE(connectionsAfter, connectionsBefore + 1);  // only the root connection asking
        QCOMPARE(impressionsOf(server, 1), 0);

        LocalProbe probe;
        CountingMeter onlineMeter;
        AdServerRotation online(adServerParams(server), probe.params());
        online.link().setMeter(&onlineMeter);
        QVERIFY(online.rotate().shown);
        QCOMPARE(onlineMeter.probesMade(), 3);
        QVERIFY(online.link().checkAdServer());
        QCOMPARE(onlineMeter.probesMade(), 5);
        QCOMPARE(onlineMeter.connectsMade(), 1);
    }

    // Server faults end in house advertisements (conn false) or an error, and later rotations
    // recover by themselves.
    void faults() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("A"))));
        LocalProbe probe;
        AdServerRotation rotation(adServerParams(server, 2), probe.params());
        QVERIFY(rotation.rotate().shown);

        auto recovers = [&](const char* what) {
            for (int i = 0; i < 5; ++i) {
                const RotationResult r = rotation.rotate();
                if (r.shown) return true;
            }
            qWarning("no recovery after %s", what);
            return false;
        };
        auto neverShows = [&](int times) {
            for (int i = 0; i < times; ++i) {
                const RotationResult r = rotation.rotate();
                if (r.shown) return false;
            }
            return true;
        };

        // Killed, then restarted on the same port.
        server.kill();
        QVERIFY(neverShows(3));
        QVERIFY(!rotation.rotate().conn);
        QVERIFY(server.start());
        QVERIFY(recovers("restart"));

        // Stopped: the port accepts, nothing answers; the read time-out ends the wait.
        server.pause();
        QVERIFY(neverShows(2));
        server.resume();
        QVERIFY(recovers("SIGCONT"));

        // Refused (orderly shutdown), then back.
        server.stop();
        const RotationResult refused = rotation.rotate();
        QVERIFY(!refused.shown);
        QVERIFY(!rotation.rotate().conn);
        QVERIFY(server.start());
        QVERIFY(recovers("refused"));

        // A missing column is an error; the next rotation starts over and works once it is back.
        QVERIFY(server.exec(QStringLiteral("ALTER TABLE tbl_Hdetes_sum DROP COLUMN TIP")));
        const RotationResult missing = rotation.rotate();
        QVERIFY(!missing.shown);
        QVERIFY2(missing.error.contains(QStringLiteral("TIP")), qPrintable(missing.error));
        QVERIFY(server.exec(QStringLiteral(
            "ALTER TABLE tbl_Hdetes_sum ADD COLUMN TIP INT; UPDATE tbl_Hdetes_sum SET TIP = 1")));
        QVERIFY(recovers("column back"));
    }

    // The server went away and came back while the program stood idle between rotations: the
    // next rotation makes its connection again without a word and counts exactly once. A server
    // that is still away, or one that answers with an error, still ends in an error.
    void idleConnectionLossIsMadeGoodQuietly_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("orderly restart") << false;
        QTest::newRow("killed and restarted") << true;
    }
    void idleConnectionLossIsMadeGoodQuietly() {
        QFETCH(bool, killed);
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("A"))));
        LocalProbe probe;
        CountingMeter meter;
        AdServerRotation rotation(adServerParams(server), probe.params());
        rotation.link().setMeter(&meter);
        QVERIFY(rotation.rotate().shown);
        QCOMPARE(impressionsOf(server, 1), 1);

        if (killed)
            server.kill();
        else
            server.stop();
        QVERIFY(server.start());
        const RotationResult back = rotation.rotate();
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        QVERIFY(back.conn && back.shown);
        QCOMPARE(meter.quietReconnects(), 1);
        QCOMPARE(impressionsOf(server, 1), 2);

        // Away and not back: the quiet attempt fails, and the rotation says so.
        server.stop();
        const RotationResult away = rotation.rotate();
        QVERIFY(!away.shown);
        QVERIFY(!away.error.isEmpty() || !away.conn);
        QVERIFY(server.start());
        QVERIFY(rotation.rotate().shown);
        QCOMPARE(impressionsOf(server, 1), 3);
    }

    // A listener that never answers: the connect time-out ends the attempt, conn stays false.
    void silentServer() {
        QTcpServer silent;  // accepts into its backlog, never greets
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        LocalProbe probe;
        CountingMeter meter;
        AdServerRotation rotation(
            {QStringLiteral("127.0.0.1"), silent.serverPort(), QStringLiteral("x"),
             QStringLiteral("y"), QStringLiteral("z"), 1, 1, 1},
            probe.params());
        rotation.link().setMeter(&meter);
        const RotationResult r = rotation.rotate();
        QVERIFY(!r.conn && !r.shown && r.error.isEmpty());
        QCOMPARE(meter.connectsMade(), 1);
    }

    // Content table missing while the schedule table exists: not usable.
    void contentTableMissing() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + QStringLiteral("; DROP TABLE tbl_Hdetes")));
        LocalProbe probe;
        AdServerRotation rotation(adServerParams(server), probe.params());
        const RotationResult r = rotation.rotate();
        QVERIFY(!r.conn && !r.shown);
        QVERIFY(rotation.link().isConnected());
        QVERIFY(rotation.link().scheduleOpen());
        QVERIFY(!rotation.link().contentOpen());
    }

    // A server whose default is autocommit off: every count is committed by its own
    // transaction, and no row lock outlives it, so another copy counting the same advertisement
    // right after is not held up.
    void countsCommitWhateverTheServerDefault() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("A"))));
        QVERIFY(server.exec(QStringLiteral("SET GLOBAL autocommit = 0")));
        LocalProbe probe;
        {
            AdServerRotation first(adServerParams(server, 3), probe.params());
            AdServerRotation second(adServerParams(server, 3), probe.params());
            for (int i = 0; i < 3; ++i) {
                for (AdServerRotation* copy : {&first, &second}) {
                    QElapsedTimer took;
                    took.start();
                    const RotationResult r = copy->rotate();
                    QVERIFY2(r.shown, qPrintable(r.error));
                    QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
                }
            }
        }  // both disconnect: an open transaction would be rolled back here
        QCOMPARE(impressionsOf(server, 1), 6);
    }

    // Only the named columns are read: a large extra column in the content table (a GEOMETRY
    // column, even NULL, made every row of a whole-row read cost gigabytes) changes nothing.
    void extraColumnsAreNotRead() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Térkép"))));
        QVERIFY(server.exec(QStringLiteral(
            "ALTER TABLE tbl_Hdetes ADD COLUMN HELY GEOMETRY NULL, ADD COLUMN KEP LONGBLOB NULL; "
            "ALTER TABLE tbl_Hdetes_sum ADD COLUMN MEGJEGYZES LONGTEXT NULL; "
            "UPDATE tbl_Hdetes SET KEP = REPEAT('x', 4000000); "
            "UPDATE tbl_Hdetes_sum SET MEGJEGYZES = REPEAT('y', 4000000)")));
        LocalProbe probe;
        CountingMeter meter;
        AdServerRotation rotation(adServerParams(server), probe.params());
        rotation.link().setMeter(&meter);
        const long long before = meter.bytesReceived();
        const RotationResult r = rotation.rotate();
        QVERIFY2(r.shown, qPrintable(r.error));
        QCOMPARE(r.title, QStringLiteral("Térkép"));
        QCOMPARE(impressionsOf(server, 1), 1);
        // Neither 4 MB value crossed the wire.
        QVERIFY(meter.bytesReceived() > before);  // the meter does hear the traffic
        QVERIFY2(meter.bytesReceived() - before < 100000,
                 qPrintable(QString::number(meter.bytesReceived() - before)));
    }

    // A schedule of 100,000 rows of which three can run: only those three are kept and drawn,
    // whether the server narrows the read or sends every row.
    void largeSchedule_data() {
        QTest::addColumn<bool>("narrowing");
        QTest::newRow("narrowed on the server") << true;
        QTest::newRow("every row judged here") << false;
    }
    void largeSchedule() {
        QFETCH(bool, narrowing);
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(QStringLiteral(
            "INSERT INTO tbl_Hdetes_sum SELECT seq, '2000-01-01', "
            "IF(seq IN (17, 50000, 99999), '2099-12-31', '2001-01-01'), '00:00:00', '23:59:59', "
            "1, 1, 1, 1, 1, 1, 1, 1, 100, 0 FROM seq_1_to_100000")));
        for (int azon : {17, 50000, 99999})
            QVERIFY(server.exec(adContentSql(azon, QStringLiteral("H%1").arg(azon))));
        LocalProbe probe;
        CountingMeter meter;
        meter.setWholeSchedule(!narrowing);
        AdServerRotation rotation(adServerParams(server, 30), probe.params());
        rotation.link().setMeter(&meter);
        std::set<qlonglong> shown;
        for (int i = 0; i < 12; ++i) {
            const RotationResult r = rotation.rotate();
            QVERIFY2(r.shown, qPrintable(r.error));
            QVERIFY2(r.azon == 17 || r.azon == 50000 || r.azon == 99999,
                     qPrintable(QString::number(r.azon)));
            QCOMPARE(r.title, QStringLiteral("H%1").arg(r.azon));
            shown.insert(r.azon);
        }
        QCOMPARE(shown.size(), size_t(3));
        QCOMPARE(meter.lastRowsRead(), narrowing ? 3LL : 100000LL);
    }

    // An exception other than a server error on the worker, an allocation failure included,
    // ends that rotation with an error and nothing else; the next rotation works.
    void anyExceptionIsARotationError() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("A"))));
        LocalProbe probe;
        bool failNext = true;
        const AdServerRotation::Uniform uniform = [&](int) -> int {
            if (failNext) {
                failNext = false;
                throw std::bad_alloc();
            }
            return 1;
        };
        AdRotationThread rotator(adServerParams(server), probe.params(), nullptr, nullptr, uniform);
        QList<RotationResult> results;
        QObject::connect(&rotator, &AdRotationThread::rotated,
                         [&](const RotationResult& r) { results << r; });
        rotator.request();
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
        QVERIFY(!results[0].shown);
        QVERIFY(!results[0].error.isEmpty());
        QCOMPARE(impressionsOf(server, 1), 0);
        rotator.request();
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 20000);
        QVERIFY2(results[1].shown, qPrintable(results[1].error));
        QCOMPARE(impressionsOf(server, 1), 1);
    }

    // Once connected, a rotation is three round trips (the schedule; the content with the start
    // of the count; the COMMIT), and no statement is prepared again.
    void roundTripsPerRotation() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("A"))));
        LocalProbe probe;
        CountingMeter meter;
        AdServerRotation rotation(adServerParams(server), probe.params());
        rotation.link().setMeter(&meter);
        QVERIFY(rotation.rotate().shown);
        const auto prepares = [&] {
            return server
                .value(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                      "WHERE VARIABLE_NAME = 'COM_STMT_PREPARE'"))
                .toLongLong();
        };
        // Reading the figure costs a statement of its own: measure that first.
        const long long first = prepares();
        const long long preparedBefore = prepares();
        const long long reading = preparedBefore - first;
        const long long before = meter.roundTrips();
        for (int i = 0; i < 10; ++i) QVERIFY(rotation.rotate().shown);
        QCOMPARE(meter.roundTrips() - before, 30LL);
        QCOMPARE(prepares() - preparedBefore, reading);
        QCOMPARE(impressionsOf(server, 1), 11);
    }

    // The answer to the update never comes (it outlasts the read time-out): the COMMIT was not
    // sent, so the count is certainly not made — not shown, not uncertain, nothing on the
    // server, even though the server finished the update after the program gave up.
    void lostUpdateAnswerIsNotCounted() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("A"))));
        QVERIFY(server.exec(QStringLiteral(
            "CREATE TRIGGER lassu BEFORE UPDATE ON tbl_Hdetes_sum FOR EACH ROW DO SLEEP(4)")));
        LocalProbe probe;
        AdServerRotation rotation(adServerParams(server, 1), probe.params());
        const RotationResult r = rotation.rotate();
        QVERIFY(r.conn);
        QVERIFY(!r.shown);
        QVERIFY(!r.countUncertain);
        QVERIFY(!r.error.isEmpty());
        QThread::sleep(5);  // let the server finish the update and notice the closed connection
        QVERIFY(server.exec(QStringLiteral("DROP TRIGGER lassu")));
        QCOMPARE(impressionsOf(server, 1), 0);
        const RotationResult next = rotation.rotate();
        QVERIFY2(next.shown, qPrintable(next.error));
        QCOMPARE(impressionsOf(server, 1), 1);
    }

    // Texts of any length reach the strip cut to its limit with "…", links too long to be
    // cut are left out; only the first content row is read.
    void longTextsAreCut() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(QStringLiteral(
            "ALTER TABLE tbl_Hdetes DROP PRIMARY KEY, MODIFY CIM LONGTEXT, MODIFY SORA LONGTEXT, "
            "MODIFY SORB LONGTEXT, MODIFY SORC LONGTEXT, MODIFY LINK LONGTEXT")));
        QVERIFY(server.exec(QStringLiteral("SET GLOBAL max_allowed_packet = 67108864")));
        QVERIFY(server.exec(
            adRowSql(1) + u';' +
            adContentSql(1, QStringLiteral("x"),
                         {{"CIM", "REPEAT('Á', 5000000)"},
                          {"SORA", "REPEAT('é', 1000)"},
                          {"SORB", "'rövid'"},
                          {"SORC", "REPEAT('😀', 400)"},
                          {"LINK", "CONCAT('https://a.example/', REPEAT('a', 3000))"}})));
        // A second content row for the same advertisement is never read.
        QVERIFY(server.exec(adContentSql(1, QStringLiteral("második"))));
        LocalProbe probe;
        CountingMeter meter;
        AdServerRotation rotation(adServerParams(server, 10), probe.params());
        rotation.link().setMeter(&meter);
        const long long before = meter.bytesReceived();
        const RotationResult r = rotation.rotate();
        QVERIFY2(r.shown, qPrintable(r.error));
        QCOMPARE(r.title, QString(AdServerLink::kTextLimit, QChar(0xC1)) + QChar(0x2026));
        QCOMPARE(r.text.size(), AdServerLink::kTextLimit + 1);
        QVERIFY(r.text.endsWith(QChar(0x2026)));
        QVERIFY(r.text.startsWith(QString(100, QChar(0xE9))));
        QVERIFY(r.link.isEmpty());
        QVERIFY(meter.bytesReceived() > before);
        QVERIFY2(meter.bytesReceived() - before < 100000,
                 qPrintable(QString::number(meter.bytesReceived() - before)));
        QCOMPARE(AdServerRotation::bounded(QString(299, u'a') + QStringLiteral("😀"), 300),
                 QString(299, u'a') + QChar(0x2026));  // never half a character
    }

    // Twenty copies, fifty rotations each, one advertisement: not one impression lost.
    void concurrentCopies() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(7) + u';' + adContentSql(7, QStringLiteral("Közös"))));
        LocalProbe probe;
        const ProbeParams probeParams = probe.params();
        const AdServerParams params = adServerParams(server, 10);
        std::atomic<int> shown{0}, errors{0};
        std::vector<std::unique_ptr<QThread>> copies;
        for (int c = 0; c < 20; ++c) {
            copies.emplace_back(QThread::create([&] {
                AdServerRotation rotation(params, probeParams);
                for (int i = 0; i < 50; ++i) {
                    const RotationResult r = rotation.rotate();
                    r.shown ? ++shown : ++errors;
                }
            }));
            copies.back()->start();
        }
        for (auto& t : copies) QVERIFY(t->wait(120000));
        QCOMPARE(errors.load(), 0);
        QCOMPARE(shown.load(), 1000);
        QCOMPARE(impressionsOf(server, 7), 1000);
    }
};

QTEST_GUILESS_MAIN(TestAdRotation)
#include "tst_adrotation.moc"
