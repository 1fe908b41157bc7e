// Game code: a shared object that is loaded from bytes. Main thread only.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/core/bytes.h"

namespace Platform {

struct ModuleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A module stays in the process for good, even one whose load failed half-way: objects, callbacks and the
/// component registry may point into it.
class Module {
public:
    /// Runs `image`, so it must come from a verified source, and calls its `OrviModuleEntry`. Throws
    /// `ModuleError` when the bytes are no module for this launcher, or the entry function throws. May be
    /// called again, with other bytes or the same, which are mapped only once.
    static Module Load(ByteView image);

    /// The address of something that the module exports under a C name; null when there is none.
    void* FindSymbol(const std::string& name) const;

private:
    explicit Module(void* library) : m_library(library) {}

    void* m_library;
};

}  // namespace Platform
