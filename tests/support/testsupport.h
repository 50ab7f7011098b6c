#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

// What a modal message box showed before the test answered it.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    bool cancelled = false;  // set to stop waiting for a box that should not come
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
// QStrings), in the given order.
void makeLexicon(const QString& path, const QList<QPair<QString, QString>>& rows);

// Creates an SQLite file and runs the given statements in it.
void makeDatabase(const QString& path, const char* sql);

// LIKE '%text%' for a text of plain characters: substring, ASCII letters without regard to case.
bool containsLikeSqlite(const QString& haystack, const QString& needle);
