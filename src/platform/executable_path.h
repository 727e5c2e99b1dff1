#pragma once
// Where the running program lies on the host.
#include <string>

#include "platform/file_system.h"

namespace zz {

// The directory holding the running executable; empty when it is unknown.
std::string executableDirectory();

// The "run" directory beside the executable (where the build puts the
// program's files) when it holds `markerFile`; empty otherwise.
std::string runDirectoryBesideExecutable(const FileSystem& files, const std::string& markerFile);

}  // namespace zz
