// The folder of what has been downloaded for one package:
//
//     <digest>        a content file. It got this name by rename, after its digest matched.
//     <digest>.part   the start of one, kept for the next try. Beside a built-in file of that name, it marks
//                     that one as suspect. Only a plain file of its own is used; anything else is replaced,
//                     but for a folder that holds anything, which is never looked into and stays.
//     manifest        the manifest fetched last
//     manifest.sig    its signature, once the manifest has been found to fit it
//     .<...>.tmp      one of those two while it is written; it gets its name by rename. One that a run left
//                     when it ended before the rename goes when the cache is next opened.
//
// Nothing in it is synced or trusted, so any state that a kill or a power cut leaves costs at most a
// download. The folder is made when there is first something to write. Any thread.
#pragma once

#include "platform/packages/content_folder.h"
#include "platform/packages/package_parameters.h"

namespace Platform {

class PackageCache {
public:
    explicit PackageCache(std::filesystem::path folder) : m_files(std::move(folder)) {}

    void Open(VerifyLevel level, const std::stop_token& stop);
    void CreateFolder() const;

    bool Has(const AssetInfo& asset) const { return m_files.Has(asset); }
    /// As `ContentFolder::Read`; a damaged file is evicted.
    std::optional<Bytes> Read(const AssetInfo& asset);

    std::filesystem::path PartialPath(const AssetInfo& asset) const;
    /// The digests for which there is a partial file.
    std::vector<std::string> PartialNames() const;
    /// Takes in the partial file, which the caller has found to match.
    void Commit(const AssetInfo& asset);
    /// Takes in the same content from another package's cache; false when none has it.
    bool AdoptFromOtherPackage(const AssetInfo& asset);

    std::filesystem::path ManifestPath() const { return m_files.Path() / "manifest"; }
    std::filesystem::path SignaturePath() const { return m_files.Path() / "manifest.sig"; }
    /// Puts `content` under `path`, one of the two above, by rename: what stood there, a link included, is
    /// replaced rather than written through.
    void Keep(const std::filesystem::path& path, ByteView content) const;

    /// Removes all but the kept manifest, its signature and the files, whole or partial, that `manifest`
    /// lists.
    void RemoveUnlisted(const Manifest& manifest);
    void Clear();

private:
    void Evict(const std::string& name);
    void Remove(const std::filesystem::path& entry);

    ContentFolder m_files;
};

}  // namespace Platform
