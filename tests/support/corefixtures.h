#pragma once

// Fixtures that need Qt Core only: a working directory, the shipped source, a LIKE reference.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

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

// What the program remembers for the user (window size, zoom) kept in a directory of this test
// process's own while it lives: tests that run side by side, or by hand, neither share nor touch
// the developer's own file.
class PrivateUserConfig {
public:
    PrivateUserConfig();
    ~PrivateUserConfig();

private:
    std::unique_ptr<class QTemporaryDir> m_dir;
    QByteArray m_old;
    bool m_had;
};

// The shipped lexicon's source lines, as (term, meaning).
QList<QPair<QString, QString>> shippedEntries();

// LIKE '%text%' for a text of plain characters: substring, ASCII letters without regard to case.
bool containsLikeSqlite(const QString& haystack, const QString& needle);
