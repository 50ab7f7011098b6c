#include "testsupport.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <csignal>

#include "lexiconschema.h"
#include "lexiconstore.h"
#include "settings.h"

namespace {

template <typename T>
T* named(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QLatin1String(name));
    if (!found) qFatal("no control named %s", name);
    return found;
}

}  // namespace

MainControls ui(const QWidget& form) {
    return MainControls{
        named<QGroupBox>(form, "GroupBox1"),     named<QLabel>(form, "Label13"),
        named<QLabel>(form, "Label14"),          named<QLabel>(form, "Label17"),
        named<QTabWidget>(form, "PageControl1"), named<QTableView>(form, "DBGrid1"),
        named<QLineEdit>(form, "Edit1"),         named<QPushButton>(form, "BitBtn1"),
        named<QPushButton>(form, "BitBtn2"),     named<QLabel>(form, "Label12"),
        named<QMenu>(form, "Lehetsgek1"),        named<QAction>(form, "Lexikon1"),
        named<QAction>(form, "Keress1"),         named<QAction>(form, "Bemutatkozs1"),
        named<QAction>(form, "Kilps1"),          named<QTimer>(form, "Timer2")};
}

QObject* control(const QObject& root, const QString& name) {
    return root.findChild<QObject*>(name);
}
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

namespace {

// A fixture that silently failed to build its file would let a test pass or fail for the wrong
// reason: every SQLite call is checked, and a failure ends the test run with SQLite's message.
void sqliteCheck(int rc, sqlite3* db, const char* what, int expected = SQLITE_OK) {
    if (rc != expected)
        qFatal("test fixture: %s failed: %s", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

sqlite3* createDatabase(const QString& path) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (!db) qFatal("test fixture: cannot create %s", qPrintable(path));
    return db;
}

void execAll(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
        qFatal("test fixture: %s failed: %s", sql, err ? err : "?");
}

void bindText(sqlite3* db, sqlite3_stmt* st, int column, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    sqliteCheck(value.isNull() ? sqlite3_bind_null(st, column)
                               : sqlite3_bind_text(st, column, bytes.constData(), int(bytes.size()),
                                                   SQLITE_TRANSIENT),
                db, "bind");
}

}  // namespace

void makeLexicon(const QString& path, const QList<QPair<QString, QString>>& rows, bool foldedCopy) {
    sqlite3* db = createDatabase(path);
    execAll(db, ("PRAGMA page_size=" + QByteArray::number(LexiconSchema::kPageSize)).constData());
    execAll(db, LexiconSchema::kCreateTable);
    for (const char* index : LexiconSchema::kCreateIndexes) execAll(db, index);
    execAll(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqliteCheck(sqlite3_prepare_v2(db, LexiconSchema::kInsert, -1, &st, nullptr), db, "prepare");
    for (const auto& r : rows) {
        bindText(db, st, 1, r.first);
        bindText(db, st, 2, r.second);
        sqliteCheck(sqlite3_step(st), db, "insert", SQLITE_DONE);
        sqliteCheck(sqlite3_reset(st), db, "reset");
    }
    sqliteCheck(sqlite3_finalize(st), db, "finalize");
    execAll(db, "COMMIT");
    if (foldedCopy) {
        QString error;
        if (!FoldedTable::build(db, &error))
            qFatal("test fixture: folded copy: %s", qPrintable(error));
    }
    sqliteCheck(sqlite3_close(db), nullptr, "close");
}

OpenedLexicon::OpenedLexicon(const QList<QPair<QString, QString>>& rows, bool foldedCopy)
    : m_dir(std::make_unique<QTemporaryDir>()) {
    const QString image = m_dir->filePath(QStringLiteral("image.db"));
    makeLexicon(image, rows, foldedCopy);
    m_store = std::make_unique<LexiconStore>(image);
    QDir(m_dir->path()).mkdir(QStringLiteral("run"));
    ok = m_store->writeOut(m_dir->filePath(QStringLiteral("run"))) == LexiconStore::Result::Ok &&
         m_store->connect() == LexiconStore::Result::Ok;
}

OpenedLexicon::~OpenedLexicon() = default;

QSqlDatabase OpenedLexicon::db() const {
    return m_store->database();
}

void makeDatabase(const QString& path, const char* sql) {
    sqlite3* db = createDatabase(path);
    execAll(db, sql);
    sqliteCheck(sqlite3_close(db), nullptr, "close");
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

Settings offlineSettings() {
    Settings s = Settings::builtIn();
    s.adServer.host = QStringLiteral("127.0.0.1");
    s.adServer.port = 1;
    s.probe.host = QStringLiteral("127.0.0.1");
    s.probe.port = 1;
    return s;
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
