#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the search looks for in a text: LIKE '%core%' on code points, where '%' in the core
// stands for any run of code points and '_' for exactly one. The caller decides what counts as
// the same letter by folding both sides the same way before (ASCII lower case for the written
// search, TextFold for the forgiving one); the comparison here is exact.
//
// The core is split at '%' into segments that must appear in order. Placing each segment at the
// earliest place after the previous one finds a match whenever there is one, so matching is a
// few substring searches per text, never the backtracking a general matcher risks.
class LikePattern {
public:
    struct Range {
        size_t begin;
        size_t end;  // one past the last code point
    };

    explicit LikePattern(std::u32string_view core);

    // True when the core matches somewhere in text (the text contains it).
    bool matches(std::u32string_view text) const;

    // The leftmost match that starts at or after from, as short as possible from that start.
    // Empty matches are not reported: a core of only '%' (or nothing) matches every text but
    // marks no part of it.
    std::optional<Range> find(std::u32string_view text, size_t from) const;

    bool matchesAnyText() const { return m_segments.empty(); }

private:
    struct Segment {
        std::u32string chars;
        bool hasAny = false;  // contains '_'
    };
    // The first place at or after from where seg fits, or npos.
    static size_t place(std::u32string_view text, size_t from, const Segment& seg);
    std::optional<Range> placeAll(std::u32string_view text, size_t from) const;

    std::vector<Segment> m_segments;  // non-empty ones only
    size_t m_minLength = 0;
};
