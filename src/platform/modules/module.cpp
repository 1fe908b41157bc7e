#include "platform/modules/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <system_error>

#include "platform/core/digest.h"
#include "platform/core/file.h"
#include "platform/modules/module_entry.h"

namespace Platform {
namespace {

bool Holds(ByteView image, std::uint64_t offset, std::uint64_t size) {
    return offset <= image.size() && size <= image.size() - offset;
}

template <typename Record>
Record ReadRecord(ByteView image, std::uint64_t offset) {
    if (!Holds(image, offset, sizeof(Record))) throw ModuleError("the module is cut short");
    Record record;
    std::memcpy(&record, image.data() + offset, sizeof record);
    return record;
}

// The system's loader maps whatever the headers promise, and the process dies if the bytes are not there.
void CheckWhole(ByteView image) {
    if (!AsText(image).starts_with(ELFMAG)) throw ModuleError("the module is not a shared object");
    const auto header = ReadRecord<ElfW(Ehdr)>(image, 0);
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const auto segment = ReadRecord<ElfW(Phdr)>(image, header.e_phoff + i * sizeof(ElfW(Phdr)));
        if (!Holds(image, segment.p_offset, segment.p_filesz)) throw ModuleError("the module is cut short");
    }
}

void CheckSystemCall(int outcome) {
    if (outcome < 0) throw std::system_error(errno, std::generic_category(), "cannot make a memory file");
}

// Goes through a sealed file in memory, so that nothing can change the bytes between their check and their
// use. On success the file stays open: the loader knows a library by its path, and would take a later
// module under the same descriptor number for this one.
void* Map(ByteView image) {
    CheckWhole(image);
    const int descriptor = memfd_create("orvi-module", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    try {
        CheckSystemCall(descriptor);
        const std::string path = fmt::format("/proc/self/fd/{}", descriptor);
        File(path, File::Mode::Append).Write(image);
        CheckSystemCall(fcntl(descriptor, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW));
        void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) throw ModuleError(dlerror());
        return library;
    } catch (const std::runtime_error& error) {
        if (descriptor >= 0) close(descriptor);
        throw ModuleError(fmt::format("the module cannot be loaded: {}", error.what()));
    }
}

}  // namespace

Module Module::Load(ByteView image) {
    static std::map<std::string, void*> librariesByDigest;
    void*& library = librariesByDigest[Sha256Hex(image)];
    if (!library) library = Map(image);

    const Module module(library);
    const auto entry = reinterpret_cast<decltype(&OrviModuleEntry)>(module.FindSymbol("OrviModuleEntry"));
    if (!entry) throw ModuleError("the module has no OrviModuleEntry function");
    try {
        entry();
    } catch (const std::exception& error) {
        throw ModuleError(fmt::format("the module's entry function failed: {}", error.what()));
    } catch (...) {
        throw ModuleError("the module's entry function failed");
    }
    return module;
}

void* Module::FindSymbol(const std::string& name) const {
    return dlsym(m_library, name.c_str());
}

}  // namespace Platform
