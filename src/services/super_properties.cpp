#include "services/super_properties.h"

#include "launch/base/client_config.h"
#include "launch/base/launch_host.h"
#include "platform/engine/device_facts.h"

using namespace Platform;

namespace Patch {

void AddSuperProperties(Properties& properties, OperatingSystemProperty operatingSystem) {
    const ClientConfig::ServerInfo* const server = FindCurrentServer();
    AddIfMissing(properties, "app_id", server ? server->app_id : "");
    AddIfMissing(properties, "channel", server ? server->source_channel_code : "");

    const DeviceFacts& device = GetDeviceFacts();
    if (operatingSystem == OperatingSystemProperty::Included) {
        AddIfMissing(properties, "operatingSystem", device.operatingSystem);
    }
    AddIfMissing(properties, "processorType", device.processorType);
    AddIfMissing(properties, "processorCount", device.processorCount);
    AddIfMissing(properties, "systemMemorySize", device.systemMemoryMb);
    AddIfMissing(properties, "graphicsDeviceName", device.graphicsDeviceName);
    AddIfMissing(properties, "graphicsMemorySize", device.graphicsMemoryMb);
    AddIfMissing(properties, "graphicsDeviceType", device.graphicsDeviceType);
    AddIfMissing(properties, "commonQualityLevel", LaunchHost::Get().CommonQualityLevel());
}

}  // namespace Patch
