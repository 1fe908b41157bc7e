#include "page_renderer/wall.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"

namespace Platform {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#ifdef __SANITIZE_THREAD__
/// ThreadSanitizer's own thread runs beside the program's.
constexpr int ownThreads = 2;
#else
constexpr int ownThreads = 1;
#endif

constexpr int standardError = 2, channel = 3;
/// Its streams, its channel, and the few files that fonts and the clock open at once.
constexpr rlim_t mostFiles = 32;
/// The threads that it may start beyond those it has at its wall: the fonts' library starts short-lived ones
/// to match a page's fonts.
constexpr rlim_t newThreads = 16;

[[noreturn]] void Fail(const char* what) {
    Log::Error("the page renderer cannot wall itself in: {} ({})", what, std::strerror(errno));
    std::_Exit(4);
}

/// Closes what it holds when it goes.
struct Descriptor {
    explicit Descriptor(int opened) : number(opened) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (number >= 0) close(number);
    }
    int number;
};

// ---- Landlock: reading, beneath the folders that fonts are read from ----

/// The kernel's version of it, or 0 where it has none.
int LandlockVersion() {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version > 0 ? static_cast<int>(version) : 0;
}

/// Every access that the kernel's version can deny.
__u64 FileAccesses(int version) {
    constexpr __u64 truncate = 1ULL << 14;  // from version 3
    __u64 accesses = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (version >= 2) accesses |= LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3) accesses |= truncate;
    return accesses;
}

/// The folders whose files it may read, fontconfig's own list first.
std::vector<std::string> ReadableFolders() {
    std::vector<std::string> folders;
    for (FcStrList* const list : {FcConfigGetFontDirs(nullptr), FcConfigGetCacheDirs(nullptr)}) {
        if (!list) continue;
        while (const FcChar8* const folder = FcStrListNext(list))
            folders.emplace_back(reinterpret_cast<const char*>(folder));
        FcStrListDone(list);
    }
    // The log's clock.
    folders.emplace_back("/etc/localtime");
    if (sanitized) {
        // For a sanitizer's report: the program's maps, and its code with that of its libraries.
        for (const char* folder : {"/proc/self", "/usr/lib", "/lib", "/lib64"}) folders.emplace_back(folder);
        folders.push_back(std::filesystem::read_symlink("/proc/self/exe").parent_path());
    }
    return folders;
}

/// The program's threads, or none where they cannot be counted.
long Threads() {
    std::error_code unreadable;
    const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task", unreadable),
                                       std::filesystem::directory_iterator());
    return unreadable ? 0 : threads;
}

/// Whether only the program's own threads are left: those that found the fonts end soon after.
bool AloneSoon() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (;;) {
        const long threads = Threads();
        if (threads > 0 && threads <= ownThreads) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Confines the thread, and those that it starts, to reading beneath `folders`. Landlock binds only the
/// calling thread, so it is raised once the others have gone (`alone`). Gives why it could not be, else
/// nothing.
const char* ConfineReading(const std::vector<std::string>& folders, bool alone) {
    const int version = LandlockVersion();
    if (version == 0) return "the kernel has no Landlock";
    if (!alone) return "threads of its warm-up remain";
    const landlock_ruleset_attr attributes{.handled_access_fs = FileAccesses(version)};
    const Descriptor rules{
        static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0))};
    if (rules.number < 0) return "Landlock refused its rules";
    for (const std::string& folder : folders) {
        const Descriptor opened{open(folder.c_str(), O_PATH | O_CLOEXEC)};
        if (opened.number < 0) continue;  // a folder that fontconfig would look in, but that is not there
        struct stat kind {};
        fstat(opened.number, &kind);
        const landlock_path_beneath_attr rule{
            .allowed_access =
                LANDLOCK_ACCESS_FS_READ_FILE | (S_ISDIR(kind.st_mode) ? LANDLOCK_ACCESS_FS_READ_DIR : 0),
            .parent_fd = opened.number};
        if (syscall(SYS_landlock_add_rule, rules.number, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
            return "Landlock refused a rule";
    }
    if (syscall(SYS_landlock_restrict_self, rules.number, 0) != 0) return "Landlock refused to confine it";
    return nullptr;
}

// ---- A root of its own, read-only, in its own mount namespace ----

/// Whether it was started in namespaces of its own (user, PID, network and mount): it is then the first
/// process of its PID namespace.
bool InRooms() {
    return getpid() == 1;
}

/// The folders of `folders` that lie beneath none of the others, with the real paths of those that are
/// reached through a link: a bound folder brings those beneath it.
std::vector<std::string> Outermost(const std::vector<std::string>& folders) {
    std::vector<std::string> all;
    for (const std::string& folder : folders) {
        std::error_code missing;
        if (!std::filesystem::exists(folder, missing)) continue;
        all.push_back(folder);
        const std::filesystem::path real = std::filesystem::canonical(folder, missing);
        if (!missing && real != folder) all.push_back(real);
    }
    std::ranges::sort(all);
    std::vector<std::string> outermost;
    for (const std::string& folder : all) {
        const bool beneath =
            !outermost.empty() && (folder == outermost.back() || (folder.starts_with(outermost.back()) &&
                                                                  folder[outermost.back().size()] == '/'));
        if (!beneath) outermost.push_back(folder);
    }
    return outermost;
}

/// Makes `path`'s folders beneath `root`, and `path` itself as a folder or, for a file, an empty one.
bool MakeMountPoint(const std::string& root, const std::string& path, bool folder) {
    std::error_code failed;
    const std::filesystem::path point = root + path;
    std::filesystem::create_directories(folder ? point : point.parent_path(), failed);
    if (failed) return false;
    if (folder) return true;
    const int made = open(point.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0444);
    if (made < 0) return false;
    close(made);
    return true;
}

/// Read-only, and nothing in it runs or stands for a device, for every mount beneath `path`.
bool MakeReadOnly(const char* path) {
    constexpr unsigned long readOnly = 0x1 | 0x2 | 0x4 | 0x8;  // MOUNT_ATTR_RDONLY, _NOSUID, _NODEV, _NOEXEC
    struct {
        std::uint64_t set, clear, propagation, userNamespace;
    } attributes{readOnly, 0, 0, 0};
    constexpr int recursive = 0x8000;  // AT_RECURSIVE
    return syscall(SYS_mount_setattr, AT_FDCWD, path, recursive, &attributes, sizeof attributes) == 0;
}

/// Within its mount namespace: a new root, a small file system in memory, that holds `folders` alone, each
/// bound read-only at its own path, and then no way back to the old one. Gives why it could not be made,
/// else nothing; a failure part-way leaves the old root.
const char* ChangeRoot(const std::vector<std::string>& folders) {
    // Nothing of what follows reaches the launcher's namespace, nor anything of its later mounts this one.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "its mounts stay shared";
    // Any folder will do to mount it on, as none of its own is seen again.
    const std::string root = "/tmp";
    if (mount("page-renderer", root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              "size=64k,mode=0755") != 0)
        return "no room for a root";
    for (const std::string& folder : Outermost(folders)) {
        std::error_code unknown;
        const bool isFolder = std::filesystem::is_directory(folder, unknown);
        if (!MakeMountPoint(root, folder, isFolder)) return "a folder of its root cannot be made";
        if (mount(folder.c_str(), (root + folder).c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return "a folder cannot be bound in its root";
    }
    if (chdir(root.c_str()) != 0) return "its root cannot be entered";
    // The old root goes beneath the new one, and is then detached from it.
    if (syscall(SYS_pivot_root, ".", ".") != 0) return "its root cannot be changed";
    if (umount2(".", MNT_DETACH) != 0) Fail("the old root stays");
    if (chdir("/") != 0) Fail("its root cannot be entered");
    if (!MakeReadOnly("/")) Fail("its root stays writable");
    return nullptr;
}

// ---- Its tasks: those it has, and a few for the fonts' library ----

/// The tasks that its real user has, as /proc shows them, or none where it cannot be read.
rlim_t UsersTasks() {
    rlim_t tasks = 0;
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", unreadable)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != name.npos) continue;
        std::ifstream status(entry.path() / "status");
        unsigned long user = 0, threads = 0;
        bool mine = false;
        for (std::string line; std::getline(status, line);) {
            if (std::sscanf(line.c_str(), "Uid: %lu", &user) == 1) mine = user == getuid();
            if (std::sscanf(line.c_str(), "Threads: %lu", &threads) == 1 && mine) tasks += threads;
        }
    }
    return tasks;
}

/// Without a user namespace of its own, a limit on tasks counts all of its user's, and never binds root: a
/// renderer run by root becomes nobody, which owns none of root's files either, and then it may start 16
/// beyond those that its user has now.
void LimitTasksWithoutRooms() {
    if (getuid() == 0 || geteuid() == 0) {
        constexpr unsigned nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0)
            Fail("it stays root");
        // A change of its user takes its death signal away.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail("no death signal");
    }
    const rlim_t tasks = std::max<rlim_t>(UsersTasks(), ownThreads) + newThreads;
    const rlimit limit{tasks, tasks};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0) Fail("no limit on tasks");
}

// ---- Capabilities: none, even for a launcher run by root ----

/// The highest capability that the kernel knows.
int LastCapability() {
    std::ifstream file("/proc/sys/kernel/cap_last_cap");
    int last = CAP_LAST_CAP;
    file >> last;
    return last;
}

bool HasCapability(int capability) {
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, sets) != 0) return false;
    return (sets[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

/// Empties every set of capabilities: the bounding set (which takes one that may change it, so an
/// unprivileged process keeps its own, with nothing in the others to draw from), the ambient one, and the
/// permitted, effective and inheritable ones.
void DropCapabilities() {
    if (HasCapability(CAP_SETPCAP)) {
        const int last = LastCapability();
        for (int capability = 0; capability <= last; ++capability) {
            if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) Fail("a capability kept");
        }
    }
    // Kernels before 4.3 have no ambient set.
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        Fail("ambient capabilities kept");
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capset, &header, none) != 0) Fail("capabilities kept");
}

// ---- The system call filter ----

// The argument checks of a rule, built here: libseccomp's macros for them are C.
scmp_arg_cmp MaskedEquals(unsigned int argument, scmp_datum_t mask, scmp_datum_t value) {
    return {.arg = argument, .op = SCMP_CMP_MASKED_EQ, .datum_a = mask, .datum_b = value};
}

/// The kernel takes a descriptor, a process, a clock or a resource as a 32-bit number, whatever the upper
/// half of the register holds: a check on all 64 bits would let 2^32 pass for descriptor 0. These compare
/// the lower half alone, as the mask leaves the upper one out.
constexpr scmp_datum_t lower = 0xffff'ffff;

scmp_arg_cmp Is(unsigned int argument, std::uint32_t value) {
    return MaskedEquals(argument, lower, value);
}

/// Each of these alone, in rules of their own, admits exactly the 32-bit numbers above 2: 3, and those with
/// any bit from 2 up.
std::vector<scmp_arg_cmp> AboveTwo(unsigned int argument) {
    std::vector<scmp_arg_cmp> each{Is(argument, 3)};
    for (int bit = 2; bit < 32; ++bit) {
        const scmp_datum_t set = scmp_datum_t{1} << bit;
        each.push_back(MaskedEquals(argument, set, set));
    }
    return each;
}

/// A clock by its number: the negative ones name another process's or thread's processor clock by its id,
/// or a device's by its descriptor.
scmp_arg_cmp SystemClock(unsigned int argument) {
    return MaskedEquals(argument, scmp_datum_t{1} << 31, 0);
}

class Filter {
public:
    Filter() : m_filter(seccomp_init(SCMP_ACT_KILL_PROCESS)) {
        if (!m_filter) Fail("no filter");
        // Every thread, those that the fonts' library may have left included.
        if (seccomp_attr_set(m_filter, SCMP_FLTATR_CTL_TSYNC, 1) != 0) Fail("a filter for all threads");
    }
    ~Filter() { seccomp_release(m_filter); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    void Allow(int call, std::initializer_list<scmp_arg_cmp> conditions = {}) {
        Add(SCMP_ACT_ALLOW, call, conditions);
    }

    void Refuse(int call, int error) { Add(SCMP_ACT_ERRNO(static_cast<std::uint32_t>(error)), call, {}); }

    void Load() {
        if (seccomp_load(m_filter) != 0) Fail("the filter");
    }

private:
    void Add(std::uint32_t action, int call, std::initializer_list<scmp_arg_cmp> conditions) {
        if (call < 0) return;  // a call that this architecture lacks
        if (seccomp_rule_add_array(m_filter, action, call, static_cast<unsigned int>(conditions.size()),
                                   conditions.begin()) != 0)
            Fail("a filter rule");
    }

    scmp_filter_ctx m_filter;
};

/// `opening` is false where reading is not confined to the font folders: every file that the page needs is
/// open already then.
void FilterCalls(bool opening) {
    Filter filter;
    // The channel and the log; a sanitizer also writes to pipes of its own, to test memory.
    for (const int written : {standardError, channel}) filter.Allow(SCMP_SYS(write), {Is(0, written)});
    if (sanitized) {
        filter.Allow(SCMP_SYS(write));
        filter.Allow(SCMP_SYS(pipe2));
    }
    // Its channel and the files that it opened: nothing of what the launcher's terminal or log may be.
    for (const int call : {SCMP_SYS(read), SCMP_SYS(pread64)}) {
        for (const scmp_arg_cmp& above : AboveTwo(0)) filter.Allow(call, {above});
    }
    for (const int call : {SCMP_SYS(lseek), SCMP_SYS(close)}) filter.Allow(call);

    // Files, for reading only: fonts that the warm-up did not need, and the clock's zone.
    constexpr scmp_datum_t writing = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY);
    if (opening) {
        filter.Allow(SCMP_SYS(openat), {MaskedEquals(2, writing, 0)});
        filter.Allow(SCMP_SYS(open), {MaskedEquals(1, writing, 0)});
    } else {
        // With an error, as for a file that it may not read, so that what asks goes on without it.
        filter.Refuse(SCMP_SYS(openat), EACCES);
        filter.Refuse(SCMP_SYS(open), EACCES);
    }
    // The font library marks what it opens to be closed on an exec.
    for (const int command : {F_GETFD, F_SETFD, F_GETFL}) filter.Allow(SCMP_SYS(fcntl), {Is(1, command)});
    // What it has open. The C library's `fstat` is `newfstatat` on an empty path, which a filter cannot tell
    // from a path's, so a path's owner, size and times stay within its reach: in its rooms, only those of
    // what its root holds. Whether it may read a path is asked too, by the font library of each face before
    // it opens it, and tells no more than `newfstatat` does. `statx`, which nothing that it runs needs, is
    // refused as on a kernel without it.
    for (const int call :
         {SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2)})
        filter.Allow(call);
    filter.Refuse(SCMP_SYS(statx), ENOSYS);
    // The font libraries' log asks whether standard error is the system's journal, or a terminal.
    filter.Refuse(SCMP_SYS(getpeername), ENOTSOCK);
    filter.Refuse(SCMP_SYS(ioctl), ENOTTY);
    // Each request's own processor time (main.cpp): its own soft limit on it, below the hard one.
    filter.Allow(SCMP_SYS(prlimit64), {Is(0, 0), Is(1, RLIMIT_CPU)});

    // Memory, none of it made executable.
    filter.Allow(SCMP_SYS(mmap), {MaskedEquals(2, PROT_EXEC, 0)});
    filter.Allow(SCMP_SYS(mprotect), {MaskedEquals(2, PROT_EXEC, 0)});
    for (const int call : {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(brk)})
        filter.Allow(call);

    // Threads of its own, which the fonts' library starts: a new process never. Without clone3, whose
    // flags lie out of a filter's reach, the C library falls back on clone.
    constexpr scmp_datum_t namespaces = CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC |
                                        CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;
    filter.Allow(SCMP_SYS(clone), {MaskedEquals(0, CLONE_THREAD | namespaces, CLONE_THREAD)});
    filter.Refuse(SCMP_SYS(clone3), ENOSYS);
    for (const int call : {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
                           SCMP_SYS(getpid), SCMP_SYS(gettid)})
        filter.Allow(call);
    // Which processors it may run on, for itself only: on any process it would tell which exist. A
    // sanitizer asks it of each new thread, by the thread's id.
    const auto self = static_cast<std::uint32_t>(getpid());
    if (sanitized) {
        filter.Allow(SCMP_SYS(sched_getaffinity));
    } else {
        for (const std::uint32_t process : {0U, self})
            filter.Allow(SCMP_SYS(sched_getaffinity), {Is(0, process)});
    }

    // Signals, to itself only: an abort, and the sanitizers' own.
    filter.Allow(SCMP_SYS(tgkill), {Is(0, self)});
    for (const int call : {SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigreturn),
                           SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall)})
        filter.Allow(call);

    // Time, by the system's clocks and its own processor clock, never another process's, and its end.
    for (const int call : {SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(clock_nanosleep)})
        filter.Allow(call, {SystemClock(0)});
    for (const int call : {SCMP_SYS(gettimeofday), SCMP_SYS(nanosleep), SCMP_SYS(exit), SCMP_SYS(exit_group)})
        filter.Allow(call);
#ifdef ORVI_PAGE_RENDERER_FAULTS
    filter.Allow(SCMP_SYS(pause));  // a page that hangs it
#endif
    filter.Load();
}

}  // namespace

void WallIn() {
    if (!InRooms()) LimitTasksWithoutRooms();
    // Nobody without privileges may look into it or trace it, and it leaves no core.
    if (prctl(PR_SET_DUMPABLE, 0) != 0) Fail("still inspectable");
    const rlimit files{mostFiles, mostFiles};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) Fail("no limit on files");
    // Nor can it gain privileges, by any program that it might still run, nor keep those of a launcher run
    // by root.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("no new privileges");
    const bool alone = AloneSoon();
    const long threads = Threads();
    const std::vector<std::string> folders = ReadableFolders();
    if (InRooms()) {
        if (const char* const unrooted = ChangeRoot(folders))
            Log::Warning("the page renderer keeps the launcher's files in sight: {}", unrooted);
        // Its tasks, which it alone has in its user namespace, where even its root is bound: those it has,
        // and a few for the fonts' library.
        const rlim_t tasks = static_cast<rlim_t>(threads > 0 ? threads : ownThreads) + newThreads;
        const rlimit limit{tasks, tasks};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) Fail("no limit on tasks");
    }
    DropCapabilities();
    const char* const unconfined = ConfineReading(folders, alone);
    if (unconfined)
        Log::Warning("the page renderer opens no more files: {}; pages have only the faces found before",
                     unconfined);
    FilterCalls(!unconfined);
}

}  // namespace Platform
