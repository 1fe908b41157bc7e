// A private copy of the demo: the application with build 1 of the sample game, and a package server's
// folder with build 2. A test program that uses it NEEDS test_demo.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/core/digest.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace Testing {

struct Demo {
    Demo() {
        std::filesystem::copy(ORVI_BUILD_DIR "/demo", folder.Path(),
                              std::filesystem::copy_options::recursive);
    }

    /// Publishes the package's source folder, as it is now, on the server.
    void Publish(const std::string& package, const std::string& version) const {
        Process pack({ProgramPath("orvi-pack"), "build", "--key", folder / "keys/private.pem", "--package",
                      package, "--version", version, "--src", content / package, "--out", cdn});
        if (pack.Wait() != 0) throw std::runtime_error(pack.Errors());
    }

    /// The name under which a source file is served and cached.
    std::string ContentName(const std::filesystem::path& source) const {
        return Platform::Digest(Platform::Digest::Algorithm::Sha256).AddFile(content / source).Finish();
    }

    static constexpr const char* gameModule = "ScriptsPackage/Assemblies/dll_OrviGame.so";
    static constexpr const char* clientTemplate =
        "DefaultPackage/Assets/ResourcesRoot/Prefabs/GameClient.json";

    TempDir folder;
    const std::filesystem::path app = folder / "app";
    const std::filesystem::path cdn = folder / "cdn";
    const std::filesystem::path content = folder / "content";
};

}  // namespace Testing
