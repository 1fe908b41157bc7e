// An engine with the desktop's service backends, and a way to read what they wrote.
#pragma once

#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/device/desktop/desktop_services.h"
#include "support/test_engine.h"

namespace Testing {

struct DesktopServicesTest : testing::Test, TestEngine {
    DesktopServicesTest() { Platform::ProvideDesktopServices(); }

    /// Starts the application again, with that text as the settings' section "services".
    void NextRun(const std::string& services = "{}") {
        Restart([&](Platform::EngineOptions& options) {
            options.settings = Platform::Settings::Parse(R"({"services": )" + services + "}");
        });
        Platform::ProvideDesktopServices();
    }

    /// One value from each line of "services/<name>.jsonl", as text; `pointer` is such as "/event".
    std::vector<std::string> Journal(const std::string& name, const std::string& pointer) const {
        const std::string text = Platform::ReadFileText(dataFolder / "services" / (name + ".jsonl"));
        std::vector<std::string> values;
        for (const std::string_view line : Platform::Split(Platform::Trim(text), '\n')) {
            const Platform::Json record = Platform::ParseJson(line);
            const Platform::Json::json_pointer path(pointer);
            values.push_back(record.contains(path) ? Platform::JsonTextForm(record.at(path)) : "");
        }
        return values;
    }
};

}  // namespace Testing
