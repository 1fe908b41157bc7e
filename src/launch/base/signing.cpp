/*
 * Builds the parameters that identify and sign a request. The common fields are merged with the
 * caller's and sorted, the non-blank ones are joined into one text, and the MD5 of that text plus
 * the server's secret becomes "sign". Both public forms share these steps, so they sign by the
 * same rules.
 */
#include "launch/base/signing.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "launch/base/client_config.h"
#include "launch/base/game_const.h"
#include "launch/base/network_clock.h"
#include "launch/base/prefs_util.h"
#include "platform/core/digest.h"
#include "platform/engine/settings.h"

using namespace Platform;

namespace Patch::PatchUtil {
namespace {

/// Dictionary order, the same in every locale because the server must arrive at it too: "_", other
/// punctuation, digits, letters; case decides last, lower case first.
auto SortKey(const TextPairs::value_type& field) {
    // Letters are compared first over the whole key, capitals only on a tie. "_" gives -1, "-" 45,
    // "1" 49 + 256 = 305 and "a" 97 + 256 = 353, so "app_id" comes before "appid", and "tp" before
    // "Tp".
    std::vector<int> letters;
    std::vector<bool> capitals;
    for (const unsigned char c : field.first) {
        const bool capital = c >= 'A' && c <= 'Z';
        const int lower = capital ? c - 'A' + 'a' : c;
        const bool punctuation = c < 128 && !std::isalnum(c);
        letters.push_back(c == '_' ? -1 : lower + (punctuation ? 0 : 256));
        capitals.push_back(capital);
    }
    return std::tuple(letters, capitals);
}

TextPairs SortedFields(const TextPairs& customParam) {
    const auto& server = RequireCurrentServer();
    TextPairs fields{{"lang", GetLanguage()},
                     {"source_channel_code", server.source_channel_code},
                     {"app_id", server.app_id},
                     {"os_version", std::to_string(GetPlatform())},
                     {"tp", std::to_string(GetNetworkTimestamp())}};
    for (const auto& field : customParam) {
        // The common fields are in the list already, so a caller cannot replace them; of two equal
        // keys from the caller, the first stays. Unique keys also leave the sort no ties.
        if (std::ranges::count(fields, field.first, &TextPairs::value_type::first) == 0)
            fields.push_back(field);
    }
    std::ranges::sort(fields, {}, SortKey);
    return fields;
}

std::string SignedText(const TextPairs& fields) {
    std::string text;
    for (const auto& [key, value] : fields) {
        // Trimming only decides whether a value is blank; the value is signed with its spaces. The
        // fields a=1, b=" " and c=2 give "a=1&c=2".
        if (Trim(value).empty()) continue;
        if (!text.empty()) text += '&';
        text.append(key).append("=").append(value);
    }
    return text;
}

std::string Signature(const std::string& signedText) {
    return md5Str(signedText + RequireCurrentServer().app_secret);
}

}  // namespace

TextPairs CommonRequestParameterWebRequest(const TextPairs& customParam) {
    TextPairs fields = SortedFields(customParam);
    // The signature is computed before the field is added, so it never covers itself, and it stays
    // last because the sort is over.
    fields.emplace_back("sign", Signature(SignedText(fields)));
    return fields;
}

std::string CommonRequestParameter(const TextPairs& customParam) {
    // Built once and used twice, so that the timestamp sent is the one that was signed.
    const std::string text = SignedText(SortedFields(customParam));
    return text + "&sign=" + Signature(text);
}

std::string md5Str(std::string_view str) {
    return Md5Hex(AsBytes(str));
}

int GetPlatform() {
    const RuntimePlatform platform = GetSettings().platform;
    if (platform == RuntimePlatform::Android) return 3;
    return platform == RuntimePlatform::IPhone ? 2 : 1;
}

std::string GetLanguage() {
    // Any stored value other than exactly "CN" gives "en"; no stored value counts as "CN".
    return PrefsUtil::GetString(GameConst::languageKey, "CN") == "CN" ? "cn" : "en";
}

std::string UrlEncode(std::string_view strSrc, bool bToUpper) {
    if (!bToUpper) return UrlEscape(strSrc);
    std::string result;
    // Goes byte by byte to tell escapes from plain characters: only a piece longer than one
    // character is raised, so "a/" gives "a%2F" and the "a" keeps its case.
    for (const char& byte : strSrc) {
        const std::string piece = UrlEscape({&byte, 1});
        result += piece.size() > 1 ? ToUpper(piece) : piece;
    }
    return ReplaceAll(result, "+", "%2B");
}

}  // namespace Patch::PatchUtil
