/*
 * Keeps one package's downloads in a folder, with m_files as the record of which content files are
 * there. Open fills that record; Commit and AdoptFromOtherPackage add to it once a file has its
 * final name, and Remove takes entries off after deletion. Read goes by the record rather than the
 * disk, so a file that is not recorded counts as not downloaded.
 */
#include "platform/packages/package_cache.h"

#include <unordered_set>

#include "platform/core/file.h"
#include "platform/core/folder.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace Platform {
namespace {

constexpr const char* partialExtension = ".part";

}  // namespace

void PackageCache::Open(VerifyLevel level, const std::stop_token& stop) {
    RemoveAbandonedTemporaries(m_files.Path());
    const auto names = m_files.Scan();
    // At this level damage comes to light only when Read meets it.
    if (level == VerifyLevel::Low) return;
    for (const std::string& damaged : m_files.Verify(names, stop)) Evict(damaged);
}

void PackageCache::CreateFolder() const {
    std::error_code error;
    fs::create_directories(m_files.Path(), error);
    if (error) throw std::system_error(error, "cannot create " + m_files.Path().string());
}

std::optional<Bytes> PackageCache::Read(const AssetInfo& asset) {
    // A download may be about to put it there, and a file that appears during the read would look damaged.
    if (!m_files.RecordedSize(asset.sha256)) return std::nullopt;
    try {
        return m_files.Read(asset);
    } catch (const PackageError&) {
        // The damaged file goes before the error is passed on, so that the asset can be downloaded
        // anew.
        Evict(asset.sha256);
        throw;
    }
}

fs::path PackageCache::PartialPath(const AssetInfo& asset) const {
    return m_files.Path() / (asset.sha256 + partialExtension);
}

std::vector<std::string> PackageCache::PartialNames() const {
    std::vector<std::string> names;
    for (const fs::path& entry : FolderEntries(m_files.Path())) {
        if (entry.extension() == partialExtension) names.push_back(entry.stem());
    }
    return names;
}

void PackageCache::Commit(const AssetInfo& asset) {
    // The rename comes first: a failure throws with nothing recorded, and Read never looks for a
    // recorded file that has yet to arrive.
    fs::rename(PartialPath(asset), m_files.Path() / asset.sha256);
    m_files.Record(asset.sha256, asset.size);
}

bool PackageCache::AdoptFromOtherPackage(const AssetInfo& asset) {
    for (const fs::path& other : FolderEntries(m_files.Path().parent_path())) {
        const fs::path twin = other / asset.sha256;
        std::error_code error;
        // On an error file_size gives the largest possible number, which no listed asset has, so a
        // missing twin is passed over here.
        if (other == m_files.Path() || fs::file_size(twin, error) != asset.size) continue;
        if (!IsWholeContentFile(twin)) continue;
        // A link copies no bytes, and either package may later remove its own name without harm to
        // the other. It needs this cache's folder to exist, and fails across file systems; the
        // loop then tries the next package.
        fs::create_hard_link(twin, m_files.Path() / asset.sha256, error);
        if (error) continue;
        m_files.Record(asset.sha256, asset.size);
        return true;
    }
    return false;
}

void PackageCache::Keep(const fs::path& path, ByteView content) const {
    AtomicFile file(path);
    file.Write(content);
    file.Commit();
}

void PackageCache::RemoveUnlisted(const Manifest& manifest) {
    std::unordered_set<std::string_view> listed;
    for (const AssetInfo& asset : manifest.Assets()) listed.insert(asset.sha256);
    const fs::path keptManifest = ManifestPath();
    const fs::path keptSignature = SignaturePath();
    for (const fs::path& entry : FolderEntries(m_files.Path())) {
        // The stem of "<digest>.part" is the digest, so one lookup covers whole and partial files.
        // "manifest.sig" has the stem "manifest", which is no digest, hence the comparisons by
        // path.
        if (entry != keptManifest && entry != keptSignature && !listed.contains(entry.stem().native()))
            Remove(entry);
    }
}

void PackageCache::Clear() {
    for (const fs::path& entry : FolderEntries(m_files.Path())) Remove(entry);
}

// One that cannot be removed is off the record already, and a download replaces it.
void PackageCache::Evict(const std::string& name) {
    RemoveWithoutDescending(m_files.Path() / name);
}

// Nothing here makes folders, so one that holds anything was put here by someone else, and stays whole: what
// it holds, or leads to, may be anyone's.
void PackageCache::Remove(const fs::path& entry) {
    const std::error_code error = RemoveWithoutDescending(entry);
    if (error == std::errc::directory_not_empty) {
        Log::Warning("{} is a folder that holds files, which stays as it is", entry.string());
    } else if (error) {
        // This ends the caller's loop, and the entries after it stay until the next attempt.
        throw std::system_error(error, "cannot remove " + entry.string());
    }
    m_files.Forget(entry.filename());
}

}  // namespace Platform
