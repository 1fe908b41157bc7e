#include "platform/packages/partial_file.h"

#include <fmt/core.h>

namespace Platform {

// Its own file, so that a link, a pipe or a second name planted in the cache is neither written through nor
// emptied, nor waited for.
PartialFile::PartialFile(const std::filesystem::path& path, const AssetInfo& asset,
                         const std::stop_token& stop)
    : m_asset(asset), m_file(path, File::Mode::AppendOwn) {
    const std::uint64_t found = m_file.Size();
    if (found == 0) return;
    if (found > asset.size) {
        StartOver();
        return;
    }
    Bytes buffer(std::size_t{256} << 10);
    while (!stop.stop_requested()) {
        const std::size_t count = m_file.Read(buffer);
        if (count == 0) break;
        m_digest.Add({buffer.data(), count});
        m_size += count;
    }
}

void PartialFile::Append(ByteView piece) {
    if (m_size + piece.size() > m_asset.size) {
        StartOver();
        throw PackageError(fmt::format("The reply is longer than the file's {} bytes", m_asset.size));
    }
    m_file.Write(piece);
    m_digest.Add(piece);
    m_size += piece.size();
}

void PartialFile::StartOver() {
    m_file.Resize(0);
    m_digest = Digest(Digest::Algorithm::Sha256);
    m_size = 0;
}

bool PartialFile::Verify() {
    if (m_digest.Finish() == m_asset.sha256) return true;
    StartOver();
    return false;
}

}  // namespace Platform
