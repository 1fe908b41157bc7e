#include "extend/zip.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "extend/file_support.h"
#include "extend/zip_archive.h"
#include "extend/zip_entry_target.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/application.h"
#include "platform/engine/main_thread.h"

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

/// Descriptors of the file systems that an unpacking writes to, each opened before anything is written there,
/// so that a sync through it reports every failure to write back what the unpacking wrote.
class Disks {
public:
    void Add(const fs::path& folder) {
        if (folder == m_lastFolder) return;
        struct stat status {};
        if (stat(folder.c_str(), &status) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot examine " + folder.string());
        }
        if (!m_folders.contains(status.st_dev)) {
            m_folders.try_emplace(status.st_dev, std::make_unique<File>(folder, File::Mode::Read));
        }
        m_lastFolder = folder;
    }

    /// Returns once all that was written to them, names included, would survive a power cut.
    void Sync() const {
        for (const auto& [device, folder] : m_folders) folder->SyncFileSystem();
    }

private:
    std::map<dev_t, std::unique_ptr<File>> m_folders;
    fs::path m_lastFolder;  // archives tend to list a folder's files together
};

/// Files written under temporary names, and the names that they are to get. Each stays open, and so held,
/// until it is named or removed, so that no sweep of another unpacking takes it meanwhile.
struct Batch {
    std::vector<std::pair<std::unique_ptr<File>, fs::path>> files;
    std::uint64_t bytes = 0;

    void Remove() {
        for (const auto& [temporary, target] : files) unlink(temporary->Path().c_str());
        files.clear();
    }
};

/// Each file of a batch keeps a descriptor until it is named: a batch takes at most a quarter of those that
/// the process may have.
std::size_t MostBatchFiles() {
    constexpr std::size_t most = 4096;
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY) return most;
    return std::clamp<std::size_t>(descriptors.rlim_cur / 4, 16, most);
}

/// Any thread. Names the batch's files once their bytes are on the disk, so that a power cut leaves no short
/// file under a name, and then, for the last batch, syncs the names too. The first sync of a later batch does
/// that for an earlier one. A failed sync names no file of the batch.
void Settle(const Disks& disks, Batch batch, bool last) {
    if (!batch.files.empty()) {
        try {
            disks.Sync();
        } catch (const std::exception&) {
            batch.Remove();
            throw;
        }
    }
    std::exception_ptr failure;
    for (auto& [temporary, target] : batch.files) {
        const fs::path& path = temporary->Path();
        std::error_code error;
        if (!failure) fs::rename(path, target, error);
        if (failure || error) unlink(path.c_str());
        if (error && !failure) {
            failure = std::make_exception_ptr(fs::filesystem_error("cannot name", path, target, error));
        }
        temporary.reset();
    }
    if (last || failure) disks.Sync();
    if (failure) std::rethrow_exception(failure);
}

/// Keeps any other unpacking, of this process or another, out of the destination while this one writes there.
/// The hold is on a file of its own in the destination, which goes as the unpacking ends; one that a killed
/// unpacking left is taken over.
class DestinationLock {
public:
    explicit DestinationLock(const fs::path& destination) {
        fs::create_directories(destination);
        // The one that held it may remove the name between the open and the hold here.
        for (int tries = 0; tries < 8; ++tries) {
            m_file = std::make_unique<File>(destination / ".unpacking.lock", File::Mode::AppendOwn);
            if (!m_file->TryLock())
                throw std::runtime_error("another unpacking is writing to " + destination.string());
            if (m_file->IsNamedByPath()) return;
        }
        throw std::runtime_error("cannot hold " + m_file->Path().string());
    }
    DestinationLock(const DestinationLock&) = delete;
    ~DestinationLock() { unlink(m_file->Path().c_str()); }

private:
    std::unique_ptr<File> m_file;
};

/// Writes an archive's files in batches; `Settle` gives them their names. One sync for each batch costs
/// little more than none, where one for each file would take seconds for a few thousand. Batches are kept
/// small enough that a power cut in a long unpacking costs little of what was done.
class Unpacking {
public:
    Unpacking(fs::path destination, Existing existing)
        : m_lock(destination),
          m_destination(std::move(destination)),
          m_existing(existing),
          m_disks(std::make_shared<Disks>()) {}
    Unpacking(const Unpacking&) = delete;
    ~Unpacking() { m_batch.Remove(); }

    /// Whether the batch must be settled before the entry is written: when it is full, or when the entry's
    /// folder would take the place of one of its files, which the archive named first.
    bool MustSettleBefore(const ZipEntryTarget& target) const {
        if (m_batch.files.size() >= m_mostBatchFiles || m_batch.bytes >= maxBatchBytes) return true;
        for (fs::path folder = target.folder; !folder.empty(); folder = folder.parent_path()) {
            if (m_batchNames.contains(folder)) return true;
        }
        return false;
    }

    /// True when it wrote a file.
    bool Write(const ZipReader& reader, std::uint64_t index, const ZipEntryTarget& target) {
        const fs::path& folder = FolderOf(target);
        const fs::path path = folder / target.fileName;
        const fs::path name = target.folder / target.fileName;
        if (target.fileName.empty()) return false;
        if (m_existing == Existing::Keep && (IsFile(path) || m_batchNames.contains(name))) return false;

        m_disks->Add(folder);
        auto file = std::make_unique<File>(TemporaryPathBeside(path), File::Mode::CreateTemporary);
        try {
            m_batch.bytes += reader.CopyEntry(index, *file);
        } catch (const std::exception&) {
            unlink(file->Path().c_str());
            throw;
        }
        m_batch.files.emplace_back(std::move(file), path);
        m_batchNames.insert(name);
        return true;
    }

    /// Work for any thread, which settles the files written so far.
    std::function<void()> TakeBatch(bool last) {
        m_batchNames.clear();
        // Shared, as a function must be copyable and the batch's files are not.
        return [disks = m_disks, batch = std::make_shared<Batch>(std::exchange(m_batch, {})), last] {
            Settle(*disks, std::move(*batch), last);
        };
    }

private:
    // The files that a batch replaces are freed only once it has been settled, so an unpacking needs room for
    // 4 MiB and one file more besides what it replaces. That is still one sync for a few hundred small files.
    static constexpr std::uint64_t maxBatchBytes = 4 << 20;

    // Created once, as the unpacking itself creates no link that could lead a folder elsewhere later. An
    // unpacking that was killed left its batch there under temporary names, which this one takes back.
    const fs::path& FolderOf(const ZipEntryTarget& target) {
        auto found = m_folders.find(target.folder);
        if (found == m_folders.end()) {
            found = m_folders.emplace(target.folder, CreateTargetFolder(m_destination, target)).first;
            RemoveAbandonedTemporaries(found->second);
        }
        return found->second;
    }

    DestinationLock m_lock;
    fs::path m_destination;
    Existing m_existing;
    std::shared_ptr<Disks> m_disks;
    std::size_t m_mostBatchFiles = MostBatchFiles();
    std::map<fs::path, fs::path> m_folders;
    Batch m_batch;
    /// Relative to the destination.
    std::set<fs::path> m_batchNames;
};

/// Runs `work` on a thread of its own, which may outlive the engine. The operation ends in a later frame with
/// what `work` threw.
std::shared_ptr<Operation> OffTheMainThread(std::function<void()> work) {
    auto operation = std::make_shared<Operation>();
    std::thread([work = std::move(work), operation, mainThread = GetMainThread()] {
        std::optional<std::string> error;
        try {
            work();
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        mainThread->Post([operation, error = std::move(error)] {
            error ? operation->Fail(*error) : operation->Succeed();
        });
    }).detach();
    return operation;
}

Routine Settled(std::function<void()> work) {
    const auto settling = OffTheMainThread(std::move(work));
    co_await settling;
    if (!settling->Succeeded()) throw std::runtime_error(settling->Error());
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
    try {
        const ZipReader reader(Trim(targetfile));
        Unpacking unpacking(destdir, Existing::Replace);
        std::exception_ptr failure;
        try {
            for (std::uint64_t i = 0; i < reader.EntryCount(); ++i) {
                const ZipEntryTarget target = TargetOfZipEntry(reader.EntryName(i));
                if (unpacking.MustSettleBefore(target)) unpacking.TakeBatch(false)();
                unpacking.Write(reader, i, target);
            }
        } catch (const std::exception&) {
            failure = std::current_exception();  // what was written before it stays
        }
        try {
            unpacking.TakeBatch(true)();
        } catch (const std::exception&) {
            if (!failure) throw;
        }
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        Log::Error("DeCompress file:{} has error:{}", targetfile, error.what());
    }
}

Routine DeCompressEx(std::string targetfile, std::string destdir, std::function<void(float)> perCall) {
    if (destdir.empty()) throw std::invalid_argument("DeCompressEx needs a destination folder");
    const fs::path archive = Trim(targetfile);
    const ZipReader reader(archive);
    const float perLength = static_cast<float>(fs::file_size(archive)) / 100;
    Unpacking unpacking(destdir, Existing::Keep);
    std::exception_ptr failure;
    try {
        float count = 0;
        for (std::uint64_t i = 0; i < reader.EntryCount(); ++i) {
            const ZipEntryTarget target = TargetOfZipEntry(reader.EntryName(i));
            if (unpacking.MustSettleBefore(target)) {
                auto settle = unpacking.TakeBatch(false);
                co_await Settled(std::move(settle));
            }
            count += unpacking.Write(reader, i, target) ? ZipReader::chunkSize : perLength;
            if (count < perLength) continue;
            if (perCall) perCall(count / perLength);
            count = 0;
            co_await NextFrame();
        }
    } catch (const std::exception&) {
        failure = std::current_exception();  // what was written before it stays
    }
    auto settle = unpacking.TakeBatch(true);
    try {
        co_await Settled(std::move(settle));
    } catch (const std::exception&) {
        if (!failure) throw;
    }
    if (failure) std::rethrow_exception(failure);
    co_await NextFrame();
}

}  // namespace GlobalUtils
