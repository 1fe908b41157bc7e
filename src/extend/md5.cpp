#include "extend/md5.h"

#include "extend/file_support.h"
#include "platform/core/digest.h"

using namespace Platform;

namespace GlobalUtils {
namespace {

std::string DigestFile(const std::string& file) {
    return Digest(Digest::Algorithm::Md5).AddFile(file).Finish();
}

}  // namespace

std::string MD5File(const std::string& file) {
    return Detail::WithErrorPrefix("md5file() fail, error:", [&] { return DigestFile(file); });
}

std::string GetMD5Hash(const std::string& file) {
    if (!Detail::IsFile(file)) return {};
    return Detail::WithErrorPrefix("GetMD5HashFile error:", [&] { return DigestFile(file); });
}

std::string GetMd5String(std::string_view source) {
    return Detail::WithErrorPrefix("GetMD5HashString error:", [&] { return MD5Encrypt(source); });
}

std::string MD5Encrypt(std::string_view rawString) {
    return Md5Hex(AsBytes(rawString));
}

}  // namespace GlobalUtils
