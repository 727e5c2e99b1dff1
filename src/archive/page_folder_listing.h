#pragma once
// A page directory as a batch of pages for rendering: its pages in index
// order, each named after its page name.
#include <string>
#include <string_view>
#include <vector>

#include "screen/batch_render.h"

namespace zz {

class FileSystem;

// A page name (code page 437) as a file name: UTF-8, outer blanks removed,
// characters that are unsafe in file names on common systems replaced by
// "_", never empty, never hidden.
std::string pageNameAsFileName(std::string_view name);

// False when `folder` holds no index 0000.INX (in any letter case). Otherwise
// `pages` receives the indexed pages in index order, each name made unique
// with " (2)", " (3)" ..., or `error` says why the index cannot be read.
bool listPageFolder(const FileSystem& files, const std::string& folder, std::vector<NamedPage>& pages,
                    std::string& error);

}  // namespace zz
