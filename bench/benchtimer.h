#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>

// The milliseconds of the best of three runs of the work: other work on the
// machine varies single runs.
inline qint64 timed(const std::function<void()> &work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.elapsed());
    }
    return best;
}
