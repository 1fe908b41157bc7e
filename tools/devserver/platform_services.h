// Stand-ins for the domain, version, account and menu services, and the notice page. docs/protocols.md
// describes what they exchange.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>

#include "devserver/faults.h"

enum class Road { NoUpdate, HotUpdate, OfferedUpdate, ForcedUpdate };

struct PlatformServices {
    static constexpr const char* domainPath = "/api/v1/client/get-domain-list";

    /// `faults` must outlive the server.
    void Serve(httplib::Server& server, Faults& faults) const;

    /// Where the launcher reaches this server, without a final "/".
    std::string address;
    std::string versionApi;
    std::string secret;
    Road road;
    /// In place of the sample notice, if it is not empty.
    std::string noticePage;
};
