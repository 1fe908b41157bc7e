// Where the files go that the player shares between applications, such as photos. Main thread only.
#pragma once

#include <filesystem>

namespace Platform {

/// On Android the data folder lies within the shared storage, whose root is read off its path. A system
/// that is laid out otherwise provides this service to name the root.
struct SharedStorage {
    std::filesystem::path root;
};

}  // namespace Platform
