#pragma once

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>

// The main window's controls, found by their object names as the window declares them.
// A name that is missing stops the test run.
struct MainControls {
    QGroupBox* GroupBox1;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label17;
    QTabWidget* PageControl1;
    QTableView* DBGrid1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Label12;
    QMenu* Lehetsgek1;
    QAction* Lexikon1;
    QAction* Keress1;
    QAction* Bemutatkozs1;
    QAction* Kilps1;
    QTimer* Timer2;
};
MainControls ui(const QWidget& form);
// A control by object name, for those made later (the About page, the viewer).
QObject* control(const QObject& root, const QString& name);

// A fresh working directory for one test, as a user starting the program there; the old one
// comes back when it goes.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    QString path() const;
    QString file() const;  // the lexicon file the program writes there
    QStringList entries() const;

private:
    std::unique_ptr<class QTemporaryDir> m_dir;
    QString m_old;
};

// What a modal message box showed before the test answered it.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    bool cancelled = false;  // set to stop waiting for a box that should not come
    // Lets a pending wait notice that the test that started it is over.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    SeenBox() = default;
    SeenBox(const SeenBox&) = delete;
    SeenBox& operator=(const SeenBox&) = delete;
    ~SeenBox() { *alive = false; }
};

// Catches every address handed to the desktop's opener (http, https, mailto) instead of
// starting a browser or mail program.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    OpenedAddresses();
    ~OpenedAddresses() override;
    QStringList urls;
public Q_SLOTS:
    void handle(const QUrl& url);
};

// Waits (re-arming a short timer) until a QMessageBox is the active modal widget, records what it
// shows and presses the button `press` (a QMessageBox::StandardButton). Returns at once; the box
// is answered from the event loop that the code under test runs.
// `inspect` runs while the box is up, before the button is pressed.
void answerNextBox(SeenBox* seen, QMessageBox::StandardButton press,
                   std::function<void(QMessageBox*)> inspect = nullptr);

// The shipped lexicon's source lines, as (term, meaning).
QList<QPair<QString, QString>> shippedEntries();

// Creates an SQLite lexicon with the program's schema holding the given rows (NULL for null
// QStrings), in the given order; with foldedCopy also the folded table lexicon-tool adds.
void makeLexicon(const QString& path, const QList<QPair<QString, QString>>& rows,
                 bool foldedCopy = false);

// A store opened on a fixture lexicon (see makeLexicon) written out into its own directory.
class OpenedLexicon {
public:
    explicit OpenedLexicon(const QList<QPair<QString, QString>>& rows, bool foldedCopy = false);
    ~OpenedLexicon();
    QSqlDatabase db() const;
    bool ok = false;

private:
    std::unique_ptr<class QTemporaryDir> m_dir;
    std::unique_ptr<class LexiconStore> m_store;
};

// Creates an SQLite file and runs the given statements in it.
void makeDatabase(const QString& path, const char* sql);

// LIKE '%text%' for a text of plain characters: substring, ASCII letters without regard to case.
bool containsLikeSqlite(const QString& haystack, const QString& needle);

// Stands in for the Internet host of the probe: a loopback port that accepts every connection
// (on its own thread, so it keeps accepting while the test blocks) and closes it at once.
class ProbeHost {
public:
    ProbeHost();
    ~ProbeHost();
    int port() const { return m_port; }

private:
    class QThread* m_thread = nullptr;
    class QTcpServer* m_server = nullptr;
    int m_port = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

// The built-in settings with the advertisement server and the probe moved to a loopback port where
// nothing listens: a window under test never reaches an outside host.
struct Settings offlineSettings();

// A private MariaDB server (scripts/test-mariadb) with the advertisement tables and the
// program's restricted account, on 127.0.0.1 and a free port, for one test.
class TestMariaDb {
public:
    TestMariaDb();
    ~TestMariaDb();
    bool ok() const { return m_ok; }
    int port() const { return m_port; }
    QString database() const { return QStringLiteral("hirdetes"); }
    QString user() const { return QStringLiteral("quendra"); }
    QString password() const { return m_password; }

    // Statements as the server's root user; each ';'-separated statement in turn. False on error.
    bool exec(const QString& sql);
    // The first column of the first row of a query, as root.
    QVariant value(const QString& sql);

    void stop();    // orderly shutdown (refused afterwards)
    void kill();    // SIGKILL
    bool start();   // (re)start on the same port
    void pause();   // SIGSTOP: the port still accepts, nothing answers
    void resume();  // SIGCONT

private:
    QString script(const QStringList& args, bool* ok = nullptr) const;
    qint64 pid() const;
    QString m_dir;
    QString m_password;
    QString m_rootConnection;
    int m_port = 0;
    bool m_ok = false;
    std::unique_ptr<class QTemporaryDir> m_tmp;
};

// Inserts one schedule row and its content. Defaults: runs every day, all day, type 1, clicks
// left; each key in `overrides` replaces a column's SQL literal ("NULL", "'2017-11-04'", "0").
QString adRowSql(int azon, const QMap<QString, QString>& overrides = {});
QString adContentSql(int azon, const QString& title, const QMap<QString, QString>& overrides = {});
