#include "matchhighlighter.h"

#include <string>
#include <vector>

#include "likepattern.h"
#include "textfold.h"

namespace {

void appendWritten(char32_t c, std::u32string& out) {
    out += (c >= U'A' && c <= U'Z') ? char32_t(c + 32) : c;
}

std::u32string core(SearchMode mode, const QString& text) {
    const QString used = mode == SearchMode::Forgiving ? TextFold::foldSearchText(text) : text;
    std::u32string out;
    const QList<uint> points = used.toUcs4();
    for (uint c : points) {
        if (mode == SearchMode::Written)
            appendWritten(char32_t(c), out);
        else
            out += char32_t(c);
    }
    return out;
}

}  // namespace

MatchHighlighter::MatchHighlighter() = default;
MatchHighlighter::~MatchHighlighter() = default;
MatchHighlighter::MatchHighlighter(const MatchHighlighter&) = default;
MatchHighlighter& MatchHighlighter::operator=(const MatchHighlighter&) = default;

MatchHighlighter::MatchHighlighter(SearchMode mode, const QString& searchText)
    : m_mode(mode), m_pattern(std::make_shared<LikePattern>(core(mode, searchText))) {}

bool MatchHighlighter::isEmpty() const {
    return !m_pattern || m_pattern->matchesAnyText();
}

QList<MatchSpan> MatchHighlighter::spans(const QString& shown) const {
    QList<MatchSpan> out;
    if (isEmpty() || shown.isEmpty()) return out;

    // The compared text, and for each of its code points where in shown the character it came
    // from starts and ends.
    std::u32string folded;
    std::vector<int> from, to;
    folded.reserve(size_t(shown.size()));
    const int n = int(shown.size());
    for (int i = 0; i < n;) {
        const int start = i;
        char32_t c = shown.at(i).unicode();
        ++i;
        if (QChar::isHighSurrogate(c) && i < n && shown.at(i).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(shown.at(i - 1), shown.at(i));
            ++i;
        }
        if (m_mode == SearchMode::Forgiving)
            TextFold::append(c, folded);
        else
            appendWritten(c, folded);
        from.resize(folded.size(), start);
        to.resize(folded.size(), i);
    }

    size_t pos = 0;
    while (std::optional<LikePattern::Range> r = m_pattern->find(folded, pos)) {
        const int start = from[r->begin];
        // Up to the next character that folds to something: what lies between folded to nothing
        // (marks typed after the last matched letter) and belongs to it.
        const int end = r->end < folded.size() ? qMax(to[r->end - 1], from[r->end]) : n;
        if (!out.isEmpty() && start < out.last().start + out.last().length)
            out.last().length = end - out.last().start;
        else
            out.append(MatchSpan{start, end - start});
        pos = r->end;
    }
    return out;
}

QList<MatchSpan> MatchHighlighter::spans(const QString& shown, SearchMode mode,
                                         const QString& searchText) {
    return MatchHighlighter(mode, searchText).spans(shown);
}
