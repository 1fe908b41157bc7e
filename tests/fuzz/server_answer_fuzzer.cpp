/*
 * Reads one text as each of the launcher's server answers, then takes the version offer through
 * its address amendment and the version conversions. Text that is no fitting JSON yields a default
 * record, so the later steps run for every input that gets past parsing.
 */
#include "fuzz/fuzzer.h"
#include "launch/base/version_code.h"
#include "launch/update/server_answers.h"
#include "launch/update/version_data.h"
#include "launch/update/version_number.h"
#include "platform/core/json.h"

using namespace Patch;
using namespace Platform;

namespace {

template <typename Answer>
Answer ReadOrDefault(std::string_view text) {
    // A JsonError is the one accepted way to refuse; other exceptions escape.
    try {
        return ParseRecord<Answer>(text);
    } catch (const JsonError&) {
        return {};
    }
}

void FuzzVersionNumber(std::int32_t number) {
    const std::string version = UnpackVersion(number);
    // Negative numbers are still unpacked, but need not come back the same.
    if (number >= 0) Check(PackVersion(version) == number, "a version survives being unpacked and packed");
}

void FuzzVersionText(std::string_view text) {
    const std::string fourParts = VersionCode::GetVersionFromText(text).ToVersion();
    // The first pass may normalise the text, so the comparison starts from its result.
    Check(VersionCode::GetVersionFromText(fourParts).ToVersion() == fourParts,
          "a four-part version survives being written and read");
    try {
        Check(PackVersion(text) >= 0, "packing a version does not wrap");
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

void Fuzz(ByteView input) {
    const std::string_view text = AsText(input);
    ReadOrDefault<DomainResponse>(text);
    ReadOrDefault<OnGetGuidResponse>(text);
    ReadOrDefault<HomeMenuRoot>(text);
    ReadOrDefault<VersionData>(text);

    OnlineBigVersion online = ReadOrDefault<OnlineVersionResponse>(text).data;
    // Taken before the amendment, which must not change the verdict.
    const bool offersNothing = online.IsResourceEmpty();
    online.AmendUrl();
    Check(online.resources_file_url.ends_with('/') && online.IsResourceEmpty() == offersNothing,
          "amending ends the address with a slash, and invents no update");
    FuzzVersionNumber(online.client_version_code);
    FuzzVersionText(text);
}
