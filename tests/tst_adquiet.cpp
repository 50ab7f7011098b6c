// A server that stops answering under an open connection (SIGSTOP): the window stays the
// user's. No box opens, the strip says quietly that the server cannot be used, the keys work.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "testsupport.h"
#include "tform1.h"

class TestAdQuiet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frozenServerNeverTakesTheWindow() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Első"))));
        ProbeHost probe;
        WorkDir wd;
        Settings s = offlineSettings();
        s.adServer.host = QStringLiteral("127.0.0.1");
        s.adServer.port = server.port();
        s.adServer.database = server.database();
        s.adServer.user = server.user();
        s.adServer.password = server.password();
        s.probe.host = QStringLiteral("127.0.0.1");
        s.probe.port = probe.port();
        TForm1 form(s);
        QVERIFY(form.start());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(ui(form).Label13->text(), QStringLiteral("Első"), 20000);

        server.pause();
        // The rotations go on every 14 s as they always do; a minute holds several of them.
        // A box would run its own event loop: it is noted and closed from a timer, so that the
        // wait goes on and the test reports it instead of hanging.
        QString modal;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&modal] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal = w->windowTitle() + QLatin1Char('/') + w->metaObject()->className();
                w->close();
            }
        });
        watch.start(100);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && modal.isEmpty()) QTest::qWait(100);
        watch.stop();
        QVERIFY2(modal.isEmpty(), qPrintable(modal));
        auto* note = form.findChild<QLabel*>(QStringLiteral("ServerNote"));
        QVERIFY(note->isVisible());
        QVERIFY(!note->toolTip().isEmpty());

        // The keys still reach the window: Ctrl+PgDn to the search page, a text, Enter.
        ui(form).DBGrid1->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(ui(form).PageControl1->currentIndex(), 1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("jog"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ui(form).PageControl1->currentIndex(), 0);
        QVERIFY(ui(form).Label12->text().toInt() > 0);
        QCOMPARE(ui(form).Edit1->text(), QStringLiteral("jog"));

        server.resume();
    }
};

QTEST_MAIN(TestAdQuiet)
#include "tst_adquiet.moc"
