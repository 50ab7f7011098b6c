// Built-in settings and their override through QUENDRA_CONFIG.
#include <QTemporaryDir>
#include <QTest>

#include "settings.h"

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        QTest::newRow("anything but off requires")
            << QByteArray("[adserver]\ntls=require\n") << true << QString();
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
