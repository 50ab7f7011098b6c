#pragma once

// The lexicon's one table and its indexes, as the embedded image has them. Shared by the tool
// that builds the image and by the tests that make lexicons of their own, so both stay the same
// shape as the program expects. The column names are the ones the data has always had: A is the
// term, B its meaning, KERESENDO an unused search flag kept for the file's sake.
namespace LexiconSchema {

inline constexpr const char* kCreateTable =
    "CREATE TABLE Data (A TEXT(50), B TEXT(650), KERESENDO TEXT(1))";
// Made after the rows when the image is built: a compact file with no free pages.
inline constexpr const char* kCreateIndexes[] = {
    "CREATE INDEX ind_keresendo ON Data (KERESENDO ASC)",
    "CREATE INDEX ind_A ON Data (A ASC)",
};
inline constexpr const char* kInsert = "INSERT INTO Data (A, B, KERESENDO) VALUES (?, ?, '')";
inline constexpr int kPageSize = 1024;

}  // namespace LexiconSchema
