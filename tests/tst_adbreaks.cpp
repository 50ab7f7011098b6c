// Connections that break at the worst moments, made to break there by a proxy in front of a
// real server: the answer to the COMMIT lost, the schedule cut off in the middle.
#include <QTest>

#include "adserverrotation.h"
#include "cuttingproxy.h"
#include "testsupport.h"

class TestAdBreaks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The COMMIT reaches the server and the connection breaks before its answer: the count is
    // uncertain, the result names the advertisement, and the server did count it once.
    void lostCommitAnswerIsUncertain() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(4) + u';' + adContentSql(4, QStringLiteral("D"))));
        CuttingProxy proxy(server.port());
        QVERIFY(proxy.port() > 0);
        LocalProbe probe;
        AdServerParams params = adServerParams(server);
        params.port = proxy.port();
        AdServerRotation rotation(params, probe.params());
        proxy.dropAfterCommit();
        const RotationResult r = rotation.rotate();
        QCOMPARE(proxy.cuts(), 1);
        QVERIFY(r.conn);
        QVERIFY(!r.shown);
        QVERIFY(r.countUncertain);
        QCOMPARE(r.azon, 4LL);
        QVERIFY(!r.error.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(impressionsOf(server, 4), 1, 10000);
        const RotationResult next = rotation.rotate();
        QVERIFY2(next.shown, qPrintable(next.error));
        QVERIFY(!next.countUncertain);
        QCOMPARE(impressionsOf(server, 4), 2);
    }

    // The server's answer breaks off in the middle of the schedule: the error says why, and
    // the next rotation connects again and shows an advertisement.
    void connectionLostInTheMiddleOfAResult() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(
            QStringLiteral("INSERT INTO tbl_Hdetes_sum SELECT seq, '2000-01-01', "
                           "IF(seq = 17, '2099-12-31', '2001-01-01'), '00:00:00', '23:59:59', "
                           "1, 1, 1, 1, 1, 1, 1, 1, 100, 0 FROM seq_1_to_20000")));
        QVERIFY(server.exec(adContentSql(17, QStringLiteral("H17"))));
        CuttingProxy proxy(server.port());
        LocalProbe probe;
        AdServerParams params = adServerParams(server, 10);
        params.port = proxy.port();
        CountingMeter meter;
        meter.setWholeSchedule(true);  // every row on the wire
        AdServerRotation rotation(params, probe.params());
        rotation.link().setMeter(&meter);
        const RotationResult first = rotation.rotate();
        QVERIFY2(first.shown, qPrintable(first.error));
        proxy.cutReplyAfter(20000);
        const RotationResult cut = rotation.rotate();
        QCOMPARE(proxy.cuts(), 1);
        QVERIFY(cut.conn);
        QVERIFY(!cut.shown);
        const QString prefix = QStringLiteral("tbl_Hdetes_sum: ");
        QVERIFY2(cut.error.startsWith(prefix), qPrintable(cut.error));
        const QString reason = cut.error.mid(prefix.size()).trimmed();
        QVERIFY2(reason.size() > 3, qPrintable(cut.error));
        const RotationResult next = rotation.rotate();
        QVERIFY2(next.conn && next.shown, qPrintable(next.error));
        QCOMPARE(next.azon, 17LL);
        QCOMPARE(impressionsOf(server, 17), 2);
    }
};

QTEST_GUILESS_MAIN(TestAdBreaks)
#include "tst_adbreaks.moc"
