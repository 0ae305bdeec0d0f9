#pragma once

#include <QtGlobal>

#include <array>

// When in its period a tick's frames leave.
//
// The work before the send takes a different time on every tick: which
// scenes play, what the effects compute, how long the records wait on
// memory. Sent the moment they are ready, the frames would leave as
// unevenly as that work ends, and a receiver would see intervals of 37 or
// 43 ms where the grid has 40. They leave instead at one offset from the
// tick's grid time: the latest any of the recent ticks was ready, plus a
// margin. A tick ready later than that goes at once, and raises the offset
// for the ticks after it. The margin grows with the readiness: the longer
// the work, the further its slow ticks stray, and each new latest costs a
// late frame. No frame is held past the longest offset; one ready after it
// (a project load, an edit that rebuilds the patch) goes at once and leaves
// the offset alone.
class OutputPacer
{
public:
    // The margin's fixed part; a quarter of the readiness comes on top.
    static constexpr qint64 kMarginNs = 200'000;
    // The ticks a late one keeps the offset up for: 10 s at 40 ms.
    static constexpr int kWindow = 250;

    // longestOffsetNs: the latest a frame is held to in its period.
    explicit OutputPacer(qint64 longestOffsetNs);

    // readyNs: how long after its grid time this tick's frames are ready.
    // Answers how long after its grid time they are to leave: never before
    // they are ready.
    qint64 sendOffset(qint64 readyNs);
    // What a frame ready this late is held beyond it.
    static qint64 marginFor(qint64 readyNs);

private:
    qint64 m_longest;
    std::array<qint64, kWindow> m_ready{};
    int m_next = 0;
};
