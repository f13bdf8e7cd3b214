#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

#include <deque>

// Many short texts kept end to end in a few large blocks: a report's cells cost one allocation per
// block between them, not one each, and a block once filled is never copied to grow.
class TextBlock
{
public:
    int count() const { return int(m_ends.size()); }
    // Adds `value` and gives its index.
    int add(QStringView value)
    {
        if (m_blocks.isEmpty() || m_blocks.last().size() + value.size() > m_blocks.last().capacity()) {
            QString block;
            block.reserve(qMax(kBlockSize, value.size()));
            m_blocks << block;
        }
        QString& block = m_blocks.last();
        block += value;
        m_ends.push_back((qint64(m_blocks.size() - 1) << 32) | qint64(block.size()));
        return count() - 1;
    }
    QStringView at(int k) const
    {
        const qint64 end = m_ends[size_t(k)];
        const qint64 before = k > 0 ? m_ends[size_t(k) - 1] : -1;
        const qsizetype from = k > 0 && (before >> 32) == (end >> 32) ? qsizetype(before & 0xffffffff) : 0;
        return QStringView(m_blocks.at(int(end >> 32))).mid(from, qsizetype(end & 0xffffffff) - from);
    }

private:
    static constexpr qsizetype kBlockSize = 32 * 1024; // characters

    QVector<QString> m_blocks;
    std::deque<qint64> m_ends; // each text's block (high half) and where it ends in it (low half)
};
