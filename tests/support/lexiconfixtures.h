#pragma once

// Fixtures of the lexicon layer: SQLite files in the program's schema, a store opened on one.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "corefixtures.h"

// Creates an SQLite lexicon with the program's schema holding the given rows (NULL for null
// QStrings), in the given order, and beside them the folded table that lexicon-tool adds: the
// shape of the shipped image. foldedCopy false leaves the table out (a file the program refuses
// to search forgiving).
void makeLexicon(const QString& path, const QList<QPair<QString, QString>>& rows,
                 bool foldedCopy = true);

// A store opened on a fixture lexicon (see makeLexicon) written out into its own directory.
class OpenedLexicon {
public:
    explicit OpenedLexicon(const QList<QPair<QString, QString>>& rows, bool foldedCopy = true);
    ~OpenedLexicon();
    QSqlDatabase db() const;
    bool ok = false;

private:
    std::unique_ptr<class QTemporaryDir> m_dir;
    std::unique_ptr<class LexiconStore> m_store;
};

// Creates an SQLite file and runs the given statements in it.
void makeDatabase(const QString& path, const char* sql);
