// The display for a machine that has none. It prints what a player would see, as "screen: " lines, and
// obeys one command a frame: "click TEXT", "shot FILE.png", "focus on", "focus off" or "quit". It makes
// pixels only for a shot. Main thread only.
#pragma once

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "platform/core/event.h"
#include "platform/display/line_reader.h"

namespace Platform {

class Console {
public:
    /// Joins the running engine's frames. Both streams stay the caller's.
    Console(int input, std::FILE* output);

private:
    void ObeyNextCommand();
    void Look();
    void PrintIfChanged();

    LineReader m_input;
    std::FILE* m_output;
    std::string m_latest;
    std::string m_printed;
    double m_printedAt = -std::numeric_limits<double>::infinity();
    Subscription m_inputPhase, m_drawPhase, m_quitting;
};

}  // namespace Platform
