#include "extend/zip.h"

#include <limits>

#include "extend/file_support.h"
#include "extend/zip_archive.h"
#include "extend/zip_entry_target.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/application.h"

using namespace Platform;
using namespace GlobalUtils::Detail;
namespace fs = std::filesystem;

namespace GlobalUtils {
namespace {

enum class Existing { Replace, Keep };

bool IsLeftOut(const std::string& file, const fs::path& zipfile) {
    std::error_code ignored;
    return file.find(".svn") != std::string::npos || file.find(".meta") != std::string::npos ||
           fs::equivalent(file, zipfile, ignored);
}

void AddFile(ZipWriter& writer, const std::string& file) {
    // Tried now: once the archive is being written, one unreadable file would cost the whole of it.
    if (!IsFile(file)) throw std::runtime_error("it is not an ordinary file");
    if (File(file, File::Mode::Read).Size() > std::numeric_limits<std::int32_t>::max()) {
        throw std::runtime_error("it has 2 GiB or more");
    }
    writer.AddFile(ReplaceAll(file, GetApplication().dataPath.string(), "Assets"), file);
}

void AddFolder(ZipWriter& writer, const std::string& folder, const fs::path& zipfile) {
    std::vector<std::string> entries;
    try {
        entries = ListFolder(folder);
    } catch (const std::exception& error) {
        Log::Info("{} cannot find {}", folder, error.what());
    }
    for (const std::string& entry : entries) {
        const std::string path = WithForwardSlashes(entry);
        try {
            if (IsFolder(path)) {
                AddFolder(writer, path, zipfile);
            } else if (!IsLeftOut(path, zipfile)) {
                AddFile(writer, path);
            }
        } catch (const std::exception& error) {
            Log::Warning("压缩文件:{} has error:{}", entry, error.what());
        }
    }
}

/// When it ends, all that was unpacked into the folder survives a power cut. One sync for the lot costs
/// little more than none; one for each file would take seconds for a few thousand.
class SyncWhenDone {
public:
    explicit SyncWhenDone(fs::path folder) : m_folder(std::move(folder)) {}
    SyncWhenDone(const SyncWhenDone&) = delete;
    ~SyncWhenDone() {
        try {
            if (IsFolder(m_folder)) File(m_folder, File::Mode::Read).SyncFileSystem();
        } catch (const std::exception& error) {
            Log::Error("{}", error.what());
        }
    }

private:
    fs::path m_folder;
};

/// True when it wrote a file.
bool Unpack(const ZipReader& reader, std::uint64_t index, const fs::path& destination, Existing existing) {
    const ZipEntryTarget target = TargetOfZipEntry(reader.EntryName(index));
    const fs::path path = CreateTargetFolder(destination, target) / target.fileName;
    if (target.fileName.empty() || (existing == Existing::Keep && IsFile(path))) return false;

    AtomicFile file(path);
    reader.CopyEntry(index, file);
    file.Commit();
    return true;
}

}  // namespace

void Compress(const std::string& dir, const std::string& zipfile) {
    if (dir.empty() || zipfile.empty()) return;
    try {
        ZipWriter writer(zipfile);
        AddFolder(writer, dir.ends_with('/') ? dir : dir + '/', zipfile);
        writer.Finish();
    } catch (const std::exception& error) {
        Log::Error("Compress file:{} has error:{}", zipfile, error.what());
    }
}

void DeCompress(const std::string& targetfile, const std::string& destdir) {
    if (targetfile.empty() || destdir.empty()) return;
    const SyncWhenDone sync(destdir);
    try {
        const ZipReader reader(Trim(targetfile));
        for (std::uint64_t i = 0; i < reader.EntryCount(); ++i) Unpack(reader, i, destdir, Existing::Replace);
    } catch (const std::exception& error) {
        Log::Error("DeCompress file:{} has error:{}", targetfile, error.what());
    }
}

Routine DeCompressEx(std::string targetfile, std::string destdir, std::function<void(float)> perCall) {
    if (destdir.empty()) throw std::invalid_argument("DeCompressEx needs a destination folder");
    {
        const SyncWhenDone sync(destdir);
        const fs::path archive = Trim(targetfile);
        const ZipReader reader(archive);
        const float perLength = static_cast<float>(fs::file_size(archive)) / 100;
        float count = 0;
        for (std::uint64_t i = 0; i < reader.EntryCount(); ++i) {
            count += Unpack(reader, i, destdir, Existing::Keep) ? ZipReader::chunkSize : perLength;
            if (count < perLength) continue;
            if (perCall) perCall(count / perLength);
            count = 0;
            co_await NextFrame();
        }
    }
    co_await NextFrame();
}

}  // namespace GlobalUtils
