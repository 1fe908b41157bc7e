/*
 * Keeps a map from digest names to file sizes and checks reads against the manifest. Scan fills
 * the map by name and size alone, without hashing; Verify and Read take out entries whose bytes
 * prove wrong. The mutex covers the map but no disk work, so a long hash holds up no other thread.
 */
#include "platform/packages/content_folder.h"

#include <fmt/core.h>

#include "platform/core/digest.h"
#include "platform/core/file.h"
#include "platform/core/log.h"
#include "platform/packages/file_names.h"

namespace Platform {

Bytes ReadCappedFile(const std::filesystem::path& path, std::size_t maxSize) {
    // The size is checked before anything is read, so an overlong file costs no memory. A file of
    // exactly maxSize bytes passes.
    if (File(path, File::Mode::Read).Size() > maxSize) {
        throw PackageError(fmt::format("{} is longer than {} bytes", path.string(), maxSize));
    }
    return ReadFileBytes(path);
}

bool IsWholeContentFile(const std::filesystem::path& path) {
    try {
        return Digest(Digest::Algorithm::Sha256).AddFile(path).Finish() == path.filename();
    } catch (const std::system_error&) {
        return false;
    }
}

std::vector<std::string> ContentFolder::Scan() {
    std::error_code error;
    const std::filesystem::directory_iterator entries(m_path, error);
    // After an error the iterator equals the end, so for a missing folder the loop below runs zero
    // times.
    if (error && error != std::errc::no_such_file_or_directory) {
        throw std::system_error(error, "cannot list " + m_path.string());
    }
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename();
        if (!IsContentFileName(name)) continue;
        const std::uint64_t size = entry.file_size(error);
        // A file that vanishes between the listing and this query is passed over.
        if (error) continue;
        Record(name, size);
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> ContentFolder::Verify(const std::vector<std::string>& names,
                                               const std::stop_token& stop) {
    std::vector<std::string> damaged;
    for (const std::string& name : names) {
        // Names not reached before the stop stay on record unhashed.
        if (stop.stop_requested()) break;
        if (!RecordedSize(name) || IsWholeContentFile(m_path / name)) continue;
        Log::Warning("{} is damaged", (m_path / name).string());
        Forget(name);
        damaged.push_back(name);
    }
    return damaged;
}

bool ContentFolder::Has(const AssetInfo& asset) const {
    // An empty optional equals no number, so an unrecorded file is not had even if the asset's
    // size is 0.
    return RecordedSize(asset.sha256) == asset.size;
}

void ContentFolder::Record(const std::string& name, std::uint64_t size) {
    const std::lock_guard lock(m_mutex);
    m_sizes[name] = size;
}

void ContentFolder::Forget(const std::string& name) {
    const std::lock_guard lock(m_mutex);
    m_sizes.erase(name);
}

std::optional<Bytes> ContentFolder::Read(const AssetInfo& asset) {
    const auto path = m_path / asset.sha256;
    std::string reason = "its digest is not the manifest's";
    try {
        // The asset's size is the cap: a longer file throws here, while a shorter one is read and
        // then fails Matches.
        Bytes content = ReadCappedFile(path, asset.size);
        if (asset.Matches(content)) return content;
    } catch (const std::runtime_error& error) {
        reason = error.what();
    }
    Forget(asset.sha256);
    std::error_code ignored;
    // Only after a failed read is a missing file told from a damaged one. If the query itself
    // fails, exists gives false and the file counts as missing.
    if (!std::filesystem::exists(path, ignored)) return std::nullopt;
    throw PackageError(fmt::format("the file of {} is damaged: {}", asset.path, reason));
}

std::optional<std::uint64_t> ContentFolder::RecordedSize(const std::string& name) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_sizes.find(name);
    return found == m_sizes.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace Platform
