// Supplementary metadata: what the game code expects of a library that is built into the launcher.
// Any thread.
//
//     { "library": "network", "interfaceVersion": 1 }
//
// The libraries are "platform", "extend", "htmlrich", "network", "launch", "services" and "launch_ui".
#pragma once

#include <string_view>

#include "platform/core/bytes.h"

namespace Platform {

enum class MetadataMode {
    /// The record says only what this launcher knows of.
    Exact,
    /// It may say more, as one written for a later launcher might.
    Superset,
};

enum class MetadataResult { OK, BadRecord, UnknownLibrary, InterfaceMismatch };

MetadataResult LoadMetadata(ByteView record, MetadataMode mode);

std::string_view MetadataResultName(MetadataResult result);

}  // namespace Platform
