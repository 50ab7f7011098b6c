#pragma once

// How the search text is compared with a term or a meaning.
//  Written:   SQLite's LIKE as it stands: A-Z match a-z, every other letter only itself.
//  Forgiving: both sides folded first (TextFold::fold): no accents, Unicode lower case.
// In both, '%' stands for any run of characters and '_' for any one character.
enum class SearchMode { Written, Forgiving };
