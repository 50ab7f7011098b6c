// TLS to the advertisement server and the password never in clear: a private MariaDB with a
// certificate made here, an account that requires TLS, and a fake server that asks for the
// clear-text authentication method.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "adserverrotation.h"
#include "testsupport.h"

namespace {

bool run(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("openssl %s: %s", qPrintable(args.join(u' ')), p.readAll().constData());
        return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fake server of tests/support/clear-password-server.py, for one test.
class ClearPasswordServer {
public:
    ClearPasswordServer(const QString& mode, const QString& record) : m_record(record) {
        m_process.start(
            QStringLiteral("python3"),
            {QStringLiteral(QUENDRA_SOURCE_DIR "/tests/support/clear-password-server.py"), mode,
             record});
        if (m_process.waitForReadyRead(20000)) m_port = m_process.readLine().trimmed().toInt();
    }
    ~ClearPasswordServer() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QByteArray received() const { return readFile(m_record); }
    int connections() const {
        return int(readFile(m_record + QStringLiteral(".log")).count("connection"));
    }

private:
    QProcess m_process;
    QString m_record;
    int m_port = 0;
};

}  // namespace

class TestAdTls : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_certs;
    std::unique_ptr<TestMariaDb> m_server;
    // Its certificate comes from the right CA but names another host.
    std::unique_ptr<TestMariaDb> m_elsewhere;
    ProbeHost m_probe;

    QString cert(const char* name) const { return m_certs.filePath(QLatin1String(name)); }

    AdServerParams params(bool tls, const QString& ca, const TestMariaDb* server = nullptr) const {
        if (!server) server = m_server.get();
        AdServerParams p{QStringLiteral("127.0.0.1"),
                         server->port(),
                         server->database(),
                         server->user(),
                         server->password(),
                         5,
                         5,
                         5};
        p.tlsRequired = tls;
        p.tlsCa = ca;
        return p;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        const QString dir = m_certs.path();
        const QString days = QStringLiteral("2");
        QVERIFY(run(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                          "-out", "ca.pem", "-days", days, "-subj", "/CN=Quendra test CA"}));
        QVERIFY(run(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key",
                          "-out", "other-ca.pem", "-days", days, "-subj", "/CN=Someone else"}));
        QVERIFY(run(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                          "server.csr", "-subj", "/CN=127.0.0.1"}));
        QVERIFY(writeFile(cert("san.cnf"), "subjectAltName=IP:127.0.0.1\n"));
        QVERIFY(run(
            dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                  "-CAcreateserial", "-out", "server.pem", "-days", days, "-extfile", "san.cnf"}));
        QVERIFY(writeFile(cert("server.cnf"),
                          QStringLiteral("[mariadbd]\n"
                                         "innodb_buffer_pool_size = 16M\n"
                                         "ssl_ca = %1\nssl_cert = %2\n"
                                         "ssl_key = %3\n")
                              .arg(cert("ca.pem"), cert("server.pem"), cert("server.key"))
                              .toUtf8()));
        QVERIFY(run(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "elsewhere.key",
                          "-out", "elsewhere.csr", "-subj", "/CN=elsewhere.example"}));
        QVERIFY(writeFile(cert("elsewhere.cnf"), "subjectAltName=DNS:elsewhere.example\n"));
        QVERIFY(run(dir, {"x509", "-req", "-in", "elsewhere.csr", "-CA", "ca.pem", "-CAkey",
                          "ca.key", "-CAcreateserial", "-out", "elsewhere.pem", "-days", days,
                          "-extfile", "elsewhere.cnf"}));
        QVERIFY(writeFile(cert("elsewhere-server.cnf"),
                          QStringLiteral("[mariadbd]\n"
                                         "innodb_buffer_pool_size = 16M\n"
                                         "ssl_ca = %1\nssl_cert = %2\n"
                                         "ssl_key = %3\n")
                              .arg(cert("ca.pem"), cert("elsewhere.pem"), cert("elsewhere.key"))
                              .toUtf8()));
        qputenv("TEST_MARIADB_OPTIONS", cert("server.cnf").toLocal8Bit());
        m_server = std::make_unique<TestMariaDb>();
        qputenv("TEST_MARIADB_OPTIONS", cert("elsewhere-server.cnf").toLocal8Bit());
        m_elsewhere = std::make_unique<TestMariaDb>();
        qunsetenv("TEST_MARIADB_OPTIONS");
        QVERIFY(m_server->ok());
        QVERIFY(m_elsewhere->ok());
        QVERIFY(m_elsewhere->exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Máshol"))));
        QVERIFY(
            m_server->exec(QStringLiteral("ALTER USER 'quendra'@'localhost' REQUIRE SSL; "
                                          "ALTER USER 'quendra'@'%' REQUIRE SSL")));
        QVERIFY(m_server->exec(adRowSql(1) + u';' + adContentSql(1, QStringLiteral("Titkosítva"))));
    }

    void cleanupTestCase() {
        m_server.reset();
        m_elsewhere.reset();
    }

    // With tls=required the connection is encrypted or not made; with a CA the server's
    // certificate must be signed by it and name the host. The account refuses any connection
    // without TLS. Whether refused for the signature or for the name, the reason says that the
    // certificate was checked: the client library checks the signature whenever it has a CA,
    // and only the verification option checks the name.
    void requiredAndVerified_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("connects");
        QTest::newRow("off: the account refuses") << false << QString() << false << false;
        QTest::newRow("required, no CA") << true << QString() << false << true;
        QTest::newRow("required, the server's CA")
            << true << QStringLiteral("ca.pem") << false << true;
        QTest::newRow("required, another CA")
            << true << QStringLiteral("other-ca.pem") << false << false;
        QTest::newRow("required, the server's CA, another host's certificate")
            << true << QStringLiteral("ca.pem") << true << false;
    }
    void requiredAndVerified() {
        QFETCH(bool, tls);
        QFETCH(QString, ca);
        QFETCH(bool, elsewhere);
        QFETCH(bool, connects);
        TestMariaDb* server = elsewhere ? m_elsewhere.get() : m_server.get();
        const int before =
            server->value(QStringLiteral("SELECT MEGJELENITVE FROM tbl_Hdetes_sum WHERE AZON = 1"))
                .toInt();
        AdServerRotation rotation(
            params(tls, ca.isEmpty() ? QString() : cert(ca.toLatin1().constData()), server),
            {QStringLiteral("127.0.0.1"), m_probe.port(), 2000});
        const RotationResult r = rotation.rotate();
        QCOMPARE(r.conn, connects);
        QCOMPARE(r.shown, connects);
        QCOMPARE(rotation.link().encrypted(), connects);
        if (connects) {
            QCOMPARE(r.title, QStringLiteral("Titkosítva"));
        } else {
            QVERIFY(!rotation.link().lastConnectError().isEmpty());
            if (!ca.isEmpty())
                QVERIFY2(
                    rotation.link().lastConnectError().contains(QLatin1String("TLS/SSL error")),
                    qPrintable(rotation.link().lastConnectError()));
            QVERIFY(!rotation.link().lastConnectError().contains(m_server->password()));
        }
        const int after =
            server->value(QStringLiteral("SELECT MEGJELENITVE FROM tbl_Hdetes_sum WHERE AZON = 1"))
                .toInt();
        QCOMPARE(after - before, connects ? 1 : 0);
    }

    // A server that asks for the password in clear, in its greeting or by switching methods,
    // never receives it, and with tls=required such a server (it offers no TLS) is refused.
    // Qt's own driver, asked the same, sends it: the fake server works.
    void passwordNeverInClear_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("withCa");
        for (const char* mode : {"greeting", "switch"}) {
            QTest::addRow("%s asks, TLS off", mode) << mode << false << false;
            QTest::addRow("%s asks, TLS required", mode) << mode << true << false;
            QTest::addRow("%s asks, TLS required with CA", mode) << mode << true << true;
        }
    }
    void passwordNeverInClear() {
        QFETCH(QString, mode);
        QFETCH(bool, tls);
        QFETCH(bool, withCa);
        QTemporaryDir dir;
        const QString password =
            QStringLiteral("Titok-%1-jelszo").arg(QCoreApplication::applicationPid());
        ClearPasswordServer fake(mode, dir.filePath(QStringLiteral("received")));
        QVERIFY(fake.port() > 0);
        AdServerParams p{QStringLiteral("127.0.0.1"),
                         fake.port(),
                         QStringLiteral("hirdetes"),
                         QStringLiteral("quendra"),
                         password,
                         5,
                         5,
                         5};
        p.tlsRequired = tls;
        if (withCa) p.tlsCa = cert("ca.pem");
        AdServerRotation rotation(p, {QStringLiteral("127.0.0.1"), m_probe.port(), 2000});
        const RotationResult r = rotation.rotate();
        QVERIFY(!r.conn);
        QVERIFY(!rotation.link().isConnected());
        QTRY_COMPARE(fake.connections(), 1);
        QVERIFY2(!fake.received().contains(password.toUtf8()), fake.received().constData());

        if (mode != QLatin1String("greeting") || tls) return;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("control"));
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(fake.port());
            db.setUserName(QStringLiteral("quendra"));
            db.setPassword(password);
            db.setConnectOptions(
                QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=5"));
            QVERIFY(!db.open());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("control"));
        QVERIFY(fake.received().contains(password.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestAdTls)
#include "tst_adtls.moc"
