// The folder "services" in the data folder, where the desktop backends keep what they would have sent and
// what they must remember. Only its owner can read it. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/core/json_fwd.h"

namespace Platform {

/// Nothing here throws, or waits for the disk to sync. The first failure to write is logged as a warning and
/// later ones are silent; what could not be stored is still remembered for this run.
class ServiceFiles {
public:
    /// A journal that would grow past this becomes "<name>.jsonl.1", in place of the one before.
    static constexpr std::uint64_t maxJournalSize = 1 << 20;

    explicit ServiceFiles(std::filesystem::path folder);

    /// Adds the object, with the time unless it has one, as a line of "<journal>.jsonl". False on failure.
    bool Append(const std::string& journal, const Json& record);

    /// Empty when nothing is remembered under that key.
    std::string Recall(const std::string& key) const;
    void Remember(const std::string& key, const std::string& value);
    /// A random id that is made on first use and then remembered.
    std::string Id(const std::string& key);

private:
    bool TryWrite(const std::function<void()>& write);

    std::filesystem::path m_folder;
    std::map<std::string, std::string> m_state;
    bool m_warned = false;
};

}  // namespace Platform
