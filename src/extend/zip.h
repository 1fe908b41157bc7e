// Packing and unpacking zip archives, for the game code. Any thread, but the routine on the main thread.
//
// Unpacking drops the first folder level of each entry, and the folders "ResourceBundle" and
// "StreamingAssets" above another folder: "Pkg/ResourceBundle/ui/a.bundle" becomes "<destdir>/ui/a.bundle".
// An entry that would land outside `destdir` is an error. A link entry becomes an ordinary file. Each file
// appears under its name only once its bytes are on the disk, so that a power cut never leaves one short
// under it, and those unpacked before an error stay. Once the call, or the routine, has ended, the files
// survive a power cut; a failure to get them there is an error like the others. The temporary files that an
// unpacking killed on its way left in a folder go with the next unpacking that writes there. An unpacking
// into a folder that another unpacking, of this process or another, is writing to fails at once; while it
// writes, the folder holds a file ".unpacking.lock" of its own.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/routine.h"

namespace GlobalUtils {

/// Entries are named by their whole path, with the application's folder replaced by "Assets". Paths that
/// contain ".svn" or ".meta" are left out, and so is `zipfile` itself. Failures are logged, not thrown.
void Compress(const std::string& dir, const std::string& zipfile);

/// Replaces existing files. An error ends it and is logged, not thrown.
void DeCompress(const std::string& targetfile, const std::string& destdir);

/// Unpacks over many frames and keeps existing files. `perCall`, if given, gets a rough count of the
/// hundredths done since its last call; they need not add up to 100. Frames go on while it waits for the
/// disk, which it does on a thread of its own. An error ends the routine.
Platform::Routine DeCompressEx(std::string targetfile, std::string destdir,
                               std::function<void(float)> perCall = {});

}  // namespace GlobalUtils
