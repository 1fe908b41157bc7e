// A fresh certificate for one IPv4 address, 127.0.0.1 unless told otherwise, that no authority vouches for.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace Testing {

struct SelfSignedCertificate {
    explicit SelfSignedCertificate(const std::string& address = "127.0.0.1") {
        Process openssl({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=" + address,
                         "-addext", "subjectAltName=IP:" + address, "-keyout", keyFile, "-out",
                         certificateFile});
        if (openssl.Wait() != 0) throw std::runtime_error("openssl failed: " + openssl.Errors());
    }

    TempDir folder;
    std::filesystem::path certificateFile = folder / "certificate.pem";
    std::filesystem::path keyFile = folder / "key.pem";
};

}  // namespace Testing
