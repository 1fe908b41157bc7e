// Where the launcher's files lie among the application's shipped data, for the game code.
#pragma once

namespace Patch::StreamingAssetsDefine {

inline constexpr const char* RootFolderName = "Orvi";

}  // namespace Patch::StreamingAssetsDefine
