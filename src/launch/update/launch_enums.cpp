/*
 * Turns launch steps into text by using the enum value as an index into a table of names, with one
 * shared helper that deals with values outside the table.
 */
#include "launch/update/launch_enums.h"

#include <span>

namespace Patch {
namespace {

// The test for a negative value comes first, and `std::ssize` keeps the comparison signed. A value
// without a name comes back as digits: with the six names of `UpdateSteps`, 3 gives
// "DownloadAsset" and 6 gives "6".
std::string NameOf(int value, std::span<const char* const> names) {
    return value >= 0 && value < std::ssize(names) ? names[value] : std::to_string(value);
}

}  // namespace

std::string ToString(PatchStep step) {
    static constexpr const char* names[] = {"None",
                                            "Start",
                                            "LowMem",
                                            "InitDomainInfo",
                                            "InitPackage",
                                            "InitRemotePackage",
                                            "AssetPackage",
                                            "ScriptPackage",
                                            "RawPackage",
                                            "NetStart",
                                            "FetchOnlineVersion",
                                            "CheckUpdate",
                                            "DownloadAsset",
                                            "WriteVersion",
                                            "UpdateStepsMax",
                                            "UpdateStepsMax1",
                                            "UpdateStepsMax2",
                                            "UpdateStepsMax3",
                                            "UpdateStepsMax4",
                                            "UpdateStepsMax5",
                                            "UpdateStepsMax6",
                                            "UpdateStepsMax7",
                                            "UpdateStepsMax8",
                                            "UpdateStepsMax9",
                                            "UpdateStepsMax10",
                                            "LoadDll"};
    // Compares the count only, 26 names against 25 + 1, so a member added before `LoadDll` without
    // its name stops the build. Swapped names would still compile: keep the table in the enum's
    // order.
    static_assert(std::size(names) == static_cast<int>(PatchStep::LoadDll) + 1);
    return NameOf(static_cast<int>(step), names);
}

// The names are not those of the mirrored progress steps throughout: 2 is "CheckNeedUpdate" here,
// while `PatchStep` 11 is "CheckUpdate".
std::string ToString(UpdateSteps step) {
    static constexpr const char* names[] = {"None",          "FetchOnlineVersion", "CheckNeedUpdate",
                                            "DownloadAsset", "WriteVersion",       "UpdateStepsMax"};
    return NameOf(static_cast<int>(step), names);
}

}  // namespace Patch
