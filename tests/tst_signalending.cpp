// Signals that ask the program to end reach the event loop as one call of the ending, with the
// status a shell reports; the handler itself does no more than note them.
#include <signal.h>

#include <QTest>

#include "signalending.h"

class TestSignalEnding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalEndsThroughTheLoop_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
    }
    void signalEndsThroughTheLoop() {
        QFETCH(int, signal);
        QFETCH(int, status);
        QList<int> endings;
        {
            SignalEnding ending([&endings](int s) { endings << s; });
            QCOMPARE(::raise(signal), 0);  // handled: the test process lives on
            QVERIFY(endings.isEmpty());    // nothing runs inside the handler
            QTRY_COMPARE_WITH_TIMEOUT(endings, QList<int>{status}, 5000);
            // A second signal while the ending runs changes nothing.
            QCOMPARE(::raise(SIGTERM), 0);
            QTest::qWait(50);
            QCOMPARE(endings, QList<int>{status});
        }
        // Gone with the object: the signals have their default action again.
        struct sigaction now {};
        QCOMPARE(::sigaction(signal, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL);
    }
};

QTEST_GUILESS_MAIN(TestSignalEnding)
#include "tst_signalending.moc"
