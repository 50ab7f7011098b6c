#include "mariadbfixtures.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

TestMariaDb::TestMariaDb() : m_tmp(std::make_unique<QTemporaryDir>()) {
    m_dir = m_tmp->path();
    m_password = QStringLiteral("pw-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                             QLatin1Char('0'));
    bool ok = false;
    const QString out =
        script({QStringLiteral("start"), m_dir, database(), user(), m_password}, &ok);
    m_port = out.trimmed().split(QLatin1Char('\n')).last().toInt();
    m_rootConnection = QStringLiteral("test-root-%1").arg(quintptr(this));
    m_ok = ok && m_port > 0;
}

TestMariaDb::~TestMariaDb() {
    if (QSqlDatabase::contains(m_rootConnection)) {
        QSqlDatabase::database(m_rootConnection, false).close();
        QSqlDatabase::removeDatabase(m_rootConnection);
    }
    script({QStringLiteral("stop"), m_dir});
}

QString TestMariaDb::script(const QStringList& args, bool* ok) const {
    QProcess p;
    p.start(QStringLiteral(QUENDRA_SOURCE_DIR "/scripts/test-mariadb"), args);
    p.waitForFinished(60000);
    const bool done = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok) *ok = done;
    if (!done)
        qWarning("test-mariadb %s failed:\n%s", qPrintable(args.mid(0, 2).join(u' ')),
                 p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

qint64 TestMariaDb::pid() const {
    QFile f(m_dir + QStringLiteral("/server.pid"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

bool TestMariaDb::exec(const QString& sql) {
    // A fresh root connection each time: the server may have been killed or restarted since.
    if (QSqlDatabase::contains(m_rootConnection))
        QSqlDatabase::database(m_rootConnection, false).close();
    QSqlDatabase db = QSqlDatabase::contains(m_rootConnection)
                          ? QSqlDatabase::database(m_rootConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_rootConnection);
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1/sock").arg(m_dir));
    db.setUserName(QStringLiteral("root"));
    db.setDatabaseName(database());
    if (!db.open()) return false;
    for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty()) continue;
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            qWarning("SQL failed: %s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

QVariant TestMariaDb::value(const QString& sql) {
    if (!exec(QStringLiteral("DO 1"))) return QVariant();
    QSqlQuery q(QSqlDatabase::database(m_rootConnection, false));
    if (!q.exec(sql) || !q.next()) return QVariant();
    return q.value(0);
}

void TestMariaDb::stop() {
    script({QStringLiteral("stop"), m_dir});
}

void TestMariaDb::kill() {
    if (const qint64 p = pid()) {
        ::kill(pid_t(p), SIGKILL);
        for (int i = 0; i < 100 && ::kill(pid_t(p), 0) == 0; ++i) QThread::msleep(20);
    }
}

bool TestMariaDb::start() {
    bool ok = false;
    script({QStringLiteral("start"), m_dir}, &ok);
    return ok;
}

void TestMariaDb::pause() {
    ::kill(pid_t(pid()), SIGSTOP);
}
void TestMariaDb::resume() {
    ::kill(pid_t(pid()), SIGCONT);
}

namespace {
QString row(const QStringList& columns, const QStringList& defaults,
            const QMap<QString, QString>& overrides) {
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) values << overrides.value(columns[i], defaults[i]);
    return columns.join(u',') + QStringLiteral(") VALUES (") + values.join(u',');
}
}  // namespace

QString adRowSql(int azon, const QMap<QString, QString>& overrides) {
    const QStringList columns = {QStringLiteral("AZON"),
                                 QStringLiteral("DATKEZD"),
                                 QStringLiteral("DATVEG"),
                                 QStringLiteral("NAPIMEGJKEZDTIME"),
                                 QStringLiteral("NAPIMEGJVEGETIME"),
                                 QStringLiteral("TIP"),
                                 QStringLiteral("VASARNAP"),
                                 QStringLiteral("HETFO"),
                                 QStringLiteral("KEDD"),
                                 QStringLiteral("SZERDA"),
                                 QStringLiteral("CSUTORTOK"),
                                 QStringLiteral("PENTEK"),
                                 QStringLiteral("SZOMBAT"),
                                 QStringLiteral("HATRALEVOKLIKK"),
                                 QStringLiteral("MEGJELENITVE")};
    const QStringList defaults = {QString::number(azon),
                                  QStringLiteral("'2000-01-01'"),
                                  QStringLiteral("'2099-12-31'"),
                                  QStringLiteral("'00:00:00'"),
                                  QStringLiteral("'23:59:59'"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("100"),
                                  QStringLiteral("0")};
    return QStringLiteral("INSERT INTO tbl_Hdetes_sum (") + row(columns, defaults, overrides) +
           QStringLiteral(")");
}

QString adContentSql(int azon, const QString& title, const QMap<QString, QString>& overrides) {
    const QStringList columns = {
        QStringLiteral("AZON"),      QStringLiteral("CIM"),       QStringLiteral("SORA"),
        QStringLiteral("SORB"),      QStringLiteral("SORC"),      QStringLiteral("LINK"),
        QStringLiteral("AMEGJELEN"), QStringLiteral("BMEGJELEN"), QStringLiteral("CMEGJELEN")};
    const QStringList defaults = {QString::number(azon),
                                  QLatin1Char('\'') + title + QLatin1Char('\''),
                                  QStringLiteral("'első sor'"),
                                  QStringLiteral("'második sor'"),
                                  QStringLiteral("'harmadik sor'"),
                                  QStringLiteral("'https://ad%1.example.net/'").arg(azon),
                                  QStringLiteral("1"),
                                  QStringLiteral("1"),
                                  QStringLiteral("1")};
    return QStringLiteral("INSERT INTO tbl_Hdetes (") + row(columns, defaults, overrides) +
           QStringLiteral(")");
}

AdServerParams adServerParams(const TestMariaDb& server, int timeoutS) {
    return {QStringLiteral("127.0.0.1"), server.port(), server.database(), server.user(),
            server.password(),           timeoutS,      timeoutS,          timeoutS};
}

int impressionsOf(TestMariaDb& server, int azon) {
    return server
        .value(QStringLiteral("SELECT MEGJELENITVE FROM tbl_Hdetes_sum WHERE AZON = %1").arg(azon))
        .toInt();
}
