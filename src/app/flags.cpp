#include "app/flags.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

#include "platform/core/text.h"

using namespace Platform;

namespace {

Screen ParseScreen(const std::string& text) {
    const auto number = [&](std::string_view piece, int smallest, bool wellFormed) {
        constexpr int largest = 16384;
        const auto value = ParseInteger<int>(piece);
        if (wellFormed && value && *value >= smallest && *value <= largest) return *value;
        throw std::invalid_argument("--screen: \"" + text +
                                    "\" is not WxH or WxH@DPI, such as 1920x1080@400");
    };
    const auto sizeAndDpi = Split(text, '@');
    const auto sides = Split(sizeAndDpi.front(), 'x');

    Screen screen;
    screen.width = number(sides.front(), 1, sides.size() == 2);
    screen.height = number(sides.back(), 1, true);
    if (sizeAndDpi.size() > 1)
        screen.dpi = static_cast<float>(number(sizeAndDpi[1], 0, sizeAndDpi.size() == 2));
    return screen;
}

}  // namespace

std::optional<Flags> Flags::Parse(int argc, const char* const* argv) {
    Flags flags;
    std::optional<std::string> screen;

    CLI::App parser("Brings a game's asset packages up to date and starts the game.", "orvi-launcher");
    parser.option_defaults()->take_last();
    parser.footer(
        "With --headless, or without a display, it prints a line starting \"screen: \" whenever the visible\n"
        "labels and buttons change, and reads one command a line from standard input:\n"
        "  click TEXT      clicks the topmost visible button with that caption or object name\n"
        "  shot FILE.png   saves a screenshot\n"
        "  focus on|off    as when the player leaves the application and comes back\n"
        "  quit            quits");
    parser.add_option("--app", flags.app, "The installed application's folder")->type_name("DIR")->required();
    parser.add_option("--data", flags.data, "The folder for downloads and preferences")
        ->type_name("DIR")
        ->required();
    parser.add_flag("--headless", flags.headless,
                    "Print the screen and read commands instead of opening a window");
    parser.add_option("--screen", screen, "The screen's size and density")->type_name("WxH[@DPI]");
    parser.add_option("--memory-mb", flags.memoryMb, "The memory that the device reports")->type_name("N");
    parser.add_option("--app-version", flags.appVersion, "In place of the settings' version")
        ->type_name("A.B.C");
    try {
        parser.parse(argc, argv);
    } catch (const CLI::Success& help) {
        parser.exit(help);
        return std::nullopt;
    }

    if (flags.memoryMb.value_or(0) < 0)
        throw std::invalid_argument("--memory-mb: the size cannot be negative");
    if (screen) flags.screen = ParseScreen(*screen);
    return flags;
}
