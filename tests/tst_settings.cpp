// Built-in settings and their override through QUENDRA_CONFIG.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "settings.h"
#include "settingserror.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test runs with the settings its runner gives: they must keep the program on loopback.
    void testRunnerPointsOnlyAtLoopback() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("QUENDRA_CONFIG"), "tests must name their settings");
        const Settings s = Settings::load();
        QCOMPARE(s.adServer.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.probe.host, QStringLiteral("127.0.0.1"));
    }

    void builtInValuesAreNeutral() {
        const Settings s = Settings::builtIn();
        QVERIFY(s.maker.email.endsWith(QStringLiteral("example.org")));
        QCOMPARE(s.maker.address, QStringLiteral("1000 Budapest, Példa utca 1."));
        QCOMPARE(s.adServer.port, 3306);
        QCOMPARE(s.adServer.password, QString());
        QCOMPARE(s.probe.port, 80);
        for (const HouseAd& ad : s.houseAds) QVERIFY(!ad.title.isEmpty() && !ad.link.isEmpty());
    }

    void fileOverridesKeyByKey() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "[adserver]\nhost=10.1.2.3\nport=3307\npassword=titok, mas\n"
            "[maker]\naddress=9999 Szeged, Fő tér 2.\n"
            "[housead8]\ntitle=Nyolcadik\n");
        f.close();
        qputenv("QUENDRA_CONFIG", path.toLocal8Bit());
        const Settings s = Settings::load();
        qunsetenv("QUENDRA_CONFIG");
        QCOMPARE(s.adServer.host, QStringLiteral("10.1.2.3"));
        QCOMPARE(s.adServer.port, 3307);
        QCOMPARE(s.adServer.password, QStringLiteral("titok, mas"));
        QCOMPARE(s.maker.address, QStringLiteral("9999 Szeged, Fő tér 2."));
        QCOMPARE(s.houseAds[7].title, QStringLiteral("Nyolcadik"));
        QCOMPARE(s.houseAds[7].link, Settings::builtIn().houseAds[7].link);  // untouched key
        QCOMPARE(s.adServer.database, Settings::builtIn().adServer.database);
    }

    // A named file that cannot be used, or a bad host or port in it, is refused with the file's
    // name and the key; it is never read around or waited on.
    void unusableFileIsRefused_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing file") << "missing" << QByteArray() << ""
                                      << "nem található";
        QTest::newRow("directory") << "directory" << QByteArray() << ""
                                   << "könyvtár";
        QTest::newRow("FIFO") << "fifo" << QByteArray() << ""
                              << "nem közönséges fájl";
        QTest::newRow("binary file") << "file"
                                     << QByteArray(
                                            "\x7f"
                                            "ELF\x02\x01\x01\0\0\0[adserver]\nport=1",
                                            26)
                                     << ""
                                     << "bináris";
        QTest::newRow("not UTF-8")
            << "file" << QByteArray("[maker]\nname=K\xf6nyv Kiad\xf3\n") << ""
            << "UTF-8";
        QTest::newRow("not INI lines") << "file" << QByteArray("[adserver]\nhost 10.0.0.1\n") << ""
                                       << "2. sor";
        QTest::newRow("port above the range")
            << "file" << QByteArray("[adserver]\nport=70000\n") << "[adserver] port"
            << "70000";
        QTest::newRow("port 65536")
            << "file" << QByteArray("[adserver]\nport=65536\n") << "[adserver] port"
            << "65536";
        QTest::newRow("negative port")
            << "file" << QByteArray("[adserver]\nport=-1\n") << "[adserver] port"
            << "-1";
        QTest::newRow("port zero")
            << "file" << QByteArray("[adserver]\nport=0\n") << "[adserver] port"
            << "„0”";
        QTest::newRow("port not a number")
            << "file" << QByteArray("[adserver]\nport=mysql\n") << "[adserver] port"
            << "mysql";
        QTest::newRow("port with a fraction")
            << "file" << QByteArray("[adserver]\nport=3306.5\n") << "[adserver] port"
            << "3306.5";
        QTest::newRow("empty port")
            << "file" << QByteArray("[adserver]\nport=\n") << "[adserver] port"
            << "„”";
        QTest::newRow("empty host")
            << "file" << QByteArray("[adserver]\nhost=\n") << "[adserver] host"
            << "üres";
        QTest::newRow("blank host")
            << "file" << QByteArray("[adserver]\nhost=\"  \"\n") << "[adserver] host"
            << "üres";
        QTest::newRow("probe port")
            << "file" << QByteArray("[probe]\nport=100000\n") << "[probe] port"
            << "100000";
        QTest::newRow("probe host") << "file" << QByteArray("[probe]\nhost=\n") << "[probe] host"
                                    << "üres";
        QTest::newRow("tls neither off nor required")
            << "file" << QByteArray("[adserver]\ntls=require\n") << "[adserver] tls"
            << "require";
    }
    void unusableFileIsRefused() {
        QFETCH(QString, situation);
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("beállítás.ini"));
        if (situation == QLatin1String("directory")) QVERIFY(QDir(dir.path()).mkdir(path));
        if (situation == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (situation == QLatin1String("file")) writeFile(path, content);
        qputenv("QUENDRA_CONFIG", QFile::encodeName(path));
        QString text, file, named;
        bool refused = false;
        QElapsedTimer t;
        t.start();
        try {
            Settings::load();
        } catch (const SettingsError& e) {
            refused = true;
            text = e.text();
            file = e.file();
            named = e.key();
        }
        qunsetenv("QUENDRA_CONFIG");
        QVERIFY2(refused, "the file was accepted");
        QCOMPARE(file, path);
        QCOMPARE(named, key);
        QVERIFY2(text.startsWith(QStringLiteral("Hibás beállítófájl: ") + path), qPrintable(text));
        QVERIFY2(text.contains(key) && text.contains(problem), qPrintable(text));
    }

    // The ends of the port range and a host with blanks around it are accepted.
    void goodValuesAreAccepted() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        writeFile(path,
                  "; megjegyzés\n# másik\n\n[adserver]\nhost = 127.0.0.1 \nport=65535\n"
                  "[probe]\nport=1\n");
        qputenv("QUENDRA_CONFIG", QFile::encodeName(path));
        const Settings s = Settings::load();
        qunsetenv("QUENDRA_CONFIG");
        QCOMPARE(s.adServer.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.adServer.port, 65535);
        QCOMPARE(s.probe.port, 1);
    }

    // A password in a file that the group or others may read is warned about.
    void passwordReadableByOthersIsWarned_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("warned");
        const QByteArray withPassword = "[adserver]\nuser=q\npassword=titok\n";
        QTest::newRow("owner only") << 0600 << withPassword << false;
        QTest::newRow("group may read") << 0640 << withPassword << true;
        QTest::newRow("anyone may read") << 0644 << withPassword << true;
        QTest::newRow("anyone may read, no password")
            << 0644 << QByteArray("[adserver]\nuser=q\npassword=\n") << false;
    }
    void passwordReadableByOthersIsWarned() {
        QFETCH(int, mode);
        QFETCH(QByteArray, content);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        writeFile(path, content);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        qputenv("QUENDRA_CONFIG", QFile::encodeName(path));
        QStringList warnings;
        const Settings s = Settings::load(&warnings);
        qunsetenv("QUENDRA_CONFIG");
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        if (warned) {
            QVERIFY(warnings.first().contains(path));
            QVERIFY(!warnings.first().contains(QStringLiteral("titok")));
        }
        QCOMPARE(s.adServer.user, QStringLiteral("q"));
    }

    // TLS is off unless asked for; the certificate files are taken as paths.
    void tlsKeys_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("ca");
        QTest::newRow("not set") << QByteArray("[adserver]\nhost=h\n") << false << QString();
        QTest::newRow("off") << QByteArray("[adserver]\ntls=off\n") << false << QString();
        QTest::newRow("required with CA")
            << QByteArray(
                   "[adserver]\ntls=required\ntls_ca=/etc/q/ca.pem\ntls_cert=/etc/q/c.pem\n"
                   "tls_key=/etc/q/c.key\n")
            << true << QStringLiteral("/etc/q/ca.pem");
    }
    void tlsKeys() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, required);
        QFETCH(QString, ca);
        QVERIFY(!Settings::builtIn().adServer.tlsRequired);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        Settings s = Settings::builtIn();
        s.overrideFrom(path);
        QCOMPARE(s.adServer.tlsRequired, required);
        QCOMPARE(s.adServer.tlsCa, ca);
        if (!ca.isEmpty()) {
            QCOMPARE(s.adServer.tlsCert, QStringLiteral("/etc/q/c.pem"));
            QCOMPARE(s.adServer.tlsKey, QStringLiteral("/etc/q/c.key"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
