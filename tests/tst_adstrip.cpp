// The advertisement strip in the real main window, against a real MariaDB server.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "adrotationthread.h"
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
        form.show();
        QTRY_COMPARE_WITH_TIMEOUT(ui(form).Label13->text(), QStringLiteral("Latin nyelvtanfolyam"),
                                  10000);
        QCOMPARE(ui(form).Label14->text(), QStringLiteral("első sor második sor harmadik sor"));
        QCOMPARE(ui(form).Label17->text(), QStringLiteral("https://tanfolyam.example.net/"));
        QVERIFY(form.v_conn);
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
        form.show();
        QSet<QString> titles;
        for (const HouseAd& ad : settings.houseAds) titles.insert(ad.title);
        QSet<QString> seen;
        for (int i = 0; i < 200 && seen.size() < 8; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(!form.adRotator()->busy(), 10000);
            QTRY_VERIFY(!ui(form).Label13->text().isEmpty());
            QVERIFY(titles.contains(ui(form).Label13->text()));
            const auto& ad = *std::find_if(
                settings.houseAds.begin(), settings.houseAds.end(),
                [&](const HouseAd& a) { return a.title == ui(form).Label13->text(); });
            QCOMPARE(ui(form).Label14->text(), ad.text);
            QCOMPARE(ui(form).Label17->text(), ad.link);
            seen.insert(ui(form).Label13->text());
            form.ShowNextAd();
        }
        QCOMPARE(seen.size(), 8);
        QVERIFY(!form.v_conn);
    }

    // A server fault after the check reaches the error box; the strip keeps what it showed.
    void errorAfterCheckShowsBox() {
        TestMariaDb server;
        QVERIFY(server.ok());
        QVERIFY(server.exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Első"))));
        ProbeHost probe;
        WorkDir wd;
        TForm1 form(settingsFor(&server, probe.port()));
        form.show();
        QTRY_COMPARE_WITH_TIMEOUT(ui(form).Label13->text(), QStringLiteral("Első"), 10000);
        QVERIFY(
            server.exec(QStringLiteral("ALTER TABLE tbl_Hdetes_sum DROP COLUMN HATRALEVOKLIKK")));
        SeenBox box;
        answerNextBox(&box, QMessageBox::Ok);
        form.ShowNextAd();
        QTRY_VERIFY_WITH_TIMEOUT(box.seen, 10000);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Hirdetés: ")) &&
                     box.text.contains(QStringLiteral("HATRALEVOKLIKK")),
                 qPrintable(box.text));
        QCOMPARE(ui(form).Label13->text(), QStringLiteral("Első"));
    }

    // A server's error text that looks like HTML is shown as it stands: no link to click past
    // the link rule, no image read from a local path while the box is laid out.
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
            SeenBox box;
            Qt::TextFormat format = Qt::AutoText;
            QString labelText;
            Qt::TextFormat labelFormat = Qt::AutoText;
            answerNextBox(&box, QMessageBox::Ok, [&](QMessageBox* b) {
                format = b->textFormat();
                if (auto* l = b->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                    labelText = l->text();
                    labelFormat = l->textFormat();
                }
            });
            if (first)
                form.show();
            else
                form.ShowNextAd();
            first = false;
            QTRY_VERIFY_WITH_TIMEOUT(box.seen, 10000);
            QVERIFY2(
                box.text.startsWith(QStringLiteral("Hirdetés: ")) && box.text.contains(message),
                qPrintable(box.text));
            QCOMPARE(format, Qt::PlainText);
            QCOMPARE(labelFormat, Qt::PlainText);
            QCOMPARE(labelText, box.text);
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
            form.show();
            QTRY_VERIFY(form.adRotator()->busy());
            QTest::qWait(300);  // the worker is inside the connect now
            SeenBox yes;
            answerNextBox(&yes, QMessageBox::Yes);
            QElapsedTimer t;
            t.start();
            ui(form).Kilps1->trigger();
            QVERIFY(yes.seen);
            QVERIFY(form.adWorkerAbandoned());
            QVERIFY(!QFile::exists(wd.file()));
        }
        server.resume();  // lets the abandoned worker finish before the test process ends
        QTest::qWait(500);
    }
};

QTEST_MAIN(TestAdStrip)
#include "tst_adstrip.moc"
