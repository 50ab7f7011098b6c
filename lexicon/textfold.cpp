#include "textfold.h"

#include <QList>
#include <array>
#include <atomic>
#include <memory>

namespace {

// The folds of 256 consecutive code points of the Basic Multilingual Plane, made on first use:
// Qt's normalisation is far too slow to run per character of every row the search reads.
struct Block {
    std::array<quint32, 257> start{};  // fold of code point i is pool[start[i], start[i + 1])
    std::u32string pool;
    std::array<quint32, 257> start8{};  // the same in UTF-8
    std::string pool8;
};

std::atomic<const Block*> g_blocks[256];

// Releases the tables at exit so leak checkers see nothing left over.
struct BlockOwner {
    ~BlockOwner() {
        for (auto& b : g_blocks) delete b.exchange(nullptr);
    }
} g_owner;

const Block* block(unsigned index) {
    const Block* b = g_blocks[index].load(std::memory_order_acquire);
    if (b) return b;
    auto made = std::make_unique<Block>();
    for (unsigned i = 0; i < 256; ++i) {
        made->start[i] = quint32(made->pool.size());
        const char32_t c = char32_t(index * 256 + i);
        if (c >= 0xD800 && c <= 0xDFFF) {
            made->pool += c;  // a lone surrogate stays as it is
            continue;
        }
        TextFold::appendUncached(c, made->pool);
    }
    made->start[256] = quint32(made->pool.size());
    for (unsigned i = 0; i < 256; ++i) {
        made->start8[i] = quint32(made->pool8.size());
        for (quint32 k = made->start[i]; k < made->start[i + 1]; ++k)
            TextFold::appendUtf8Encoded(made->pool[k], made->pool8);
    }
    made->start8[256] = quint32(made->pool8.size());
    const Block* expected = nullptr;
    // Two threads may build the same block; the loser's copy is dropped.
    if (g_blocks[index].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return made.release();
    return expected;
}

}  // namespace

void TextFold::appendUncached(char32_t c, std::u32string& out) {
    if (c < 0x80) {
        out += (c >= U'A' && c <= U'Z') ? char32_t(c + 32) : c;
        return;
    }
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    QString kept;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t d = decomposed.at(i).unicode();
        if (QChar::isHighSurrogate(d) && i + 1 < decomposed.size() &&
            decomposed.at(i + 1).isLowSurrogate()) {
            d = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            ++i;
        }
        if (!QChar::isMark(d)) kept += QString::fromUcs4(&d, 1);
    }
    for (char32_t l : kept.toLower().toUcs4()) {
        // Letters written as ligatures or a sharp s, and the typographic apostrophes, are typed
        // by most readers as their plain spelling: "hors-d'oeuvre", "Spiessburger", "c'est".
        switch (l) {
            case U'\u00E6':  // æ
                out += U"ae";
                break;
            case U'\u0153':  // œ
                out += U"oe";
                break;
            case U'\u00DF':  // ß
                out += U"ss";
                break;
            case U'\u2019':  // ’
            case U'\u02BC':  // ʼ
                out += U'\'';
                break;
            default:
                out += l;
        }
    }
}

void TextFold::append(char32_t c, std::u32string& out) {
    if (c < 0x80) {
        out += (c >= U'A' && c <= U'Z') ? char32_t(c + 32) : c;
        return;
    }
    if (c < 0x10000) {
        const Block* b = block(unsigned(c >> 8));
        const unsigned i = c & 0xFF;
        out.append(b->pool, b->start[i], b->start[i + 1] - b->start[i]);
        return;
    }
    appendUncached(c, out);
}

void TextFold::appendUtf8Encoded(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void TextFold::appendUtf8(char32_t c, std::string& out) {
    if (c < 0x10000) {
        const Block* b = block(unsigned(c >> 8));
        const unsigned i = c & 0xFF;
        out.append(b->pool8, b->start8[i], b->start8[i + 1] - b->start8[i]);
        return;
    }
    std::u32string folded;
    appendUncached(c, folded);
    for (char32_t f : folded) appendUtf8Encoded(f, out);
}

QString TextFold::fold(const QString& text) {
    std::u32string folded;
    folded.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        append(c, folded);
    }
    return QString::fromUcs4(folded.data(), qsizetype(folded.size()));
}
