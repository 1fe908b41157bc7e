// An engine with the package "Pack", a key, and a server for it.
#pragma once

#include <set>

#include "faulty_server.h"
#include "platform/core/digest.h"
#include "platform/packages/package_manager.h"
#include "support/package_publisher.h"
#include "support/test_engine.h"
#include "two_addresses.h"

namespace Testing {

// The name under which content is stored on the server and in the cache. It depends on the bytes
// alone, so equal files at different paths share one name.
inline std::string NameOf(std::string_view content) {
    return Platform::Sha256Hex(Platform::AsBytes(content));
}

/// Does not repeat itself, so a piece at the wrong offset shows.
inline std::string Content(std::size_t size, unsigned seed = 1) {
    // Takes the top byte of each state. The lowest byte of such a sequence would repeat after at
    // most 256 steps and hide a misplaced piece. The same size and seed give the same text again.
    std::string content(size, 0);
    for (char& byte : content) byte = static_cast<char>((seed = seed * 1664525 + 1013904223) >> 24);
    return content;
}

// Lets a test act out launches of an application: publish files with Serve or Ship, update and
// download, restart with NextRun, and look into the cache. The helpers that wait return an error
// text, empty on success, so one comparison covers both the result and its reason.
class PackageFixture : public testing::Test {
protected:
    using Files = PackagePublisher::Files;
    using Names = std::set<std::string>;
    using Level = Platform::VerifyLevel;

    static constexpr std::chrono::seconds patience{60};

    void Serve(const std::string& version, const Files& files) {
        publisher.Publish(server.folder.Path(), "Pack", version, files);
    }
    void Ship(const std::string& version, const Files& files) {
        publisher.Publish(builtIn, "Pack", version, files);
    }

    // Looked up anew at each call, because a restart of the engine leaves a package that has to be
    // initialised again.
    static Platform::AssetPackage& Package(const std::string& name = "Pack") {
        auto* const found = Platform::PackageManager::FindPackage(name);
        return found ? *found : Platform::PackageManager::Initialize().CreatePackage(name);
    }

    Platform::PackageParameters Host(Level level = Level::Low) const {
        return {Platform::PlayMode::Host, level, level, std::make_shared<TwoAddresses>(server.Url())};
    }

    /// The operation's error, once it is done.
    std::string Outcome(const std::shared_ptr<const Platform::Operation>& operation) {
        // An operation that does not end yields a text as well, so comparing with "" also catches
        // a hang.
        return engine.Await(operation) ? operation->Error() : "it never ended";
    }

    /// What a launch does up to the download: the server's version and its manifest.
    std::string UpdateManifest(Platform::AssetPackage& package = Package()) {
        // Initialising a package twice throws, so a repeated update within one run skips this.
        if (!package.IsInitialized()) {
            EXPECT_EQ(Outcome(package.Initialize(Host())), "");
        }
        const auto request = package.RequestVersion(true, patience);
        const std::string error = Outcome(request);
        // Asks for the manifest of the version that the server has just named. If that request
        // failed, its error is returned and no manifest is requested.
        return error.empty() ? Outcome(package.UpdateManifest(request->version, patience)) : error;
    }

    // A failed update is recorded but does not stop the test, so a downloader is returned in that
    // case too.
    std::shared_ptr<Platform::Downloader> Prepare(const Platform::DownloadOptions& options = {}) {
        EXPECT_EQ(UpdateManifest(), "");
        return Package().CreateDownloader(options);
    }

    std::string Run(const std::shared_ptr<Platform::Downloader>& downloader) {
        downloader->Begin();
        return Outcome(downloader);
    }

    // Starts the engine again on the same folders and initialises the package, but asks the server
    // for no version. What the earlier run left on disk is what this one begins with.
    void NextRun(Level level = Level::Low) {
        engine.Restart(withKey);
        EXPECT_EQ(Outcome(Package().Initialize(Host(level))), "");
    }

    /// The asset's text, or "error: " and the reason.
    static std::string Load(std::string_view location) {
        const auto handle = Package().LoadAsset(location, Platform::AssetType::Text);
        if (!handle->AsTextAsset()) return "error: " + handle->Error();
        return std::string(Platform::AsText(*handle->AsTextAsset()));
    }

    /// All but the kept manifest and its signature.
    Names Cached() const {
        Names names;
        std::error_code ignored;
        // With the error code, a folder that does not exist gives no entries instead of an
        // exception. Partial files are included under their ".part" names.
        for (const auto& entry : std::filesystem::directory_iterator(cache, ignored))
            names.insert(entry.path().filename());
        names.erase("manifest");
        names.erase("manifest.sig");
        return names;
    }

    bool HasPartial(std::string_view content, std::size_t size) const {
        std::error_code ignored;
        // For a missing file this yields the largest possible number, which does not match the
        // size a test asks for.
        return std::filesystem::file_size(cache / (NameOf(content) + ".part"), ignored) == size;
    }

    // The order of these members matters: the engine's options need the publisher's key, and both
    // paths need the engine's folders. The engine is also destroyed before the server it talks to.
    PackagePublisher publisher;
    FaultyServer server;
    TestEngine::Adjust withKey = [this](Platform::EngineOptions& options) {
        options.settings.packageKey = publisher.PublicPem();
    };
    TestEngine engine{withKey};
    std::filesystem::path builtIn = engine.appFolder / "packages";
    std::filesystem::path cache = engine.dataFolder / "packages/Pack";
};

}  // namespace Testing
