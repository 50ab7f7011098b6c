// Built-in settings and their override through QUENDRA_CONFIG.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "settings.h"
#include "settingserror.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What Settings::load() made of the file QUENDRA_CONFIG names.
struct Outcome {
    bool refused = false;
    QString text, file, key;
};

// Runs Settings::load() in a child that a 5 s alarm ends: an open or read that waits (on a
// FIFO, say) fails the test at once instead of holding it until the test runner's time-out.
// False when the child did not finish by itself.
bool loadInChild(Outcome* outcome) {
    int report[2];
    if (::pipe(report) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::alarm(5);
        QByteArray out = "accepted";
        try {
            Settings::load();
        } catch (const SettingsError& e) {
            out = "refused\n" + e.text().toUtf8() + '\n' + e.file().toUtf8() + '\n' +
                  e.key().toUtf8();
        }
        (void)!::write(report[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return false;
    const QList<QByteArray> parts = got.split('\n');
    outcome->refused = parts.value(0) == "refused";
    outcome->text = QString::fromUtf8(parts.value(1));
    outcome->file = QString::fromUtf8(parts.value(2));
    outcome->key = QString::fromUtf8(parts.value(3));
    return true;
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
        // A typo in a key or a group, or a key given again later, would otherwise be skipped
        // or win without a word, and leave the link in clear text.
        for (const char* key : {"TLS", "Tls", "tsl"})
            QTest::newRow(qPrintable(QStringLiteral("misspelt key %1").arg(QLatin1String(key))))
                << "file" << QByteArray("[adserver]\n") + key + "=required\n"
                << QStringLiteral("[adserver] %1").arg(QLatin1String(key)) << "ismeretlen kulcs";
        QTest::newRow("group written [AdServer]")
            << "file" << QByteArray("[AdServer]\ntls=required\n") << "[AdServer]"
            << "ismeretlen szakasz";
        QTest::newRow("unknown group") << "file" << QByteArray("[proxy]\nhost=h\n") << "[proxy]"
                                       << "ismeretlen szakasz";
        QTest::newRow("key given twice")
            << "file" << QByteArray("[adserver]\ntls=required\nhost=h\ntls=off\n")
            << "[adserver] tls"
            << "kétszer szerepel (a(z) 2. és a(z) 4. sorban)";
        QTest::newRow("key given twice, group repeated")
            << "file" << QByteArray("[probe]\nhost=a\n[adserver]\nport=1\n[probe]\nhost=b\n")
            << "[probe] host"
            << "kétszer";
        QTest::newRow("key outside any group") << "file" << QByteArray("host=10.0.0.1\n") << "host"
                                               << "nem áll szakaszban";
        QTest::newRow("a bad host")
            << "file" << QByteArray("[adserver]\nhost=@Invalid()\n") << "[adserver] host"
            << "nem gépnév";
        QTest::newRow("host with a blank inside")
            << "file" << QByteArray("[probe]\nhost=www.example .org\n") << "[probe] host"
            << "nem gépnév";
        // TLS options without tls=required are refused, not taken to imply it.
        for (const char* key : {"tls_ca", "tls_cert", "tls_key"})
            QTest::newRow(qPrintable(QStringLiteral("%1 without tls").arg(QLatin1String(key))))
                << "file" << QByteArray("[adserver]\n") + key + "=@DIR@/present.pem\n"
                << QStringLiteral("[adserver] %1").arg(QLatin1String(key)) << "tls=required";
        QTest::newRow("tls_ca with tls=off")
            << "file" << QByteArray("[adserver]\ntls=off\ntls_ca=@DIR@/present.pem\n")
            << "[adserver] tls_ca"
            << "tls=required";
        QTest::newRow("missing CA file")
            << "file" << QByteArray("[adserver]\ntls=required\ntls_ca=@DIR@/nincs.pem\n")
            << "[adserver] tls_ca"
            << "nincs.pem”: nem található";
        QTest::newRow("CA names a directory")
            << "file" << QByteArray("[adserver]\ntls=required\ntls_ca=@DIR@\n")
            << "[adserver] tls_ca"
            << "könyvtár";
        QTest::newRow("missing client key")
            << "file"
            << QByteArray(
                   "[adserver]\ntls=required\ntls_cert=@DIR@/present.pem\ntls_key=@DIR@/k.pem\n")
            << "[adserver] tls_key"
            << "nem található";
        // Blanks after a password are dropped by any reader; the user is told how to keep them.
        QTest::newRow("password followed by a blank")
            << "file" << QByteArray("[adserver]\npassword=titok \n") << "[adserver] password"
            << "idézőjelek közé";
        QTest::newRow("file above 1 MiB")
            << "file" << QByteArray("[maker]\nname=") + QByteArray(1024 * 1024, 'x') + "\n"
            << ""
            << "túl nagy";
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
        if (situation == QLatin1String("file"))
            writeFile(path, QByteArray(content).replace("@DIR@", QFile::encodeName(dir.path())));
        writeFile(dir.filePath(QStringLiteral("present.pem")), "-----BEGIN CERTIFICATE-----\n");
        qputenv("QUENDRA_CONFIG", QFile::encodeName(path));
        // Refused at once, never waited on: the child ends by itself within its 5 s.
        Outcome o;
        const bool finished = loadInChild(&o);
        qunsetenv("QUENDRA_CONFIG");
        QVERIFY2(finished, "loading the settings waited on the file instead of refusing it");
        const QString text = o.text, file = o.file, named = o.key;
        const bool refused = o.refused;
        QVERIFY2(refused, "the file was accepted");
        QVERIFY2(!text.contains(QStringLiteral("titok")), "the password reached the message");
        QCOMPARE(file, path);
        QCOMPARE(named, key);
        QVERIFY2(text.startsWith(QStringLiteral("Hibás beállítófájl: ") + path), qPrintable(text));
        QVERIFY2(text.contains(key) && text.contains(problem), qPrintable(text));
    }

    // Values are taken as written: what a reader such as QSettings would turn into a list, cut
    // at a comment, unescape or unquote stays exactly as it stands. Only a value wholly inside
    // double quotes loses those two quotes, so that blanks at its ends can be kept.
    void valuesAreTakenLiterally_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("value");
        QTest::newRow("comma") << QByteArray("Se,cret") << "Se,cret";
        QTest::newRow("comma and blank") << QByteArray("titok, mas") << "titok, mas";
        QTest::newRow("semicolon") << QByteArray("ab;cd") << "ab;cd";
        QTest::newRow("semicolon after a blank") << QByteArray("ab ;cd") << "ab ;cd";
        QTest::newRow("hash") << QByteArray("#nem megjegyzés") << "#nem megjegyzés";
        QTest::newRow("backslash") << QByteArray("a\\b\\n") << "a\\b\\n";
        QTest::newRow("inner quote") << QByteArray("a\"b") << "a\"b";
        QTest::newRow("leading quote only") << QByteArray("\"ab") << "\"ab";
        QTest::newRow("quoted, blanks kept") << QByteArray("\" titok \"") << " titok ";
        QTest::newRow("quoted, comma") << QByteArray("\"Se,cret\"") << "Se,cret";
        QTest::newRow("equals sign") << QByteArray("a=b") << "a=b";
        QTest::newRow("at sign form") << QByteArray("@Invalid()") << "@Invalid()";
        QTest::newRow("percent") << QByteArray("%U0041") << "%U0041";
        QTest::newRow("blanks around the sign") << QByteArray("  titok") << "titok";
        QTest::newRow("long line") << QByteArray(5000, 'z') << QString(5000, QLatin1Char('z'));
    }
    void valuesAreTakenLiterally() {
        QFETCH(QByteArray, written);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        writeFile(path, "[adserver]\npassword=" + written + "\n[maker]\naddress=" + written +
                            "\r\n[housead3]\ntext = " + written + "\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        qputenv("QUENDRA_CONFIG", QFile::encodeName(path));
        const Settings s = Settings::load();
        qunsetenv("QUENDRA_CONFIG");
        QCOMPARE(s.adServer.password, value);
        QCOMPARE(s.maker.address, value);
        QCOMPARE(s.houseAds[2].text, value);
    }

    // The settings file's name is used as the system gives it: a directory whose name is not
    // UTF-8 (an old Latin-2 "könyvek") holds a file that is found and read.
    void fileInADirectoryNamedInLatin2() {
        QTemporaryDir parent;
        const QByteArray raw = QFile::encodeName(parent.path()) + "/k\xf6nyvek";
        QCOMPARE(::mkdir(raw.constData(), 0755), 0);
        const QByteArray path = raw + "/q.ini";
        FILE* out = std::fopen(path.constData(), "w");
        QVERIFY(out);
        std::fputs("[adserver]\nhost=10.9.8.7\n", out);
        std::fclose(out);
        qputenv("QUENDRA_CONFIG", path);
        const Settings s = Settings::load();
        qunsetenv("QUENDRA_CONFIG");
        QCOMPARE(s.adServer.host, QStringLiteral("10.9.8.7"));
        QCOMPARE(::unlink(path.constData()), 0);
        QCOMPARE(::rmdir(raw.constData()), 0);
    }

    // With tls=required, files that are there and readable are taken.
    void tlsFilesThatExistAreTaken() {
        QTemporaryDir dir;
        for (const char* name : {"ca.pem", "c.pem", "c.key"})
            writeFile(dir.filePath(QLatin1String(name)), "-----BEGIN-----\n");
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        writeFile(path, QStringLiteral("[adserver]\ntls=required\ntls_ca=%1/ca.pem\n"
                                       "tls_cert=%1/c.pem\ntls_key=%1/c.key\n")
                            .arg(dir.path())
                            .toUtf8());
        qputenv("QUENDRA_CONFIG", QFile::encodeName(path));
        const Settings s = Settings::load();
        qunsetenv("QUENDRA_CONFIG");
        QVERIFY(s.adServer.tlsRequired);
        QCOMPARE(s.adServer.tlsCa, dir.filePath(QStringLiteral("ca.pem")));
        QCOMPARE(s.adServer.tlsKey, dir.filePath(QStringLiteral("c.key")));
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
