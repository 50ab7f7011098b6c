#include "testsupport.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <csignal>

#include "foldedtable.h"

OpenedAddresses::OpenedAddresses() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "handle");
}

OpenedAddresses::~OpenedAddresses() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void OpenedAddresses::handle(const QUrl& url) {
    urls << url.toString();
}

void answerNextBox(SeenBox* seen, QMessageBox::StandardButton press,
                   std::function<void(QMessageBox*)> inspect) {
    if (seen->cancelled) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        QTimer::singleShot(10, [seen, alive = seen->alive, press, inspect] {
            if (*alive) answerNextBox(seen, press, inspect);
        });
        return;
    }
    if (inspect) inspect(box);
    seen->seen = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->buttons.clear();
    for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
    seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
    QAbstractButton* target = box->button(press);
    QVERIFY2(target, "the box lacks the button the test wants to press");
    target->click();
}

QList<QPair<QString, QString>> shippedEntries() {
    QFile f(QStringLiteral(QUENDRA_LEXICON_TSV));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QPair<QString, QString>> out;
    for (const QString& line :
         QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        out.append({line.left(tab), line.mid(tab + 1)});
    }
    return out;
}

void makeLexicon(const QString& path, const QList<QPair<QString, QString>>& rows, bool foldedCopy) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(
        db,
        "PRAGMA page_size=1024; CREATE TABLE Data (A TEXT(50), B TEXT(650), KERESENDO TEXT(1));"
        "CREATE INDEX ind_keresendo ON Data (KERESENDO); CREATE INDEX ind_A ON Data (A); BEGIN;",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Data VALUES (?, ?, '')", -1, &st, nullptr);
    for (const auto& r : rows) {
        const QByteArray a = r.first.toUtf8(), b = r.second.toUtf8();
        if (r.first.isNull())
            sqlite3_bind_null(st, 1);
        else
            sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        if (r.second.isNull())
            sqlite3_bind_null(st, 2);
        else
            sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (foldedCopy) {
        QString error;
        if (!FoldedTable::build(db, &error)) qWarning("folded copy: %s", qPrintable(error));
    }
    sqlite3_close(db);
}

void makeDatabase(const QString& path, const char* sql) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

bool containsLikeSqlite(const QString& haystack, const QString& needle) {
    auto fold = [](const QString& s) {
        QString out = s;
        for (QChar& c : out)
            if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
        return out;
    };
    return fold(haystack).contains(fold(needle));
}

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

ProbeHost::ProbeHost() : m_thread(new QThread) {
    m_thread->start();
    m_server = new QTcpServer;
    m_server->moveToThread(m_thread);
    QTcpServer* server = m_server;
    QMetaObject::invokeMethod(
        m_server,
        [server, this] {
            server->setMaxPendingConnections(1000);
            server->listen(QHostAddress::LocalHost);
            QObject::connect(server, &QTcpServer::newConnection, server, [server] {
                while (QTcpSocket* s = server->nextPendingConnection()) {
                    s->abort();
                    s->deleteLater();
                }
            });
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

ProbeHost::~ProbeHost() {
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

int closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();  // closed again when s goes
}

WorkDir::WorkDir() : m_dir(std::make_unique<QTemporaryDir>()), m_old(QDir::currentPath()) {
    QDir::setCurrent(m_dir->path());
}

WorkDir::~WorkDir() {
    QDir::setCurrent(m_old);
}

QString WorkDir::path() const {
    return m_dir->path();
}

QString WorkDir::file() const {
    return m_dir->filePath(QStringLiteral("Quendra.db"));
}

QStringList WorkDir::entries() const {
    return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
