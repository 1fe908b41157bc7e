// A list of the files shipped with the application, for the game code's own use.
#pragma once

#include <string>
#include <vector>

namespace Patch {

struct BuildinFileManifest {
    struct Element {
        std::string PackageName;
        std::string FileName;
        std::string FileCRC32;
    };

    std::vector<Element> BuildinFiles;
};

}  // namespace Patch
