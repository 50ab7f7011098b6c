// Built-in settings and their override through QUENDRA_CONFIG.
#include <QTemporaryDir>
#include <QTest>

#include "settings.h"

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
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
