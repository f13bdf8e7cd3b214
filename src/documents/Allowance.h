#pragma once

#include <QtGlobal>

// How much text the merge of one template line may produce and read. Values that name other values
// (each naming the next twice, say), or stored line breaks that each pad a long value to its column,
// would otherwise grow the output far beyond the document. The allowance is a few times the line and
// all of the element's values together (`given` characters), far beyond what any document needs.
class Allowance
{
public:
    explicit Allowance(qsizetype given)
        : m_left(8 * given + 4096)
    {
    }
    bool spent() const { return m_left <= 0; }
    qsizetype left() const { return m_left; }
    // Takes `size` characters; false (and nothing taken) when they are more than what is left.
    bool take(qsizetype size)
    {
        if (size > m_left)
            return false;
        m_left -= size;
        return true;
    }
    // At most `size` characters, as many as are left.
    qsizetype takeUpTo(qsizetype size)
    {
        const qsizetype taken = qBound(qsizetype(0), size, m_left);
        m_left -= taken;
        return taken;
    }

private:
    qsizetype m_left = 0;
};
