#pragma once

#include <QString>

struct sqlite3;

// The folded copy of the lexicon that the forgiving search reads: table Folded (id, A, B), one
// row per row of Data with the same row id and TextFold::fold of its term and meaning (NULL
// stays NULL). Data itself is left exactly as it is. lexicon-tool builds the copy into the
// image, so the search is SQLite's own LIKE on already folded text and costs what the written
// search costs (docs/PERFORMANCE.md). The forgiving search refuses a file without the copy.
class FoldedTable {
public:
    static constexpr const char* kName = "Folded";

    // Creates and fills the table from Data, inside one transaction.
    static bool build(sqlite3* db, QString* error = nullptr);
};
