// Measurement driver for bench/run. Every figure is a ratio against a floor measured in the
// same run: a bare Qt window, the SQLite C API on the same file, the small lexicon, an idle
// window. Prints markdown table rows.
//
// clang-format off
//   quendra-bench startup QUENDRA BARE RUNS
//   quendra-bench search DB RUNS
//   quendra-bench forgiving DB RUNS                  forgiving vs written search, and the
//                                                    SQL-function way beside them
//   quendra-bench foldtable-cost DB RUNS             what the folded table adds to the image
//   quendra-bench scroll-marks DB RUNS               longest frame scrolling the grid, matches
//                                                    highlighted vs not highlighted
//   quendra-bench memory DB                          one process per lexicon; prints
//                                                    "rss-startup KB rss-end KB"
//   quendra-bench responsive MODE SECONDS [CONFIG]   MODE: idle | probe-blackhole |
//                                                    server-silent | server-sigstop |
//                                                    any other name: the server in CONFIG
//   quendra-bench rotation CONFIG ROTATIONS [whole]  time, memory and traffic of rotations
// clang-format on
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "adserverrotation.h"
#include "adrotationthread.h"
#include "adstrip.h"
#include "countingmeter.h"
#include "foldedtable.h"
#include "foldsqlfunction.h"
#include "lexiconmodel.h"
#include "lexiconstore.h"
#include "loopback.h"
#include "settings.h"
#include "textfold.h"
#include "tform1.h"

namespace {

qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void row(const QString& what, double ours, double floor, const QString& unit, const QString& goal) {
    std::printf("| %s | %.2f %s | %.2f %s | %.2f× | %s |\n", qPrintable(what), ours,
                qPrintable(unit), floor, qPrintable(unit), floor > 0 ? ours / floor : 0.0,
                qPrintable(goal));
    std::fflush(stdout);
}

QString offlineConfig(const QString& dir) {
    const QString path = dir + QStringLiteral("/offline.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(
        QStringLiteral("[probe]\nhost=127.0.0.1\nport=%1\n[adserver]\nhost=127.0.0.1\nport=%2\n")
            .arg(closedPort())
            .arg(closedPort())
            .toUtf8());
    return path;
}

// The grid's rows, as the window lists them.
LexiconModel* lexiconOf(const QWidget& form) {
    return qobject_cast<LexiconModel*>(
        form.findChild<QTableView*>(QStringLiteral("DBGrid1"))->model());
}

// The main window on a given lexicon, offline, in a working directory of its own.
struct OfflineWindow {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;

    explicit OfflineWindow(const QString& image) {
        QDir::setCurrent(dir.path());
        Settings settings = Settings::builtIn();
        settings.probe = {QStringLiteral("127.0.0.1"), closedPort()};
        form = std::make_unique<TForm1>(settings, image);
        started = form->start();
        if (started) form->show();
    }
    bool ok() const { return started; }
    bool started = false;
};

// The window's controls, found by their object names.
struct Controls {
    explicit Controls(const QWidget& form)
        : Edit1(form.findChild<QLineEdit*>(QStringLiteral("Edit1"))),
          BitBtn1(form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))),
          DBGrid1(form.findChild<QTableView*>(QStringLiteral("DBGrid1"))),
          Label12(form.findChild<QLabel*>(QStringLiteral("Label12"))),
          Timer2(form.findChild<QTimer*>(QStringLiteral("Timer2"))) {}
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QTableView* DBGrid1;
    QLabel* Label12;
    QTimer* Timer2;
};

// ---- start-up -------------------------------------------------------------------------------

double firstPaintMs(const QString& program, const QString& workDir, const QString& config,
                    const QStringList& args = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUENDRA_FIRST_PAINT_MODULE));
    env.insert(QStringLiteral("QUENDRA_CONFIG"), config);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    const qint64 start = monotonicNs();
    p.start(QFileInfo(program).absoluteFilePath(), args);
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    const int at = out.indexOf("first-paint ");
    if (at < 0) {
        std::fprintf(stderr, "%s: no first paint: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return -1;
    }
    const qint64 painted = out.mid(at + 12).trimmed().toLongLong();
    QFile::remove(workDir + QStringLiteral("/Quendra.db"));
    return double(painted - start) / 1e6;
}

int startup(const QString& quendra, const QString& bare, int runs) {
    QTemporaryDir dir;
    const QString config = offlineConfig(dir.path());
    std::vector<double> ours, floor, withText;
    const QStringList text{QStringLiteral("--text")};
    firstPaintMs(quendra, dir.path(), config);  // warm the file cache for all three
    firstPaintMs(bare, dir.path(), config);
    firstPaintMs(bare, dir.path(), config, text);
    for (int i = 0; i < runs; ++i) {
        ours.push_back(firstPaintMs(quendra, dir.path(), config));
        floor.push_back(firstPaintMs(bare, dir.path(), config));
        withText.push_back(firstPaintMs(bare, dir.path(), config, text));
    }
    row(QStringLiteral("start-up to first paint (offline, shipped lexicon) vs bare QMainWindow"),
        median(ours), median(floor), QStringLiteral("ms"), QStringLiteral("≤ 1.3×"));
    row(QStringLiteral("start-up to first paint vs bare QMainWindow showing one label"),
        median(ours), median(withText), QStringLiteral("ms"), QStringLiteral("(reference)"));
    return 0;
}

// ---- search ---------------------------------------------------------------------------------

double sqliteSearchMs(sqlite3* db, const QString& text, qint64* count) {
    const QByteArray pattern = (QLatin1Char('%') + text + QLatin1Char('%')).toUtf8();
    const qint64 t0 = monotonicNs();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM (Select * FROM Data WHERE A like ?1 or B like ?1) A",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) *count = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "Select * FROM Data WHERE A like ?1 or B like ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    size_t bytes = 0;
    for (int i = 0; i < 50 && sqlite3_step(st) == SQLITE_ROW; ++i) {
        for (int c = 0; c < 3; ++c)
            bytes += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0);
    }
    sqlite3_finalize(st);
    const qint64 t1 = monotonicNs();
    (void)bytes;
    return double(t1 - t0) / 1e6;
}

int search(const QString& image, int runs) {
    OfflineWindow window(image);
    if (!window.ok()) return 1;
    TForm1& form = *window.form;
    const Controls controls(form);
    QApplication::processEvents();
    const qint64 rows = lexiconOf(form)->recordCount();

    sqlite3* db = nullptr;
    sqlite3_open_v2(
        QFile::encodeName(QDir::current().filePath(QLatin1String(LexiconStore::kFileName)))
            .constData(),
        &db, SQLITE_OPEN_READONLY, nullptr);
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("many hits"), QStringLiteral("us")},
        {QStringLiteral("few hits"), QStringLiteral("Semmelweis")},
        {QStringLiteral("no hits"), QStringLiteral("qqxqq")}};
    for (const auto& [label, text] : texts) {
        std::vector<double> ours, floor;
        qint64 expected = 0;
        for (int i = 0; i < runs; ++i) {
            controls.Edit1->setText(text);
            const qint64 t0 = monotonicNs();
            controls.BitBtn1->click();
            // The first screen of rows, as the grid reads them (drawing them is not counted,
            // as the floor draws nothing either).
            const int visible = controls.DBGrid1->viewport()->height() /
                                    controls.DBGrid1->verticalHeader()->defaultSectionSize() +
                                1;
            for (int r = 0; r < qMin(visible, lexiconOf(form)->rowCount()); ++r) {
                lexiconOf(form)->data(lexiconOf(form)->index(r, 0));
                lexiconOf(form)->data(lexiconOf(form)->index(r, 1));
            }
            ours.push_back(double(monotonicNs() - t0) / 1e6);
            floor.push_back(sqliteSearchMs(db, text, &expected));
        }
        if (controls.Label12->text().toLongLong() != expected) {
            std::fprintf(stderr, "count mismatch for %s: %s vs %lld\n", qPrintable(text),
                         qPrintable(controls.Label12->text()), static_cast<long long>(expected));
            return 1;
        }
        row(QStringLiteral("search, %1 rows, %2 (%3)").arg(rows).arg(label).arg(expected),
            median(ours), median(floor), QStringLiteral("ms"), QStringLiteral("≤ 1.2×"));
    }
    sqlite3_close(db);
    return 0;
}

// ---- forgiving search ----------------------------------------------------------------------

// The lexicon written out and opened as the program does it, in a directory of its own.
struct OpenedStore {
    QTemporaryDir dir;
    LexiconStore store;
    bool ok = false;
    explicit OpenedStore(const QString& image) : store(image) {
        ok = store.writeOut(dir.path()) == LexiconStore::Result::Ok &&
             store.connect() == LexiconStore::Result::Ok;
    }
};

constexpr int kScreenRows = 30;

// A search as the grid runs it: the count and the first screen of rows from the model.
double modelSearchMs(LexiconModel& model, const QSqlDatabase& db, const LexiconQuery& query,
                     qint64* count) {
    const qint64 t0 = monotonicNs();
    if (!model.open(db, query)) {
        std::fprintf(stderr, "search failed: %s\n", qPrintable(model.lastError()));
        std::exit(1);
    }
    for (int r = 0; r < qMin(kScreenRows, model.rowCount()); ++r) {
        model.data(model.index(r, 0));
        model.data(model.index(r, 1));
    }
    *count = model.recordCount();
    return double(monotonicNs() - t0) / 1e6;
}

// The other way measured: no folded copy, the rows folded by an SQL function as they are read
// (the design the folded table replaced; the program no longer has it).
double functionSearchMs(const QSqlDatabase& db, const QString& text, qint64* count) {
    const QString folded = TextFold::foldSearchText(text);
    const qint64 t0 = monotonicNs();
    QSqlQuery c(db);
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT COUNT(*) FROM Data WHERE quendra_fold_match(?, A, B)"));
    c.addBindValue(folded);
    if (c.exec() && c.next()) *count = c.value(0).toLongLong();
    c.finish();
    QSqlQuery page(db);
    page.setForwardOnly(true);
    page.prepare(
        QStringLiteral("SELECT rowid, A, B FROM Data WHERE rowid > ? AND quendra_fold_match(?, A, "
                       "B) ORDER BY rowid LIMIT 50"));
    page.addBindValue(std::numeric_limits<qint64>::min());
    page.addBindValue(folded);
    page.exec();
    std::vector<QString> rows;
    for (int i = 0; i < kScreenRows && page.next(); ++i) {
        rows.push_back(page.value(1).toString());
        rows.push_back(page.value(2).toString());
    }
    page.finish();
    return double(monotonicNs() - t0) / 1e6;
}

// The folded table for an image that lacks it (the same code lexicon-tool runs).
bool addFoldedTable(const QString& path) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              FoldedTable::build(db) &&
              sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

int forgiving(const QString& image, int runs) {
    OpenedStore opened(image);
    if (!opened.ok) return 1;
    const QSqlDatabase db = opened.store.database();
    if (!FoldSqlFunction::install(db)) return 1;
    LexiconModel model;
    qint64 rows = 0;
    modelSearchMs(model, db, LexiconQuery::all(), &rows);
    LexiconQuery probe = LexiconQuery::search(QStringLiteral("x"), SearchMode::Forgiving);
    if (!probe.prepare(db)) {
        std::fprintf(stderr, "%s has no folded table: rebuild it with lexicon-tool\n",
                     qPrintable(image));
        return 1;
    }
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("many hits"), QStringLiteral("us")},
        {QStringLiteral("few hits"), QStringLiteral("Semmelweis")},
        {QStringLiteral("no hits"), QStringLiteral("qqxqq")},
        {QStringLiteral("accented"), QStringLiteral("középkori")}};
    for (const auto& [label, text] : texts) {
        std::vector<double> written, folded, function;
        qint64 nWritten = 0, nFolded = 0, nFunction = 0;
        for (int i = 0; i < runs; ++i) {
            written.push_back(modelSearchMs(model, db, LexiconQuery::search(text), &nWritten));
            folded.push_back(modelSearchMs(
                model, db, LexiconQuery::search(text, SearchMode::Forgiving), &nFolded));
            function.push_back(functionSearchMs(db, text, &nFunction));
        }
        if (nFunction != nFolded) {
            std::fprintf(stderr, "count mismatch for %s: table %lld, function %lld\n",
                         qPrintable(text), static_cast<long long>(nFolded),
                         static_cast<long long>(nFunction));
            return 1;
        }
        row(QStringLiteral("forgiving search (folded table), %1 rows, %2 (%3 hits; written %4)")
                .arg(rows)
                .arg(label)
                .arg(nFolded)
                .arg(nWritten),
            median(folded), median(written), QStringLiteral("ms"), QStringLiteral("≤ 1.3×"));
        row(QStringLiteral("forgiving search (SQL function, not chosen), %1 rows, %2")
                .arg(rows)
                .arg(label),
            median(function), median(written), QStringLiteral("ms"),
            QStringLiteral("(alternative)"));
    }
    return 0;
}

// The folded table's price at start-up: image size and the time to write it out.
int foldtableCost(const QString& image, int runs) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    const QString withTable = dir.filePath(QStringLiteral("folded.db"));
    QFile::copy(image, plain);
    QFile::copy(image, withTable);
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(withTable, QFile::ReadOwner | QFile::WriteOwner);
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(plain).constData(), &db);
        sqlite3_exec(db, "DROP TABLE IF EXISTS Folded", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        bool has = false;
        sqlite3_open(QFile::encodeName(withTable).constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'Folded'", -1, &st,
                           nullptr);
        has = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (!has && !addFoldedTable(withTable)) return 1;
    }
    auto writeOutMs = [&](const QString& img) {
        QTemporaryDir out;
        LexiconStore store(img);
        const qint64 t0 = monotonicNs();
        store.writeOut(out.path());
        const double ms = double(monotonicNs() - t0) / 1e6;
        store.removeFile();
        return ms;
    };
    std::vector<double> a, b;
    writeOutMs(plain);
    writeOutMs(withTable);
    for (int i = 0; i < runs; ++i) {
        a.push_back(writeOutMs(withTable));
        b.push_back(writeOutMs(plain));
    }
    const double kbPlain = double(QFileInfo(plain).size()) / 1024;
    const double kbTable = double(QFileInfo(withTable).size()) / 1024;
    row(QStringLiteral("lexicon image with its folded table vs Data alone, size"), kbTable, kbPlain,
        QStringLiteral("KB"), QStringLiteral("(price)"));
    row(QStringLiteral("writing the image out at start-up, with the folded table vs Data alone"),
        median(a), median(b), QStringLiteral("ms"), QStringLiteral("(price)"));
    return 0;
}

// ---- memory ---------------------------------------------------------------------------------

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long currentRssKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// ---- scrolling with highlighted matches ---------------------------------------------------

// The longest frame of one pass: the grid scrolled three rows at a time (one wheel notch) over
// the first `rows` rows, every step painted at once.
double longestFrameMs(QTableView* grid, int rows) {
    QScrollBar* bar = grid->verticalScrollBar();
    double worst = 0;
    bar->setValue(0);
    grid->viewport()->repaint();
    for (int r = 0; r < rows && bar->value() < bar->maximum(); r += 3) {
        bar->setValue(r);
        const qint64 t0 = monotonicNs();
        grid->viewport()->repaint();
        worst = std::max(worst, (monotonicNs() - t0) / 1e6);
    }
    return worst;
}

int scrollMarks(const QString& image, int runs) {
    OfflineWindow window(image);
    if (!window.ok()) return 1;
    TForm1& form = *window.form;
    const Controls controls(form);
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    // The baseline paints the same grid with Qt's plain delegate in place of the program's.
    QAbstractItemDelegate* marks = controls.DBGrid1->itemDelegate();
    QStyledItemDelegate plain;
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("forgiving, many hits"), QStringLiteral("us")},
        {QStringLiteral("forgiving, accented"), QStringLiteral("kozepkor")}};
    for (const auto& [label, text] : texts) {
        controls.Edit1->setText(text);
        controls.BitBtn1->click();
        QApplication::processEvents();
        const int rows = int(std::min<qint64>(lexiconOf(form)->recordCount(), 600));
        // A first pass reads the pages in, so neither side pays for the reading.
        longestFrameMs(controls.DBGrid1, rows);
        std::vector<double> on, off;
        for (int i = 0; i < runs; ++i) {
            controls.DBGrid1->setItemDelegate(marks);
            on.push_back(longestFrameMs(controls.DBGrid1, rows));
            controls.DBGrid1->setItemDelegate(&plain);
            off.push_back(longestFrameMs(controls.DBGrid1, rows));
        }
        controls.DBGrid1->setItemDelegate(marks);
        row(QStringLiteral("longest frame scrolling %1 rows, %2 (\"%3\"), highlighted vs plain")
                .arg(rows)
                .arg(label)
                .arg(text),
            median(on), median(off), QStringLiteral("ms"), QStringLiteral("≤ 1.2×"));
    }
    return 0;
}

int memory(const QString& image) {
    OfflineWindow window(image);
    if (!window.ok()) return 1;
    TForm1& form = *window.form;
    const Controls controls(form);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const long atStart = peakRssKb();
    LexiconModel* model = lexiconOf(form);
    // The whole list from top to bottom in 2,000 jumps of the scroll bar, each page on the way
    // drawn, then the last entry.
    QScrollBar* bar = controls.DBGrid1->verticalScrollBar();
    for (int step = 0; step <= 2000; ++step) {
        bar->setValue(int(qint64(bar->maximum()) * step / 2000));
        controls.DBGrid1->viewport()->repaint();
    }
    controls.DBGrid1->scrollToBottom();
    controls.DBGrid1->viewport()->repaint();
    std::printf("rows %lld rss-startup %ld rss-end %ld rss-now %ld\n",
                static_cast<long long>(model->rowCount()), atStart, peakRssKb(), currentRssKb());
    return 0;
}

// ---- responsiveness -------------------------------------------------------------------------

// A loopback port that never answers: a listener that accepts nothing, its queue filled, so
// further connection attempts are dropped and run into their time-out.
int blackHolePort(std::vector<int>* keep) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    keep->push_back(fd);
    const int port = ntohs(a.sin_port);
    for (int i = 0; i < 4; ++i) {  // fill the accept queue
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        keep->push_back(c);
    }
    QThread::msleep(100);
    return port;
}

int responsive(const QString& mode, int seconds, const QString& config) {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    Settings settings = Settings::builtIn();
    if (!config.isEmpty()) settings.overrideFrom(config);
    std::vector<int> keep;
    QTcpServer accepting, silent;
    QList<QTcpSocket*> held;
    accepting.listen(QHostAddress::LocalHost);
    QObject::connect(&accepting, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = accepting.nextPendingConnection()) s->abort(), s->deleteLater();
    });
    silent.listen(QHostAddress::LocalHost);
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) held << s;  // never greets
    });
    if (mode == QLatin1String("idle") || mode == QLatin1String("probe-blackhole")) {
        settings.probe = {QStringLiteral("127.0.0.1"),
                          mode == QLatin1String("idle") ? closedPort() : blackHolePort(&keep)};
    } else if (mode == QLatin1String("server-silent")) {
        settings.probe = {QStringLiteral("127.0.0.1"), int(accepting.serverPort())};
        settings.adServer.host = QStringLiteral("127.0.0.1");
        settings.adServer.port = silent.serverPort();
    }
    TForm1 form(settings);
    if (!form.start()) return 1;
    form.show();
    const Controls controls(form);
    auto* strip = form.findChild<AdStrip*>(QStringLiteral("GroupBox1"));
    bool online = false;
    QObject::connect(strip, &AdStrip::adShown, [&] { online = !strip->showsHouseAd(); });
    if (mode == QLatin1String("idle")) controls.Timer2->stop();
    controls.Timer2->setInterval(qEnvironmentVariableIntValue("QUENDRA_BENCH_ROTATION_MS") > 0
                                     ? qEnvironmentVariableIntValue("QUENDRA_BENCH_ROTATION_MS")
                                     : 14000);

    if (mode == QLatin1String("server-sigstop")) {
        // Online first, then the server freezes under the open connection.
        QElapsedTimer wait;
        wait.start();
        while (!online && wait.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!online) {
            std::fprintf(stderr, "server never came online\n");
            return 1;
        }
        QFile pidFile(qEnvironmentVariable("QUENDRA_BENCH_SERVER_PID"));
        pidFile.open(QIODevice::ReadOnly);
        ::kill(pid_t(pidFile.readAll().trimmed().toLongLong()), SIGSTOP);
    }

    // An advertisement error opens no box; one that appears anyway is counted (the row shows it)
    // and answered as a user would, so the run goes on (the box's own event loop keeps the
    // timer below running meanwhile).
    int boxes = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->done(0);
        }
    });
    answer.start(500);

    double worst = 0;
    qint64 last = monotonicNs();
    int rotations = 0;
    QObject::connect(strip, &AdStrip::adShown, [&] { ++rotations; });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = monotonicNs();
        worst = std::max(worst, double(now - last) / 1e6 - 10.0);
        last = now;
    });
    tick.start();
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    tick.stop();
    std::printf("worst-lateness-ms %.2f rotations %d error-boxes %d\n", worst, rotations, boxes);
    for (int fd : keep) ::close(fd);
    std::fflush(stdout);
    std::_Exit(0);  // a rotation may still hang in its time-out; nothing to wait for
}

// ---- traffic of one client ---------------------------------------------------------------------

int rotations(const QString& config, int n) {
    Settings settings = Settings::builtIn();
    settings.overrideFrom(config);
    AdServerRotation rotation(settings.adServer, settings.probe);
    int shown = 0;
    for (int i = 0; i < n; ++i) shown += rotation.rotate().shown ? 1 : 0;
    std::printf("shown %d of %d\n", shown, n);
    return shown == n ? 0 : 1;
}

// ---- one rotation against a large schedule -------------------------------------------------

// Rotations in one process: the median time of a rotation after the first (which connects), the
// peak RSS, the schedule rows the server sent in the last one, and the client's round trips and
// bytes per rotation. "whole" turns the server-side narrowing off: every row is sent and judged.
int rotationCost(const QString& config, int n, bool whole) {
    Settings settings = Settings::builtIn();
    settings.overrideFrom(config);
    AdServerRotation rotation(
        {settings.adServer.host, settings.adServer.port, settings.adServer.database,
         settings.adServer.user, settings.adServer.password, 15, 60, 60},
        {settings.probe.host, settings.probe.port});
    CountingMeter meter;
    meter.setWholeSchedule(whole);
    rotation.link().setMeter(&meter);
    if (!rotation.rotate().shown) {
        std::fprintf(stderr, "first rotation failed\n");
        return 1;
    }
    const long long trips = meter.roundTrips();
    const long long sent = meter.bytesSent(), received = meter.bytesReceived();
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const qint64 start = monotonicNs();
        const RotationResult r = rotation.rotate();
        ms.push_back(double(monotonicNs() - start) / 1e6);
        if (!r.shown) {
            std::fprintf(stderr, "rotation failed: %s\n", qPrintable(r.error));
            return 1;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "median-ms %.3f peak-rss-kb %ld rows-read %lld round-trips %.2f bytes-sent %.0f "
        "bytes-received %.0f\n",
        median(ms), usage.ru_maxrss, meter.lastRowsRead(), double(meter.roundTrips() - trips) / n,
        double(meter.bytesSent() - sent) / n, double(meter.bytesReceived() - received) / n);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 5 && a[1] == QLatin1String("startup")) return startup(a[2], a[3], a[4].toInt());
    if (a.size() >= 4 && a[1] == QLatin1String("search")) return search(a[2], a[3].toInt());
    if (a.size() >= 4 && a[1] == QLatin1String("forgiving")) return forgiving(a[2], a[3].toInt());
    if (a.size() >= 4 && a[1] == QLatin1String("foldtable-cost"))
        return foldtableCost(a[2], a[3].toInt());
    if (a.size() >= 3 && a[1] == QLatin1String("memory")) return memory(a[2]);
    if (a.size() >= 4 && a[1] == QLatin1String("scroll-marks"))
        return scrollMarks(a[2], a[3].toInt());
    if (a.size() >= 4 && a[1] == QLatin1String("rotations")) return rotations(a[2], a[3].toInt());
    if (a.size() >= 4 && a[1] == QLatin1String("rotation"))
        return rotationCost(a[2], a[3].toInt(), a.size() > 4 && a[4] == QLatin1String("whole"));
    if (a.size() >= 4 && a[1] == QLatin1String("responsive"))
        return responsive(a[2], a[3].toInt(), a.size() > 4 ? a[4] : QString());
    std::fprintf(stderr, "usage: see bench/run\n");
    return 2;
}
