#include "launch/base/language.h"

#include <map>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/engine/resources.h"

using namespace Platform;

namespace Patch::Language {
namespace {

std::optional<std::map<std::string, std::string>> languageDict;

}  // namespace

void InitLanguage() {
    if (languageDict) return;
    languageDict.emplace();
    // The first look-up comes in the middle of a launch, which must not fail for want of a nicer text.
    Log::Guard("the string table language_cn", [] {
        const Json table = ParseJson(Resources::LoadText("language_cn").value_or("{}"));
        if (!table.is_object()) throw JsonError("expected an object");
        for (const auto& entry : table.items())
            languageDict->emplace(entry.key(), JsonTextForm(entry.value()));
    });
}

std::string GetStr(const std::string& id) {
    return *GetStr(id, false);
}

std::optional<std::string> GetStr(const std::string& id, bool bReturnNull) {
    InitLanguage();
    const auto found = languageDict->find(id);
    if (found != languageDict->end()) return found->second;
    return bReturnNull ? std::nullopt : std::optional(id);
}

}  // namespace Patch::Language
