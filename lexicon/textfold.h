#pragma once

#include <QString>
#include <string>

// The fold behind the forgiving search: Unicode canonical decomposition (NFD), every combining
// mark dropped, then Unicode lower case. "Ő" and "ő" and "o" + U+030B all become "o". Of the
// letters that do not decompose, æ, œ and ß are spelt out ("ae", "oe", "ss") and the apostrophes
// ’ and ʼ become '; the others (ø, ł) stay what they are.
//
// Decomposition and lower case both work on one character at a time here, and the marks that
// canonical reordering would move are dropped anyway, so folding a text is folding its code
// points one by one and joining the results. That is what lets the SQLite function fold rows
// without building a QString and lets highlighting map a folded position back to the character
// it came from.
class TextFold {
public:
    static QString fold(const QString& text);

    // Appends the fold of one code point (zero, one or more code points) to out.
    static void append(char32_t c, std::u32string& out);

    // The search text as the forgiving search uses it: trimmed at both ends, then folded.
    static QString foldSearchText(const QString& text) { return fold(text.trimmed()); }

    // The same, the result encoded as UTF-8 (for text read straight from SQLite).
    static void appendUtf8(char32_t c, std::string& out);
    static void appendUtf8Encoded(char32_t c, std::string& out);

    // The same straight from Qt's tables, without the cache that append() keeps.
    static void appendUncached(char32_t c, std::u32string& out);
};
