#pragma once
// Headless rendering of CEPT files and stored page files to PNG and text, for
// the command line: thousands of pages in one run with one set of objects.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/framebuffer.h"

namespace zz {

// One page of a folder that names its pages itself (a page directory): the
// file to render and the name its image and text take, without extension.
struct NamedPage {
    std::string file;  // host path
    std::string name;  // a safe file name
};

// Answers whether a folder names its pages itself. When it does, `pages`
// receives them in their order, or `error` says why they cannot be listed.
using PageFolderLister =
    std::function<bool(const std::string& folder, std::vector<NamedPage>& pages, std::string& error)>;

struct BatchRenderOptions {
    // Host paths: raw CEPT or page files (T, S, D), or folders standing for
    // every regular file below them (sorted, hidden names left out).
    std::vector<std::string> files;
    // Output: a PNG file when one file is given and this does not name a
    // directory; otherwise a directory receiving each image under the path
    // of its input relative to the folder all inputs have in common, with
    // the extension .png. Empty: no images.
    std::string png;
    VideoAdapter adapter = VideoAdapter::VGA;
    bool exactColours = false;  // the page's 32 colour entries exactly (not on Hercules)
    // Page rows as UTF-8 text: beside each PNG (.txt), or on standard output
    // when no PNG is written.
    bool text = false;
    // Where the character fonts are (the run directory by default).
    std::string fontDirectory = ".";
    int mouseArea = 0;  // page layout as with that panel side
    // Rendering threads; 0 chooses two for many pages on a host with two cores.
    int threads = 0;
    // Folders it recognises (given or met on the walk) stand for the pages
    // it lists, and their outputs take the pages' names.
    PageFolderLister pageFolders;
};

// Answers 0 when every file was rendered, 1 otherwise; problems are reported
// on `err` one line each, text output goes to `out`.
// Pages are read, and images and texts written, through `files`.
int renderFiles(const BatchRenderOptions& options, FileSystem& files, std::ostream& out, std::ostream& err);
int renderFiles(const BatchRenderOptions& options, FileSystem& files);

// The page rows as UTF-8, one line each, trailing blanks removed.
class PageMemory;
std::string pageTextUtf8(const PageMemory& page);
void appendPageTextUtf8(const PageMemory& page, std::string& out);

}  // namespace zz
