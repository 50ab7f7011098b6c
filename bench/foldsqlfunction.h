#pragma once

#include <QString>

class QSqlDatabase;

// The forgiving search inside SQLite without the folded table: the way the bench measures
// against FoldedTable (which is faster, and what lexicon-tool builds and the program reads).
// It is not part of the program. quendra_fold_match(core, A, B)
// is 1 when the fold of A or of B contains core by LIKE's rules ('%' any run, '_' any one
// character), else 0; NULL columns never match. core must already be folded
// (TextFold::foldSearchText) and carries no surrounding '%'. Rows are folded as they are read,
// straight from SQLite's UTF-8.
class FoldSqlFunction {
public:
    static constexpr const char* kName = "quendra_fold_match";

    // Registers the function on db's connection (QSQLITE only). Registering again is harmless.
    static bool install(const QSqlDatabase& db, QString* error = nullptr);
};
