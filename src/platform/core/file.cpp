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
#include <csignal>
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
        std::error_code error;
        std::filesystem::remove_all(path, error);  // removes links, and follows none
        if (error) {
            errno = error.value();
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

int Open(const std::filesystem::path& path, File::Mode mode, File::Access access) {
    const mode_t permissions = access == File::Access::OwnerOnly ? 0600 : 0666;
    if (mode == File::Mode::AppendOwn) return OpenOwn(path, permissions);
    return open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, permissions);
}

/// The process that `TemporaryPathBeside` made `name` for, or 0 when it did not make it.
pid_t TemporaryOwner(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(temporaryEnd)) return 0;
    name = name.substr(1, name.size() - 1 - temporaryEnd.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || name.size() - dash - 1 != temporaryRandomDigits) return 0;
    const std::string_view random = name.substr(dash + 1);
    const auto isDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (!std::ranges::all_of(random, isDigit) || name.starts_with('0')) return 0;
    pid_t owner = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, owner);
    return error == std::errc() && end == name.data() + dash && owner > 0 ? owner : 0;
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

void File::Fail(const char* action) const {
    const int reason = errno;
    throw std::system_error(reason, std::generic_category(),
                            fmt::format("cannot {} {}", action, m_path.string()));
}

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target) {
    // One for each thread, as making one can cost a system call.
    thread_local std::random_device random;
    return target.parent_path() /
           fmt::format(".{}-{:08x}{:08x}{}", getpid(), random(), random(), temporaryEnd);
}

void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(folder.c_str()), closedir);
    if (!entries) return;
    const int descriptor = dirfd(entries.get());
    while (const dirent* entry = readdir(entries.get())) {
        const pid_t owner = TemporaryOwner(entry->d_name);
        if (owner == 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;  // a running process may own it
        struct stat status {};
        // Removing a name follows no link, and one that turns into a folder meanwhile stays.
        if (fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            unlinkat(descriptor, entry->d_name, 0);
        }
    }
}

AtomicFile::AtomicFile(std::filesystem::path target, Access access)
    : File(TemporaryPathBeside(target), Mode::CreateNew, access), m_target(std::move(target)) {}

AtomicFile::~AtomicFile() {
    if (!m_committed) unlink(Path().c_str());
}

void AtomicFile::Commit() {
    std::filesystem::rename(Path(), m_target);
    m_committed = true;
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
