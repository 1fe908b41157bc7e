// What the launcher knows about the machine that it runs on.
#pragma once

#include <string>

namespace Platform {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

struct DeviceFacts {
    static DeviceFacts OfThisMachine();

    std::string operatingSystem;
    std::string processorType;
    int processorCount = 0;
    int systemMemoryMb = 0;
    /// The launcher draws on the processor, so it uses no graphics device of its own.
    std::string graphicsDeviceName = "Software renderer";
    std::string graphicsDeviceType = "Software";
    int graphicsMemoryMb = 0;
    /// As of start-up.
    NetworkReachability reachability = NetworkReachability::NotReachable;
};

const DeviceFacts& GetDeviceFacts();

}  // namespace Platform
