#pragma once

// Fixtures that need Qt Core only: a working directory, the shipped source, a LIKE reference.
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

// The shipped lexicon's source lines, as (term, meaning).
QList<QPair<QString, QString>> shippedEntries();

// LIKE '%text%' for a text of plain characters: substring, ASCII letters without regard to case.
bool containsLikeSqlite(const QString& haystack, const QString& needle);
