// The launcher's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/screen.h"

struct Flags {
    /// Nothing when help was asked for, and has been printed. Throws, with one line, for a bad flag.
    static std::optional<Flags> Parse(int argc, const char* const* argv);

    std::filesystem::path app;
    std::filesystem::path data;
    bool headless = false;
    std::optional<Platform::Screen> screen;
    std::optional<int> memoryMb;
    std::optional<std::string> appVersion;
};
