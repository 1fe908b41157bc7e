// A fresh certificate for 127.0.0.1 that no authority vouches for.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "support/process.h"
#include "support/temp_dir.h"

namespace Testing {

struct SelfSignedCertificate {
    SelfSignedCertificate() {
        Process openssl({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=127.0.0.1",
                         "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out",
                         certificateFile});
        if (openssl.Wait() != 0) throw std::runtime_error("openssl failed: " + openssl.Errors());
    }

    TempDir folder;
    std::filesystem::path certificateFile = folder / "certificate.pem";
    std::filesystem::path keyFile = folder / "key.pem";
};

}  // namespace Testing
