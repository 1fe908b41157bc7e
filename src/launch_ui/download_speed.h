// The speed of a download, smoothed over about a second so that a player can read it.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace Patch {

class DownloadSpeed {
public:
    /// Takes the amount downloaded so far and the time now; gives that amount's unit a second.
    float Measure(double downloaded, double seconds) {
        if (!m_last) m_last = Sample{downloaded, seconds};
        if (const double elapsed = seconds - m_last->seconds; elapsed > 0) {
            // The time is smoothed along with the amount, so the first readings are right rather than low.
            const double kept = std::exp(-elapsed / smoothingSeconds);
            m_recent.downloaded = m_recent.downloaded * kept + std::max(downloaded - m_last->downloaded, 0.0);
            m_recent.seconds = m_recent.seconds * kept + elapsed;
            m_last = Sample{downloaded, seconds};
        }
        return m_recent.seconds > 0 ? static_cast<float>(m_recent.downloaded / m_recent.seconds) : 0;
    }

private:
    struct Sample {
        double downloaded;
        double seconds;
    };

    static constexpr double smoothingSeconds = 1;

    std::optional<Sample> m_last;
    Sample m_recent{0, 0};
};

}  // namespace Patch
