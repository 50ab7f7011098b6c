#include "likepattern.h"

LikePattern::LikePattern(std::u32string_view core) {
    Segment current;
    auto flush = [&] {
        if (!current.chars.empty()) {
            m_minLength += current.chars.size();
            m_segments.push_back(std::move(current));
        }
        current = Segment();
    };
    for (char32_t c : core) {
        if (c == U'%') {
            flush();
            continue;
        }
        if (c == U'_') current.hasAny = true;
        current.chars += c;
    }
    flush();
}

size_t LikePattern::place(std::u32string_view text, size_t from, const Segment& seg) {
    const size_t n = seg.chars.size();
    if (from > text.size() || text.size() - from < n) return std::u32string_view::npos;
    if (!seg.hasAny) return text.find(seg.chars, from);
    const size_t last = text.size() - n;
    for (size_t p = from; p <= last; ++p) {
        size_t i = 0;
        while (i < n && (seg.chars[i] == U'_' || seg.chars[i] == text[p + i])) ++i;
        if (i == n) return p;
    }
    return std::u32string_view::npos;
}

std::optional<LikePattern::Range> LikePattern::placeAll(std::u32string_view text,
                                                        size_t from) const {
    if (m_segments.empty() || from > text.size() || text.size() - from < m_minLength)
        return std::nullopt;
    const size_t begin = place(text, from, m_segments.front());
    if (begin == std::u32string_view::npos) return std::nullopt;
    // A later start for the first segment can only push the others later still, so if they do
    // not fit after this one they fit after none.
    size_t end = begin + m_segments.front().chars.size();
    for (size_t s = 1; s < m_segments.size(); ++s) {
        const size_t at = place(text, end, m_segments[s]);
        if (at == std::u32string_view::npos) return std::nullopt;
        end = at + m_segments[s].chars.size();
    }
    return Range{begin, end};
}

bool LikePattern::matches(std::u32string_view text) const {
    return m_segments.empty() || placeAll(text, 0).has_value();
}

std::optional<LikePattern::Range> LikePattern::find(std::u32string_view text, size_t from) const {
    return placeAll(text, from);
}
