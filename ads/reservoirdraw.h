#pragma once

#include <QtGlobal>
#include <functional>

// Draws one advertisement from the rows that pass, as they stream in ascending AZON order,
// keeping two rows whatever their number: uniformly among all of them, except that with three
// or more the previous rotation's ordinal is never drawn again. Two reservoirs of one row each
// make that exact: one over every row, one over the rows whose ordinal is not the previous one;
// which of them counts is known only at the end, from the number of rows.
class ReservoirDraw {
public:
    using Uniform = std::function<int(int n)>;  // 1 ... n, uniformly

    ReservoirDraw(int previous, Uniform uniform);

    void offer(qlonglong azon);

    int count() const { return m_count; }
    // The drawn ordinal among the offered rows, from 1 (0 when none was offered), and its id.
    int pick() const;
    qlonglong azon() const;

private:
    struct Kept {
        int ordinal = 0;
        qlonglong azon = 0;
    };
    const Kept& chosen() const { return m_count >= 3 ? m_others : m_any; }

    int m_previous;
    Uniform m_uniform;
    int m_count = 0;
    int m_otherCount = 0;
    Kept m_any;
    Kept m_others;
};
