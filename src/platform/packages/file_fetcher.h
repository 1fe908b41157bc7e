// Brings content files into the cache, one after another over one connection. One thread to an object.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "platform/net/http_session.h"
#include "platform/packages/downloader.h"
#include "platform/packages/host_source.h"
#include "platform/packages/partial_file.h"

namespace Platform {

class FileFetcher {
public:
    /// Told how much of the file is on disk, which falls when a transfer starts over.
    using OnSize = std::function<void(std::uint64_t size)>;

    FileFetcher(HostSource& host, const DownloadOptions& options, std::stop_token stop)
        : m_host(host), m_options(options), m_stop(std::move(stop)) {}

    /// Throws when the tries run out, when it is stopped, and at once when the disk fails.
    void Fetch(const AssetInfo& asset, const OnSize& onSize);

private:
    /// These give the reason for a failure, or an empty text once `file` is the asset.
    std::string Try(const std::string& url, PartialFile& file, const OnSize& onSize);
    std::string Transfer(const std::string& url, PartialFile& file, const OnSize& onSize);
    void PauseAfter(int failures) const;

    HostSource& m_host;
    DownloadOptions m_options;
    std::stop_token m_stop;
    HttpSession m_session;
};

}  // namespace Platform
