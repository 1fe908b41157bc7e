// Where a package's files come from, and how closely they are examined at initialisation.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

enum class PlayMode {
    /// Straight from a source folder, as if it had just been packed. Unsigned, so for development only.
    EditorSimulation,
    /// The application's "packages" folder alone.
    Offline,
    /// The application's "packages" folder, and a cache that is filled from a server.
    Host,
    /// The web server that the application came from, each file as it is loaded, with no cache. Its address
    /// is the setting "web": {"packageUrl": ...}; without one, the application's "packages" folder serves.
    Web,
};

constexpr std::string_view PlayModeName(PlayMode mode) {
    switch (mode) {
        case PlayMode::EditorSimulation:
            return "EditorSimulation";
        case PlayMode::Offline:
            return "Offline";
        case PlayMode::Host:
            return "Host";
        case PlayMode::Web:
            return "Web";
    }
    return "Unknown";
}

/// `Low` goes by a file's size, the others by its digest. Every load checks the digest at any level.
enum class VerifyLevel { Low = 1, Middle, High };

/// The addresses of a package server's files. Called on worker threads, several at once.
class IRemoteServices {
public:
    virtual ~IRemoteServices() = default;

    virtual std::string GetRemoteMainURL(const std::string& fileName) const = 0;
    virtual std::string GetRemoteFallbackURL(const std::string& fileName) const = 0;
};

struct PackageParameters {
    PlayMode mode = PlayMode::Offline;
    /// Offline and host mode.
    VerifyLevel builtInVerifyLevel = VerifyLevel::Middle;
    /// Host mode.
    VerifyLevel cacheVerifyLevel = VerifyLevel::Middle;
    /// Host mode. Initialisation itself asks the server nothing.
    std::shared_ptr<const IRemoteServices> remoteServices;
    /// Editor simulation: what `orvi-pack build` would be given as --src.
    std::filesystem::path sourceFolder;
};

}  // namespace Platform
