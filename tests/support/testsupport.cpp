#include "testsupport.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

OpenedAddresses::OpenedAddresses() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "handle");
}

OpenedAddresses::~OpenedAddresses() {
    for (const char* scheme : {"http", "https", "mailto", "file"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void OpenedAddresses::handle(const QUrl& url) { urls << url.toString(); }

void answerNextBox(SeenBox* seen, QMessageBox::StandardButton press, std::function<void(QMessageBox*)> inspect) {
    if (seen->cancelled) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        QTimer::singleShot(10, [seen, press, inspect] { answerNextBox(seen, press, inspect); });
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
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        out.append({line.left(tab), line.mid(tab + 1)});
    }
    return out;
}

void makeLexicon(const QString& path, const QList<QPair<QString, QString>>& rows) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA page_size=1024; CREATE TABLE Data (A TEXT(50), B TEXT(650), KERESENDO TEXT(1));"
                 "CREATE INDEX ind_keresendo ON Data (KERESENDO); CREATE INDEX ind_A ON Data (A); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Data VALUES (?, ?, '')", -1, &st, nullptr);
    for (const auto& r : rows) {
        const QByteArray a = r.first.toUtf8(), b = r.second.toUtf8();
        if (r.first.isNull()) sqlite3_bind_null(st, 1);
        else sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        if (r.second.isNull()) sqlite3_bind_null(st, 2);
        else sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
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
