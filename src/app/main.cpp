// Program entry: the terminal, or the headless batch renderer with --render.
#include <cstdio>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/start_options.h"
#include "archive/page_folder_listing.h"
#include "platform/executable_path.h"
#include "platform/host_file_system.h"
#include "platform/png_image.h"
#include "print/print_preview.h"
#include "screen/batch_render.h"
#include "screen/font_file.h"

namespace {

// Fonts for the batch renderer: --fonts, else the current directory when it
// holds them, else the run directory beside the executable.
std::string fontDirectoryFor(const zz::CommandLine& cl, const zz::FileSystem& files) {
    const std::string marker = "C01214.FNT";
    if (auto it = cl.hostOptions.find("fonts"); it != cl.hostOptions.end()) return it->second;
    if (files.exists(marker)) return ".";
    std::string run = zz::runDirectoryBesideExecutable(files, marker);
    return run.empty() ? "." : run;
}

int runBatchRender(const zz::CommandLine& cl) {
    zz::HostFileSystem files;
    zz::BatchRenderOptions o;
    auto range = cl.hostOptions.equal_range("render");
    for (auto it = range.first; it != range.second; ++it)
        if (!it->second.empty()) o.files.push_back(it->second);
    for (const std::string& f : cl.extraArguments) o.files.push_back(f);
    if (o.files.empty()) {
        std::fprintf(stderr, "--render: keine Datei angegeben\n");
        return 2;
    }
    if (auto it = cl.hostOptions.find("png"); it != cl.hostOptions.end()) o.png = it->second;
    o.text = cl.hostOptions.count("text") != 0;
    if (auto it = cl.hostOptions.find("adapter"); it != cl.hostOptions.end()) {
        if (it->second == "ega") o.adapter = zz::VideoAdapter::EGA;
        else if (it->second == "her") o.adapter = zz::VideoAdapter::Hercules;
        else if (it->second == "vga") o.adapter = zz::VideoAdapter::VGA;
        else {
            std::fprintf(stderr, "--adapter: ega, vga oder her\n");
            return 2;
        }
    }
    if (auto it = cl.hostOptions.find("colours"); it != cl.hostOptions.end()) {
        const auto mode = zz::parseColourMode(it->second);
        if (!mode) {
            std::fprintf(stderr, "%s\n", zz::colourModeError(it->second).c_str());
            return 2;
        }
        o.exactColours = *mode == zz::ColourMode::Exact;
    }
    if (o.png.empty() && !o.text) {
        std::fprintf(stderr, "--render: --png=AUSGABE und/oder --text angeben\n");
        return 2;
    }
    o.fontDirectory = fontDirectoryFor(cl, files);
    o.pageFolders = [&files](const std::string& folder, std::vector<zz::NamedPage>& pages, std::string& error) {
        return zz::listPageFolder(files, folder, pages, error);
    };
    return zz::renderFiles(o, files);
}

// --print-preview=JOB --png=OUT: the paper a needle printer makes of a job.
int runPrintPreview(const zz::CommandLine& cl) {
    zz::HostFileSystem files;
    const std::string job = cl.hostOptions.find("print-preview")->second;
    auto png = cl.hostOptions.find("png");
    if (job.empty() || png == cl.hostOptions.end() || png->second.empty()) {
        std::fprintf(stderr, "--print-preview=DRUCKDATEI --png=AUSGABE.png angeben\n");
        return 2;
    }
    std::string bytes;
    // Far more than the longest print of a page.
    if (files.readFile(job, bytes, 64u << 20) != 0) {
        std::fprintf(stderr, "%s: nicht lesbar\n", job.c_str());
        return 1;
    }
    zz::FontFile font;
    const bool fontLoaded =
        font.loadMenuFont(files, fontDirectoryFor(cl, files) + "/MENUFONT.FNT") == zz::FontLoadResult::Loaded;
    const zz::PaperImage paper = zz::previewPrint(bytes, fontLoaded ? &font : nullptr);
    if (!zz::writePngRgb(png->second, paper.rgb, paper.width, paper.height)) {
        std::fprintf(stderr, "%s: nicht geschrieben\n", png->second.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    zz::CommandLine cl = zz::parseCommandLine(args);
    // Help and version need no window and no file of the program.
    if (cl.hostOptions.count("help")) {
        std::fputs(zz::usageText().c_str(), stdout);
        return 0;
    }
    if (cl.hostOptions.count("version")) {
        std::printf("zozizozu %s\n", zz::kProgramVersion);
        return 0;
    }
    if (!cl.unknownOptions.empty()) {
        std::fprintf(stderr, "zozizozu: unbekannte Option %s (Übersicht: zozizozu --help)\n",
                     cl.unknownOptions.front().c_str());
        return 2;
    }
    if (cl.hostOptions.count("render")) return runBatchRender(cl);
    if (cl.hostOptions.count("print-preview")) return runPrintPreview(cl);
    zz::Program program(std::move(cl));
    return program.run();
}
