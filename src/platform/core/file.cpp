#include "platform/core/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <memory>
#include <random>
#include <string_view>
#include <system_error>

namespace Platform {
namespace {

constexpr std::string_view temporaryEnd = ".tmp";
constexpr std::size_t temporaryRandomDigits = 16;

int OpenFlags(File::Mode mode) {
    if (mode == File::Mode::Read) return O_RDONLY;
    if (mode == File::Mode::Update) return O_RDWR;
    if (mode == File::Mode::CreateNew) return O_WRONLY | O_CREAT | O_EXCL;
    return O_WRONLY | O_CREAT | (mode == File::Mode::Append ? O_APPEND : O_TRUNC);
}

// What an open without following gives for a name that holds something other than a plain file.
bool IsNoPlainFile(int error) {
    return error == ELOOP || error == EISDIR || error == ENXIO || error == ENODEV || error == ETXTBSY;
}

// Gives -1, with the reason for which `descriptor` is given up.
int GiveUp(int descriptor) {
    const int reason = errno;
    close(descriptor);
    errno = reason;
    return -1;
}

// A pipe would hold up the open until something opened its other end, so it is opened without waiting, and
// only a plain file with no other name is kept. The few tries are for names that others change meanwhile.
int OpenOwn(const std::filesystem::path& path, mode_t permissions) {
    constexpr int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    for (int tries = 0; tries < 3; ++tries) {
        const int descriptor = open(path.c_str(), flags | O_NONBLOCK);
        if (descriptor >= 0) {
            struct stat status {};
            if (fstat(descriptor, &status) != 0) return GiveUp(descriptor);
            if (S_ISREG(status.st_mode) && status.st_nlink == 1) {
                const int blocking = fcntl(descriptor, F_GETFL) & ~O_NONBLOCK;
                return fcntl(descriptor, F_SETFL, blocking) == 0 ? descriptor : GiveUp(descriptor);
            }
            close(descriptor);
        } else if (errno == ENOENT) {
            const int created = open(path.c_str(), flags | O_CREAT | O_EXCL, permissions);
            if (created >= 0 || errno != EEXIST) return created;
            continue;
        } else if (!IsNoPlainFile(errno)) {
            return -1;
        }
        // A folder that holds anything is refused rather than emptied.
        if (const std::error_code error = RemoveWithoutDescending(path)) {
            errno = error == std::errc::directory_not_empty ? EISDIR : error.value();
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

/// Creates `path` held, as `File::Mode::CreateTemporary` has it. A sweep may take the file between the
/// creation and the hold; it then holds it as it removes it, so the hold here waits for that and finds the
/// file gone, and the name free again.
int CreateHeld(const std::filesystem::path& path, mode_t permissions) {
    for (int tries = 0; tries < 8; ++tries) {
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (descriptor < 0) return -1;
        struct stat status {};
        if (TEMP_FAILURE_RETRY(flock(descriptor, LOCK_EX)) != 0 || fstat(descriptor, &status) != 0)
            return GiveUp(descriptor);
        if (status.st_nlink > 0) return descriptor;
        close(descriptor);
    }
    errno = EAGAIN;
    return -1;
}

int Open(const std::filesystem::path& path, File::Mode mode, File::Access access) {
    const mode_t permissions = access == File::Access::OwnerOnly ? 0600 : 0666;
    if (mode == File::Mode::AppendOwn) return OpenOwn(path, permissions);
    if (mode == File::Mode::CreateTemporary) return CreateHeld(path, permissions);
    return open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, permissions);
}

enum class Temporary {
    None,
    Held,  ///< ".<16 hex digits>.tmp", which its writer holds
    /// ".<process>-<16 hex digits>.tmp", as earlier versions named them, after a process that cannot be told
    /// from another of the same number in another PID namespace, or from a later one
    Numbered,
};

Temporary KindOfTemporary(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(temporaryEnd)) return Temporary::None;
    name = name.substr(1, name.size() - 1 - temporaryEnd.size());
    if (name.size() < temporaryRandomDigits) return Temporary::None;
    const std::string_view random = name.substr(name.size() - temporaryRandomDigits);
    const auto isDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (!std::ranges::all_of(random, isDigit)) return Temporary::None;
    if (name.size() == temporaryRandomDigits) return Temporary::Held;

    if (name.size() < temporaryRandomDigits + 2 || name[name.size() - temporaryRandomDigits - 1] != '-' ||
        name.starts_with('0'))
        return Temporary::None;
    const std::string_view process = name.substr(0, name.size() - temporaryRandomDigits - 1);
    pid_t owner = 0;
    const auto [end, error] = std::from_chars(process.data(), process.data() + process.size(), owner);
    return error == std::errc() && end == process.data() + process.size() && owner > 0 ? Temporary::Numbered
                                                                                       : Temporary::None;
}

/// No process that ran before the system last started runs now. Whole seconds, with one to spare, as the
/// two clocks need not agree to the nanosecond; the time of the change is the system's own, which no
/// program sets.
bool ChangedBeforeTheSystemStarted(const struct stat& status) {
    timespec now{};
    timespec sinceStart{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || clock_gettime(CLOCK_BOOTTIME, &sinceStart) != 0)
        return false;
    return status.st_ctim.tv_sec + 1 < now.tv_sec - sinceStart.tv_sec;
}

/// Removes the plain file `name` of `folder` if nobody holds it, holding it meanwhile; for a name of the
/// earlier kind, only if it was last changed before the system started. A pipe is opened without waiting, and
/// what the name holds when it is removed must be the file that was held.
void RemoveIfAbandoned(int folder, const char* name, Temporary kind) {
    struct stat named {};
    if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return;
    if (kind == Temporary::Numbered && !ChangedBeforeTheSystemStarted(named)) return;
    const int descriptor = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat held {};
    if (fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        unlinkat(folder, name, 0);
    }
    close(descriptor);
}

template <typename Container>
Container ReadToEnd(const std::filesystem::path& path) {
    File file(path, File::Mode::Read);
    // The size is only a hint: the file may change, and those under /proc claim to be empty.
    Container content(file.Size() + 1, 0);
    std::size_t used = 0;
    while (const auto count =
               file.Read({reinterpret_cast<std::uint8_t*>(content.data()) + used, content.size() - used})) {
        used += count;
        if (used == content.size()) content.resize(used * 2 + 4096);
    }
    content.resize(used);
    return content;
}

}  // namespace

File::File(std::filesystem::path path, Mode mode, Access access)
    : m_path(std::move(path)), m_descriptor(Open(m_path, mode, access)) {
    if (m_descriptor < 0) Fail("open");
}

File::~File() {
    close(m_descriptor);
}

std::size_t File::Read(std::span<std::uint8_t> buffer) {
    const ssize_t count = TEMP_FAILURE_RETRY(read(m_descriptor, buffer.data(), buffer.size()));
    if (count < 0) Fail("read");
    return static_cast<std::size_t>(count);
}

void File::Write(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(m_descriptor, bytes.data(), bytes.size()));
        if (count < 0) Fail("write");
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
}

std::uint64_t File::Size() const {
    struct stat status {};
    if (fstat(m_descriptor, &status) != 0) Fail("examine");
    return static_cast<std::uint64_t>(status.st_size);
}

std::uint64_t File::Position() const {
    const off_t position = lseek(m_descriptor, 0, SEEK_CUR);
    if (position < 0) Fail("examine");
    return static_cast<std::uint64_t>(position);
}

void File::Seek(std::uint64_t position) {
    if (lseek(m_descriptor, static_cast<off_t>(position), SEEK_SET) < 0) Fail("seek in");
}

void File::Resize(std::uint64_t size) {
    if (ftruncate(m_descriptor, static_cast<off_t>(size)) != 0) Fail("resize");
}

void File::Sync() {
    if (fdatasync(m_descriptor) != 0) Fail("write");
}

void File::SyncFileSystem() {
    if (syncfs(m_descriptor) != 0) Fail("write");
}

bool File::TryLock() {
    if (flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) Fail("lock");
    return false;
}

void File::Unlock() {
    if (flock(m_descriptor, LOCK_UN) != 0) Fail("unlock");
}

bool File::IsNamedByPath() const {
    struct stat opened {};
    struct stat named {};
    if (fstat(m_descriptor, &opened) != 0) Fail("examine");
    return lstat(m_path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

void File::Fail(const char* action) const {
    const int reason = errno;
    throw std::system_error(reason, std::generic_category(),
                            fmt::format("cannot {} {}", action, m_path.string()));
}

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target) {
    // One for each thread, as making one can cost a system call.
    thread_local std::random_device random;
    return target.parent_path() / fmt::format(".{:08x}{:08x}{}", random(), random(), temporaryEnd);
}

void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(folder.c_str()), closedir);
    if (!entries) return;
    const int descriptor = dirfd(entries.get());
    while (const dirent* entry = readdir(entries.get())) {
        const Temporary kind = KindOfTemporary(entry->d_name);
        if (kind != Temporary::None) RemoveIfAbandoned(descriptor, entry->d_name, kind);
    }
}

std::error_code RemoveWithoutDescending(const std::filesystem::path& path) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    if (errno == EISDIR && (rmdir(path.c_str()) == 0 || errno == ENOENT)) return {};
    // A folder that holds anything gives either, as the system chooses.
    if (errno == EEXIST) errno = ENOTEMPTY;
    return {errno, std::generic_category()};
}

AtomicFile::AtomicFile(std::filesystem::path target, Access access)
    : File(TemporaryPathBeside(target), Mode::CreateTemporary, access), m_target(std::move(target)) {}

AtomicFile::~AtomicFile() {
    if (!m_committed) unlink(Path().c_str());
}

// Under its own name the file is no longer a temporary one, and others may want to take it.
void AtomicFile::Commit() {
    std::filesystem::rename(Path(), m_target);
    m_committed = true;
    Unlock();
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
    return ReadToEnd<Bytes>(path);
}

std::string ReadFileText(const std::filesystem::path& path) {
    return ReadToEnd<std::string>(path);
}

void WriteFileAtomically(const std::filesystem::path& path, ByteView content, File::Access access) {
    AtomicFile file(path, access);
    file.Write(content);
    file.Sync();
    file.Commit();
}

}  // namespace Platform
