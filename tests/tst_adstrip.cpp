// The advertisement strip in the real main window, against a real MariaDB server.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include "adstrip.h"
#include "clickablelabel.h"
#include "testsupport.h"
#include "tform1.h"

namespace {

Settings settingsFor(const TestMariaDb* server, int probePort) {
    Settings s = Settings::builtIn();
    s.adServer.host = QStringLiteral("127.0.0.1");
    s.adServer.port = server ? server->port() : 9;
    s.adServer.database = server ? server->database() : QStringLiteral("x");
    s.adServer.user = server ? server->user() : QStringLiteral("x");
    s.adServer.password = server ? server->password() : QString();
    s.probe.host = QStringLiteral("127.0.0.1");
    s.probe.port = probePort;
    return s;
}

AdStrip* stripOf(const TForm1& form) {
    return qobject_cast<AdStrip*>(ui(form).GroupBox1);
}

// One rotation, started as the clock starts it, and its result on the strip.
void rotate(TForm1& form) {
    QSignalSpy shown(stripOf(form), &AdStrip::adShown);
    QTimer* clock = ui(form).Timer2;
    const int interval = clock->interval();
    clock->setSingleShot(true);
    clock->start(0);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, 20000);
    clock->setSingleShot(false);
    clock->setInterval(interval);
}

// The quiet line of the strip that says the server cannot be used.
QLabel* serverNote(const TForm1& form) {
    return form.findChild<QLabel*>(QStringLiteral("ServerNote"));
}

// The note's tooltip as a person reads it.
QString noteReason(const TForm1& form) {
    return QTextDocumentFragment::fromHtml(serverNote(form)->toolTip()).toPlainText();
}

}  // namespace

class TestAdStrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsServerAdvertisement() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(3) + u';' +
                            adContentSql(3, QStringLiteral("Latin nyelvtanfolyam"),
                                         {{"LINK", "'https://tanfolyam.example.net/'"}})));
        ProbeHost probe;
        WorkDir wd;
        TForm1 form(settingsFor(&server, probe.port()));
        QVERIFY(form.start());
        form.show();
        QTRY_COMPARE_WITH_TIMEOUT(ui(form).Label13->text(), QStringLiteral("Latin nyelvtanfolyam"),
                                  10000);
        QCOMPARE(ui(form).Label14->text(), QStringLiteral("első sor második sor harmadik sor"));
        QCOMPARE(ui(form).Label17->text(), QStringLiteral("https://tanfolyam.example.net/"));
        QVERIFY(!stripOf(form)->showsHouseAd());
        QVERIFY(!serverNote(form)->isVisible());
        QCOMPARE(
            server.value(QStringLiteral("SELECT MEGJELENITVE FROM tbl_Hdetes_sum WHERE AZON = 3"))
                .toInt(),
            1);

        // A tick's rotation counts once more; clicking the link line opens the link.
        ui(form).Timer2->setInterval(50);
        QTRY_VERIFY_WITH_TIMEOUT(
            server.value(QStringLiteral("SELECT MEGJELENITVE FROM tbl_Hdetes_sum WHERE AZON = 3"))
                    .toInt() >= 3,
            10000);
        ui(form).Timer2->stop();
        OpenedAddresses opened;
        QTest::mouseClick(ui(form).Label14, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(opened.urls, QStringList{QStringLiteral("https://tanfolyam.example.net/")});
    }

    // Offline, every rotation shows one of the eight house advertisements, all eight in time.
    void houseAdvertisementsOffline() {
        WorkDir wd;
        const Settings settings = settingsFor(nullptr, closedPort());
        TForm1 form(settings);
        QSignalSpy first(stripOf(form), &AdStrip::adShown);
        QVERIFY(form.start());
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(first.count() > 0, 10000);
        QSet<QString> titles;
        for (const HouseAd& ad : settings.houseAds) titles.insert(ad.title);
        QSet<QString> seen;
        for (int i = 0; i < 200 && seen.size() < 8; ++i) {
            QVERIFY(!ui(form).Label13->text().isEmpty());
            QVERIFY(titles.contains(ui(form).Label13->text()));
            const auto& ad = *std::find_if(
                settings.houseAds.begin(), settings.houseAds.end(),
                [&](const HouseAd& a) { return a.title == ui(form).Label13->text(); });
            QCOMPARE(ui(form).Label14->text(), ad.text);
            QCOMPARE(ui(form).Label17->text(), ad.link);
            seen.insert(ui(form).Label13->text());
            QVERIFY(stripOf(form)->showsHouseAd());
            rotate(form);
        }
        QCOMPARE(seen.size(), 8);
        QVERIFY(!serverNote(form)->isVisible());  // offline is no fault of the server
    }

    // A server fault after the check never opens a box nor takes the focus: the strip falls
    // back to a house advertisement and a quiet line says why, with the server's own words in
    // its tooltip. The line goes when the server is usable again.
    void serverFaultIsAQuietNote() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Első"))));
        ProbeHost probe;
        WorkDir wd;
        const Settings settings = settingsFor(&server, probe.port());
        TForm1 form(settings);
        QVERIFY(form.start());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE_WITH_TIMEOUT(ui(form).Label13->text(), QStringLiteral("Első"), 10000);
        ui(form).Timer2->stop();
        ui(form).Edit1->setFocus();
        QVERIFY(
            server.exec(QStringLiteral("ALTER TABLE tbl_Hdetes_sum DROP COLUMN HATRALEVOKLIKK")));
        SeenBox box;
        answerNextBox(&box, QMessageBox::Ok);
        rotate(form);
        QTest::qWait(300);
        box.cancelled = true;
        QVERIFY(!box.seen);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(ui(form).Edit1->hasFocus());
        QVERIFY(serverNote(form)->isVisible());
        QCOMPARE(serverNote(form)->text(), QStringLiteral("Hirdetésszerver nem elérhető"));
        // All of it inside the frame, none of it cut.
        const QLabel* note = serverNote(form);
        QVERIFY(ui(form).GroupBox1->contentsRect().contains(note->geometry()));
        QVERIFY(note->contentsRect().width() >=
                note->fontMetrics().horizontalAdvance(note->text()));
        QVERIFY2(noteReason(form).contains(QStringLiteral("HATRALEVOKLIKK")),
                 qPrintable(noteReason(form)));
        QVERIFY(stripOf(form)->showsHouseAd());
        QStringList houseTitles;
        for (const HouseAd& ad : settings.houseAds) houseTitles << ad.title;
        QVERIFY(houseTitles.contains(ui(form).Label13->text()));

        QVERIFY(server.exec(QStringLiteral(
            "ALTER TABLE tbl_Hdetes_sum ADD COLUMN HATRALEVOKLIKK INT NOT NULL DEFAULT 5")));
        rotate(form);
        QCOMPARE(ui(form).Label13->text(), QStringLiteral("Első"));
        QVERIFY(!serverNote(form)->isVisible());
        QCOMPARE(serverNote(form)->toolTip(), QString());
    }

    // A house advertisement's e-mail link keeps working after a rotation that reached the
    // server and then failed: the strip knows where what it shows came from.
    void houseMailAfterAFailedRotation() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Első"))));
        // Reached, checked and drawn, then the count is refused: a rotation that connected and
        // failed.
        QVERIFY(server.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tbl_Hdetes_sum FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'a számláló zárolva'")));
        server.stop();
        ProbeHost probe;
        WorkDir wd;
        Settings settings = settingsFor(&server, probe.port());
        const QString mail = QStringLiteral("mailto:hirdetes@example.net");
        settings.houseAds.fill(HouseAd{QStringLiteral("Saját"), QStringLiteral("Írjon!"), mail});
        TForm1 form(settings);
        QSignalSpy shown(stripOf(form), &AdStrip::adShown);
        QVERIFY(form.start());
        form.show();
        ui(form).Timer2->stop();
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, 20000);
        QCOMPARE(ui(form).Label17->text(), mail);  // the server is down: a house advertisement

        QVERIFY(server.start());
        SeenBox box;  // the fault's box, where there still is one
        answerNextBox(&box, QMessageBox::Ok);
        rotate(form);
        QTest::qWait(300);
        box.cancelled = true;
        QCOMPARE(ui(form).Label17->text(), mail);
        QVERIFY(serverNote(form)->isVisible());  // it did reach the server, which failed
        OpenedAddresses opened;
        QTest::mouseClick(ui(form).Label17, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(opened.urls, QStringList{mail});
    }

    // A server's error text that looks like HTML is shown as it stands in the note's tooltip:
    // no link to click past the link rule, no image read from a local path.
    void serverErrorIsShownAsPlainText() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Első"))));
        ProbeHost probe;
        WorkDir wd;
        TForm1 form(settingsFor(&server, probe.port()));
        ui(form).Timer2->stop();
        const QStringList messages = {
            QStringLiteral("<a href=\"file:///etc/passwd\">Kattintson ide</a>"),
            QStringLiteral("<img src=\"" QUENDRA_SOURCE_DIR "/resources/icons/quendra-48.png\">"),
            QStringLiteral("<b>vastag</b> <i>dolt</i>"),
        };
        bool first = true;
        for (const QString& message : messages) {
            QString literal = message;
            literal.replace(QLatin1Char('\''), QStringLiteral("''"));
            // The program's own count is what the trigger refuses.
            QVERIFY(
                server.exec(QStringLiteral("CREATE OR REPLACE TRIGGER refuse BEFORE UPDATE ON "
                                           "tbl_Hdetes_sum FOR EACH ROW SIGNAL SQLSTATE '45000' "
                                           "SET MESSAGE_TEXT = '%1'")
                                .arg(literal)));
            if (first) {
                QSignalSpy shown(stripOf(form), &AdStrip::adShown);
                QVERIFY(form.start());
                form.show();
                QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, 10000);
            } else {
                rotate(form);
            }
            first = false;
            QVERIFY(serverNote(form)->isVisible());
            QVERIFY2(noteReason(form).contains(message), qPrintable(noteReason(form)));
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
        }
    }

    // Exit does not wait for a rotation stuck on a server that never answers.
    void exitWithStuckRotation() {
        TestMariaDb server;
        QVERIFY(server.ok());
        ProbeHost probe;
        server.pause();
        WorkDir wd;
        {
            TForm1 form(settingsFor(&server, probe.port()));
            QVERIFY(form.start());  // asks for the first rotation
            form.show();
            QTest::qWait(300);  // the worker is inside the connect now
            SeenBox yes;
            answerNextBox(&yes, QMessageBox::Yes);
            QElapsedTimer t;
            t.start();
            ui(form).Kilps1->trigger();
            QVERIFY(yes.seen);
            // The exit did not wait for the connect's time-out (15 s), only its short wait.
            QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
            QVERIFY(form.adWorkerAbandoned());
            QVERIFY(!QFile::exists(wd.file()));
        }
        server.resume();  // lets the abandoned worker finish before the test process ends
        QTest::qWait(500);
    }
};

QTEST_MAIN(TestAdStrip)
#include "tst_adstrip.moc"
