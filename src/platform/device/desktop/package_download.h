// Fetches a new application package. A desktop cannot install it, so the log says where it is.
// Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace Platform {

/// Must live as long as the engine runs frames.
class PackageDownload {
public:
    /// The package is always "update.apk" in `folder`, whatever its address.
    explicit PackageDownload(const std::filesystem::path& folder) : m_target(folder / "update.apk") {}

    /// Gives "started", "busy" or "failed" at once. The file appears only when whole; a failure, now or
    /// later, is logged as a warning.
    std::string Start(const std::string& url);

private:
    void Send(const std::string& url);
    void Finish(const std::string& error);

    std::filesystem::path m_target;
    bool m_busy = false;
};

}  // namespace Platform
