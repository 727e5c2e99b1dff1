#include "screen/batch_render.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>

#include "decoder/cell_unicode.h"
#include "decoder/cept_decoder.h"
#include "platform/code_page.h"
#include "platform/png_image.h"
#include "screen/page_renderer.h"
#include "screen/primitives.h"

namespace zz {

namespace {

// Larger inputs are certainly not pages; refusing them keeps memory bounded.
constexpr std::size_t kMaxInputBytes = 64u << 20;
// Pages the threads share out before their texts and messages are written
// out in input order.
constexpr std::size_t kBatchPages = 64;
// Fewer pages are rendered by one thread: starting a second costs more.
constexpr std::size_t kPagesForTwoThreads = 16;

bool readWholeFile(const FileSystem& files, const std::string& path, std::string& data, const char*& why) {
    // One byte over the limit tells a file too large.
    const int result = files.readFile(path, data, kMaxInputBytes + 1);
    if (result == DosReadFault) {
        why = "cannot be read";
        return false;
    }
    if (result != DosOk) {
        why = files.isDirectory(path) ? "is a directory" : "cannot be opened";
        return false;
    }
    if (data.size() > kMaxInputBytes) {
        why = "is too large for a page";
        return false;
    }
    return true;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The named components of a path: empty ones and "." left out; an absolute
// path begins with "/".
void componentsOf(std::string_view path, std::vector<std::string_view>& parts) {
    parts.clear();
    if (!path.empty() && path.front() == '/') parts.push_back(path.substr(0, 1));
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(at, end - at);
        if (!part.empty() && part != ".") parts.push_back(part);
        at = end + 1;
    }
}

bool samePath(std::string_view a, std::string_view b) {
    std::vector<std::string_view> pa, pb;
    componentsOf(a, pa);
    componentsOf(b, pb);
    return pa == pb;
}

// One file to render and the path its outputs are named after.
struct BatchInput {
    std::string file;
    std::string naming;      // the file itself, or a page folder's path and page name
    bool keepName = false;   // a page name: nothing in it is an extension
    // Folder walks sort by `key`, then `order`: the pages of a page folder
    // share their folder's key and keep their own order.
    std::string key;
    std::size_t order = 0;
};

// A page folder's pages as inputs; false with `error` when it cannot list them.
void addPageFolder(const std::string& namingFolder, std::vector<NamedPage>& pages, std::vector<BatchInput>& found) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        found.push_back({std::move(pages[i].file), joinPath(namingFolder, pages[i].name), true, namingFolder, i});
}

// The regular files below a folder, as inputs named by their paths relative
// to it. Hidden names (a leading dot) are left out, and so is the folder
// `skip` (the output directory, whose images are no pages); links to
// folders are not followed, so the walk ends even where links form a
// circle. A page folder on the way stands for its pages; one that cannot
// list them is reported in `skipped` and the walk goes on. False when a
// folder on the way cannot be read.
bool filesBelow(const FileSystem& files, const BatchRenderOptions& o, const std::string& directory,
                const std::string& relative, std::vector<BatchInput>& found, std::string& error,
                std::string& skipped) {
    const std::string here = joinPath(directory, relative);
    std::vector<NamedPage> pages;
    std::string why;
    if (o.pageFolders && o.pageFolders(here, pages, why)) {
        if (why.empty()) addPageFolder(relative, pages, found);
        else skipped.append("zozizozu: ").append(why).append("\n");
        return true;
    }
    std::vector<DirectoryEntry> entries;
    if (files.listDirectory(here, entries) != DosOk) {
        error = here + " cannot be read";
        return false;
    }
    for (const DirectoryEntry& e : entries) {
        if (e.name.front() == '.') continue;
        const std::string path = relative.empty() ? e.name : relative + "/" + e.name;
        if (e.kind == DirectoryEntry::Kind::File) found.push_back({path, path, false, path, 0});
        if (e.kind != DirectoryEntry::Kind::Directory) continue;
        if (!o.png.empty() && samePath(joinPath(directory, path), o.png)) continue;
        if (!filesBelow(files, o, directory, path, found, error, skipped)) return false;
    }
    return true;
}

// How many leading folder components all paths share.
std::size_t commonFolderDepth(const std::vector<BatchInput>& inputs) {
    std::vector<std::string_view> first, other;
    componentsOf(inputs.front().naming, first);
    std::size_t depth = first.empty() ? 0 : first.size() - 1;
    for (const BatchInput& input : inputs) {
        componentsOf(input.naming, other);
        const std::size_t folders = other.empty() ? 0 : other.size() - 1;
        depth = std::min(depth, folders);
        for (std::size_t i = 0; i < depth; ++i) {
            if (first[i] != other[i]) {
                depth = i;
                break;
            }
        }
    }
    return depth;
}

// Where `input` goes below the output directory: its components after the
// common ones, the extension replaced (or, for a page name, followed) by
// `extension`. False when the result would lie outside the output directory.
bool outputPathFor(const std::string& directory, const BatchInput& input, std::size_t common,
                   std::string_view extension, std::vector<std::string_view>& parts, std::string& out) {
    componentsOf(input.naming, parts);
    out = directory;
    if (out.back() == '/') out.pop_back();
    for (std::size_t i = common; i < parts.size(); ++i) {
        if (parts[i] == "/") continue;  // absolute inputs among relative ones
        if (parts[i] == "..") return false;
        out += '/';
        out += parts[i];
    }
    const std::size_t nameStart = out.rfind('/') + 1;
    const std::size_t dot = out.rfind('.');
    if (!input.keepName && dot != std::string::npos && dot > nameStart) out.resize(dot);
    out += extension;
    return true;
}

// The path with its extension (if any) replaced by `extension`.
std::string withExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = path.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return path + extension;
    return path.substr(0, nameStart + dot) + extension;
}

// Everything one thread needs, made once and reused for every file.
class BatchRenderer {
public:
    BatchRenderer(const BatchRenderOptions& o, const FileSystem& files)
        : options_(o), fb_(o.adapter, o.exactColours), prim_(selectPrimitives(fb_)), renderer_(decoder_, *prim_) {
        layout_ = pageLayoutFor(o.adapter, o.mouseArea);
        renderer_.applyLayout(layout_);
        renderer_.setFontDirectory(files, o.fontDirectory);
        renderer_.setFatalHandler([this](int) { fontFailed_ = true; });
        const bool colours = o.adapter != VideoAdapter::Hercules;
        renderer_.settings().colours = colours;
        decoder_.settings().coloursOff = !colours;
        if (colours) {
            for (int slot = 0; slot < 16; ++slot) fb_.setPaletteSlot(slot, ColourTables::egaPaletteBits(slot));
        }
        decoder_.setDisplay(&renderer_);
    }

    bool prepareFonts(std::ostream* err) {
        needFonts_ = true;
        const PageGeometry& g = layout_.geometry;
        for (int h : {g.cellHeight24, g.cellHeight20}) {
            if (!renderer_.loadFonts(h)) {
                if (err)
                    *err << "zozizozu: character fonts for 12 x " << h << " cells not found in "
                         << options_.fontDirectory << "\n";
                return false;
            }
        }
        return renderer_.loadFonts(g.cellHeight24);
    }

    bool render(const std::string& data) {
        fontFailed_ = false;
        renderer_.showStoredPage(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        return !fontFailed_ || !needFonts_;
    }

    const Framebuffer& framebuffer() const { return fb_; }
    const PageMemory& page() const { return decoder_.page(); }
    PixelRect windowRect() const {
        const PageWindow& w = layout_.window;
        return {w.left, w.top, w.right, w.bottom};
    }

private:
    const BatchRenderOptions& options_;
    Framebuffer fb_;
    std::unique_ptr<PrimitiveTable> prim_;
    Decoder decoder_;
    PageRenderer renderer_;
    PageLayout layout_;
    bool fontFailed_ = false;
    bool needFonts_ = false;  // text alone is read from the page memory
};

// What rendering one file gave for the streams, kept until its turn.
struct PageOutcome {
    std::string text;
    std::string errors;
    bool failed = false;

    void fail(std::string_view file, std::string_view why) {
        errors.append("zozizozu: ").append(file).append(" ").append(why).append("\n");
        failed = true;
    }
};

// Where the images and texts of a run go.
struct OutputPlan {
    bool images = false;
    bool toDirectory = false;
    bool textHeaders = false;    // "==> file <==" before each page on standard output
    std::size_t commonDepth = 0;  // folder components all inputs share
};

// One rendering thread: its own renderer, encoder and buffers.
class PageWorker {
public:
    PageWorker(const BatchRenderOptions& o, FileSystem& files, const OutputPlan& plan)
        : options_(o), files_(files), plan_(plan), batch_(o, files) {}

    BatchRenderer& renderer() { return batch_; }

    void run(const BatchInput& input, PageOutcome& outcome) {
        const std::string& file = input.file;
        outcome.text.clear();
        outcome.errors.clear();
        outcome.failed = false;
        const char* why = nullptr;
        if (!readWholeFile(files_, file, data_, why)) {
            outcome.fail(file, why);
            return;
        }
        if (!batch_.render(data_)) outcome.fail(file + ":", "character fonts missing for its row format");
        if (plan_.images) {
            if (!plan_.toDirectory) {
                pngPath_ = options_.png;
            } else if (!outputPathFor(options_.png, input, plan_.commonDepth, ".png", parts_, pngPath_)) {
                outcome.fail(file + ":", "its image would lie outside " + options_.png);
                return;
            } else if (!makeParent(pngPath_)) {
                outcome.fail(pngPath_, "cannot be written");
                return;
            }
            const std::string_view png = encoder_.encode(batch_.framebuffer(), batch_.windowRect());
            if (png.empty() || files_.writeFile(pngPath_, png) != DosOk) outcome.fail(pngPath_, "cannot be written");
        }
        if (options_.text) {
            if (plan_.images) {
                text_.clear();
                appendPageTextUtf8(batch_.page(), text_);
                if (plan_.toDirectory) outputPathFor(options_.png, input, plan_.commonDepth, ".txt", parts_, txtPath_);
                else txtPath_ = withExtension(options_.png, ".txt");
                if (files_.writeFile(txtPath_, text_) != DosOk) outcome.fail(txtPath_, "cannot be written");
            } else {
                if (plan_.textHeaders) outcome.text.append("==> ").append(file).append(" <==\n");
                appendPageTextUtf8(batch_.page(), outcome.text);
            }
        }
    }

private:
    // The folder of an image in the output directory, made once for all its images.
    bool makeParent(const std::string& path) {
        const std::string_view parent(path.data(), path.rfind('/'));
        if (parent == madeFolder_) return true;
        madeFolder_ = parent;
        return files_.makeDirectories(madeFolder_);
    }

    const BatchRenderOptions& options_;
    FileSystem& files_;
    const OutputPlan& plan_;
    BatchRenderer batch_;
    PngEncoder encoder_;
    std::string data_, text_, pngPath_, txtPath_, madeFolder_;
    std::vector<std::string_view> parts_;
};

}  // namespace

void appendPageTextUtf8(const PageMemory& page, std::string& out) {
    const int pageRows = std::clamp<int>(page.rows, 0, kPageMaxRows);
    for (int r = 0; r < pageRows; ++r) {
        const PageCell* row = &page.cells[static_cast<std::size_t>(r * kPageColumns)];
        int end = kPageColumns;
        while (end > 0 && cellUnicode(row[end - 1]) == 0x20) --end;
        for (int c = 0; c < end; ++c) appendUtf8(out, cellUnicode(row[c]));
        out += '\n';
    }
}

std::string pageTextUtf8(const PageMemory& page) {
    std::string out;
    appendPageTextUtf8(page, out);
    return out;
}

int renderFiles(const BatchRenderOptions& options, FileSystem& files, std::ostream& out, std::ostream& err) {
    int result = 0;
    // Folders stand for the files below them.
    std::vector<BatchInput> inputs;
    bool folders = false;
    for (const std::string& file : options.files) {
        if (!files.isDirectory(file)) {
            inputs.push_back({file, file, false, {}, 0});
            continue;
        }
        folders = true;
        std::vector<BatchInput> found;
        std::string error, skipped;
        const bool walked = filesBelow(files, options, file, {}, found, error, skipped);
        err << skipped;
        if (!skipped.empty()) result = 1;
        if (!walked) {
            err << "zozizozu: " << error << "\n";
            result = 1;
            continue;
        }
        if (found.empty() && skipped.empty()) {
            err << "zozizozu: " << file << " holds no files\n";
            result = 1;
        }
        // By the bytes of the whole relative path, not folder by folder; a
        // page folder's pages keep their own order.
        std::sort(found.begin(), found.end(), [](const BatchInput& a, const BatchInput& b) {
            return a.key != b.key ? a.key < b.key : a.order < b.order;
        });
        for (BatchInput& f : found) {
            f.file = f.keepName ? f.file : joinPath(file, f.file);
            f.naming = joinPath(file, f.naming);
            inputs.push_back(std::move(f));
        }
    }
    if (inputs.empty()) return result;

    OutputPlan plan;
    plan.images = !options.png.empty();
    plan.toDirectory = plan.images && (inputs.size() != 1 || folders || files.isDirectory(options.png) ||
                                       options.png.back() == '/');
    plan.textHeaders = inputs.size() > 1;
    plan.commonDepth = commonFolderDepth(inputs);
    if (plan.toDirectory && !files.makeDirectories(options.png)) {
        err << "zozizozu: output directory " << options.png << " cannot be created\n";
        return 1;
    }

    std::size_t threads = options.threads > 0 ? static_cast<std::size_t>(options.threads)
                          : inputs.size() >= kPagesForTwoThreads && std::thread::hardware_concurrency() >= 2 ? 2
                                                                                                              : 1;
    threads = std::min(threads, inputs.size());
    std::vector<std::unique_ptr<PageWorker>> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.push_back(std::make_unique<PageWorker>(options, files, plan));
        // The first tells why the fonts are missing; the others find the same.
        if (plan.images && !workers.back()->renderer().prepareFonts(t == 0 ? &err : nullptr)) return 1;
    }

    // The threads share out a batch of pages; then the texts and messages of
    // the batch are written in input order, and the next batch begins.
    std::vector<PageOutcome> outcomes(std::min(kBatchPages, inputs.size()));
    std::size_t batchStart = 0, batchEnd = 0;
    std::atomic<std::size_t> next{0};
    auto work = [&](PageWorker& worker) {
        for (std::size_t i = next.fetch_add(1); i < batchEnd; i = next.fetch_add(1))
            worker.run(inputs[i], outcomes[i - batchStart]);
    };
    std::barrier sync(static_cast<std::ptrdiff_t>(threads));
    bool finished = false;
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        helpers.emplace_back([&, t] {
            for (;;) {
                sync.arrive_and_wait();
                if (finished) return;
                work(*workers[t]);
                sync.arrive_and_wait();
            }
        });
    }
    for (batchStart = 0; batchStart < inputs.size(); batchStart = batchEnd) {
        batchEnd = std::min(batchStart + kBatchPages, inputs.size());
        next = batchStart;
        sync.arrive_and_wait();
        work(*workers[0]);
        sync.arrive_and_wait();
        for (std::size_t i = 0; i < batchEnd - batchStart; ++i) {
            out << outcomes[i].text;
            err << outcomes[i].errors;
            if (outcomes[i].failed) result = 1;
        }
    }
    finished = true;
    sync.arrive_and_wait();
    for (std::thread& helper : helpers) helper.join();
    out.flush();
    return result;
}

int renderFiles(const BatchRenderOptions& options, FileSystem& files) {
    return renderFiles(options, files, std::cout, std::cerr);
}

}  // namespace zz
