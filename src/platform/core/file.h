// Files whose failures throw `std::system_error` with the path and the system's reason.
// Any thread; one thread to an object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "platform/core/bytes.h"

namespace Platform {

/// An open file. Child processes do not inherit it.
class File {
public:
    enum class Mode {
        Read,
        Replace,  ///< write from an empty file, created if need be
        Append,   ///< write at the end of the file, created if need be
        Update,   ///< read and write a file that exists
        /// Read, and append to, a plain file that has this one name, created if need be. Whatever else stands
        /// under the name (a link, a pipe, an empty folder, a file with other names) is removed and an empty
        /// file takes its place, so that nothing is followed, written through or waited for. A folder that
        /// holds anything is left whole, and the open fails.
        AppendOwn,
        /// Write a file that this call creates; fails if anything, a symbolic link included, has the name.
        CreateNew,
        /// As `CreateNew`, for a name that `TemporaryPathBeside` gave: the file is held for this object until
        /// it is closed, so that `RemoveAbandonedTemporaries` leaves it.
        CreateTemporary,
    };
    /// Who may read a file that this call creates.
    enum class Access { Everyone, OwnerOnly };

    File(std::filesystem::path path, Mode mode, Access access = Access::Everyone);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    /// The count read, 0 at the end of the file.
    virtual std::size_t Read(std::span<std::uint8_t> buffer);
    void Write(ByteView bytes);
    std::uint64_t Size() const;
    /// From the start of the file.
    std::uint64_t Position() const;
    void Seek(std::uint64_t position);
    /// Cuts the file, or extends it with zeros, to `size`.
    void Resize(std::uint64_t size);
    /// Returns once what was written would survive a power cut.
    void Sync();
    /// The same for all that anyone wrote to the file system that holds this file, or folder.
    void SyncFileSystem();
    /// Takes the file, or folder, for this object alone until it is closed; false if another has it.
    bool TryLock();
    /// Lets go of what `TryLock` or `Mode::CreateTemporary` took.
    void Unlock();
    /// Whether `Path()` names this file still, rather than nothing or another file.
    bool IsNamedByPath() const;

    const std::filesystem::path& Path() const { return m_path; }

private:
    [[noreturn]] void Fail(const char* action) const;

    std::filesystem::path m_path;
    int m_descriptor;
};

/// A name for a file on its way to `target`: beside it, as a rename cannot cross file systems, and hard to
/// guess, so that nobody can have put anything under it before it is made with `Mode::CreateTemporary`.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target);

/// Removes from `folder` the files that `TemporaryPathBeside` named and that nobody holds: what a crash or a
/// kill left behind. A writer holds its file by `File::Mode::CreateTemporary` for as long as it has it open,
/// from whatever process, PID namespace or container, and the system lets go when the writer ends, however
/// it ends. Only plain files go; a link or a folder under such a name stays, and no link is followed. Names
/// of the earlier kind, which carry the number of the process that wrote them, go only once the system has
/// started since they were last changed: that number tells nothing about a process of another PID
/// namespace, nor about a later process that got the same number. What cannot be examined or removed
/// stays too: this never fails.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder);

/// Removes what `path` names without looking into it: a file, a link rather than what it leads to, or an
/// empty folder. A folder that holds anything stays whole, as what it holds may be anyone's, and gives
/// `std::errc::directory_not_empty`. Nothing under the name is no failure.
std::error_code RemoveWithoutDescending(const std::filesystem::path& path);

/// A file that appears under its name only when whole. Without `Commit`, the target stays as it was. Until
/// then it is held, as `File::Mode::CreateTemporary` holds it.
class AtomicFile : public File {
public:
    explicit AtomicFile(std::filesystem::path target, Access access = Access::Everyone);
    ~AtomicFile() override;

    void Commit();

private:
    std::filesystem::path m_target;
    bool m_committed = false;
};

Bytes ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);

/// After a crash or a power cut, `path` holds the old content or the new. Its folder must exist.
void WriteFileAtomically(const std::filesystem::path& path, ByteView content,
                         File::Access access = File::Access::Everyone);

}  // namespace Platform
