#include "platform/device/desktop/service_files.h"

#include <algorithm>
#include <array>
#include <random>

#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/time.h"

namespace fs = std::filesystem;

namespace Platform {
namespace {

constexpr const char* stateFileName = "state.json";

std::string ToLine(const Json& record) {
    Json stamped{{"time", GetTime().UnixSeconds()}};
    stamped.update(record);
    const std::string line = DumpJson(stamped) + '\n';
    return line.size() <= ServiceFiles::maxJournalSize ? line : ToLine({{"droppedBytes", line.size()}});
}

void AppendLine(const fs::path& path, const std::string& line) {
    if (fs::exists(path) && fs::file_size(path) + line.size() > ServiceFiles::maxJournalSize) {
        fs::rename(path, path.string() + ".1");
    }
    File file(path, File::Mode::Append, File::Access::OwnerOnly);
    const std::uint64_t sizeBefore = file.Size();
    try {
        file.Write(AsBytes(line));
    } catch (const std::system_error&) {
        // Half a line would spoil the next one as well.
        std::error_code ignored;
        fs::resize_file(path, sizeBefore, ignored);
        throw;
    }
}

std::map<std::string, std::string> LoadState(const fs::path& file) {
    try {
        return ParseJson(ReadFileText(file)).get<std::map<std::string, std::string>>();
    } catch (const std::exception&) {
        return {};  // missing or damaged: the services take this for a new device
    }
}

}  // namespace

ServiceFiles::ServiceFiles(fs::path folder)
    : m_folder(std::move(folder)), m_state(LoadState(m_folder / stateFileName)) {}

bool ServiceFiles::Append(const std::string& journal, const Json& record) {
    return TryWrite([&] { AppendLine(m_folder / (journal + ".jsonl"), ToLine(record)); });
}

std::string ServiceFiles::Recall(const std::string& key) const {
    const auto found = m_state.find(key);
    return found == m_state.end() ? std::string() : found->second;
}

void ServiceFiles::Remember(const std::string& key, const std::string& value) {
    m_state[key] = value;
    TryWrite([&] {
        AtomicFile file(m_folder / stateFileName, File::Access::OwnerOnly);
        file.Write(AsBytes(DumpJson(m_state, 2)));
        file.Commit();
    });
}

std::string ServiceFiles::Id(const std::string& key) {
    if (Recall(key).empty()) {
        std::random_device source;
        std::array<std::uint8_t, 16> bytes{};
        std::ranges::generate(bytes, std::ref(source));
        Remember(key, ToHex(bytes));
    }
    return Recall(key);
}

bool ServiceFiles::TryWrite(const std::function<void()>& write) {
    try {
        if (fs::create_directory(m_folder)) fs::permissions(m_folder, fs::perms::owner_all);
        write();
        return true;
    } catch (const std::system_error& error) {
        if (!m_warned) Log::Warning("The services' records are not being kept: {}", error.what());
        m_warned = true;
        return false;
    }
}

}  // namespace Platform
