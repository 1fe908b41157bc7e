/*
 * Each input phase takes at most one line from the reader and obeys it, and each draw phase
 * describes the screen as text and compares it with what was last printed. Printing is limited to
 * one line in a tenth of a second. A description that comes too soon waits in `m_latest`, where a
 * later look replaces it or the quitting event prints it, so the final state is not lost.
 */
#include "platform/display/console.h"

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/engine.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_reader.h"

namespace Platform {
namespace {

constexpr double secondsBetweenLines = 0.1;

void SaveShot(const std::filesystem::path& file) {
    try {
        WriteFileAtomically(std::filesystem::absolute(file), RenderScreen().EncodePng());
        Log::Info("shot: saved {}", file.string());
    } catch (const std::exception& error) {
        Log::Warning("shot: {}", error.what());
    }
}

void Obey(std::string_view line) {
    // "click Play now" splits into "click" and "Play now". Without a blank the search gives npos,
    // so the whole line is the command and the argument is empty.
    const std::string_view command = line.substr(0, line.find_first_of(" \t"));
    const std::string_view argument = Trim(line.substr(command.size()));
    if (command == "click" && !argument.empty()) {
        if (!ClickButton(argument)) Log::Warning("click: no button \"{}\" can be reached", argument);
    } else if (command == "shot" && !argument.empty()) {
        SaveShot(argument);
    } else if (command == "focus" && (argument == "on" || argument == "off")) {
        GetEngine().SetFocus(argument == "on");
    } else if (line == "quit") {
        GetApplication().Quit();
    } else if (!line.empty()) {
        Log::Warning("unknown command \"{}\"; there are: click TEXT, shot FILE.png, focus on|off, quit",
                     line);
    }
}

}  // namespace

Console::Console(int input, std::FILE* output)
    : m_input(input),
      m_output(output),
      m_inputPhase(GetEngine().inputPhase.Subscribe([this] { ObeyNextCommand(); })),
      m_drawPhase(GetEngine().drawPhase.Subscribe([this] { Look(); })),
      m_quitting(GetApplication().quitting.Subscribe([this] { PrintIfChanged(); })) {}

void Console::ObeyNextCommand() {
    // An application that stands still without focus has no draw phase, but may still owe a line.
    if (!GetApplication().runInBackground) Look();
    if (const auto line = m_input.Next()) Obey(Trim(*line));
}

void Console::Look() {
    m_latest = DescribeScreen();
    // `m_printedAt` starts at minus infinity, so the first look is never held back.
    if (GetTime().RealTime() - m_printedAt >= secondsBetweenLines) PrintIfChanged();
}

void Console::PrintIfChanged() {
    if (m_latest == m_printed) return;
    m_printed = m_latest;
    m_printedAt = GetTime().RealTime();
    std::fprintf(m_output, "screen: %s\n", m_printed.c_str());
    std::fflush(m_output);
}

}  // namespace Platform
