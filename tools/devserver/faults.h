// Makes requests fail on purpose, to see how a launch copes. Any thread.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <string>

class Faults {
public:
    /// Requests of a kind fail while `switches`, if given, holds a file of that kind's name. Apart from
    /// that, a share `rate` of all requests fails.
    Faults(std::filesystem::path switches, double rate, unsigned seed)
        : m_switches(std::move(switches)), m_rate(rate), m_random(seed) {}

    /// Whether it has answered the request with a failure.
    bool Strike(const std::string& kind, httplib::Response& response);

private:
    std::filesystem::path m_switches;
    double m_rate;
    std::mutex m_mutex;
    std::mt19937 m_random;
};
