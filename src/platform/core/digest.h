// Message digests as lower-case hexadecimal text. Any thread; one thread to an object.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/bytes.h"

struct evp_md_ctx_st;

namespace Platform {

class Digest {
public:
    enum class Algorithm { Md5, Sha256 };

    explicit Digest(Algorithm algorithm);

    Digest& Add(ByteView bytes);
    /// Adds a file's content piece by piece. Throws when it cannot be read.
    Digest& AddFile(const std::filesystem::path& path);
    /// Nothing may be added afterwards.
    std::string Finish();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> m_context;
};

std::string Md5Hex(ByteView bytes);
std::string Sha256Hex(ByteView bytes);

}  // namespace Platform
