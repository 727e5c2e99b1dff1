// Builds the demo service's pages: compiles every page source in the given
// folder into a CEPT page file and writes the index the service navigates by.
//
//   mkdemo SOURCE_DIR OUTPUT_DIR
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "demo/demo_page_compiler.h"

namespace fs = std::filesystem;

namespace {

// Returns the exit code instead of exiting, so main leaves with "return fail(...)" and its open
// streams are closed on the way.
int fail(const std::string& message) {
    std::cerr << "mkdemo: " << message << "\n";
    return 1;
}

// Page numbers sort by their digits as a number, then by letter.
bool pageOrder(const std::string& a, const std::string& b) {
    // Expects digits followed by one letter. Without leading zeros the shorter digit run is the
    // smaller number, so "9a" comes before "10a".
    std::string da = a.substr(0, a.size() - 1), db = b.substr(0, b.size() - 1);
    if (da.size() != db.size()) return da.size() < db.size();
    // With equally many digits, text order is number order, and the letter decides last: "10a"
    // before "10b".
    return a < b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: mkdemo SOURCE_DIR OUTPUT_DIR");
    fs::path source = argv[1], output = argv[2];
    std::error_code ec;
    fs::create_directories(output, ec);
    if (ec) return fail("cannot create " + output.string());

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(source, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    if (ec) return fail("cannot read " + source.string());
    // Directory order is unspecified; sorting makes each run report the same file first, and blame
    // the same one of two duplicates.
    std::sort(files.begin(), files.end());

    std::map<std::string, zz::DemoPage> pages;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        zz::DemoCompileResult r = zz::compileDemoPage(text.str());
        if (!r.ok) return fail(file.string() + ":" + std::to_string(r.line) + ": " + r.error);
        // Tested before storing, since the assignment below would silently replace the earlier
        // page.
        if (pages.count(r.page.info.id)) return fail(file.string() + ": page " + r.page.info.id + " is defined twice");
        pages[r.page.info.id] = std::move(r.page);
    }
    // Links are checked only once all pages are loaded, because a page may point to one from a
    // later file. Nothing has been written or removed yet.
    if (!pages.count(std::string(zz::DemoStartPage)))
        return fail("there is no start page " + std::string(zz::DemoStartPage));
    for (const auto& [id, page] : pages) {
        // An empty choice leads nowhere and is skipped, as is an empty next page below.
        for (const std::string& c : page.info.choices)
            if (!c.empty() && !pages.count(c)) return fail("page " + id + " offers a choice of missing page " + c);
        if (!page.info.next.empty() && !pages.count(page.info.next))
            return fail("page " + id + " continues with missing page " + page.info.next);
    }

    // Stale page files of removed sources go.
    std::set<std::string> wanted;
    for (const auto& [id, page] : pages) wanted.insert(zz::demoPageFileName(id));
    for (const auto& entry : fs::directory_iterator(output, ec)) {
        std::string name = entry.path().filename().string();
        // The length test keeps the subtraction from wrapping. Only names ending in ".CPT" are
        // candidates, so other files in the folder stay.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".CPT" && !wanted.count(name)) fs::remove(entry.path(), ec);
    }

    std::vector<std::string> ids;
    for (const auto& [id, page] : pages) ids.push_back(id);
    // The map yields text order, with "10a" before "9a"; the index needs pageOrder.
    std::sort(ids.begin(), ids.end(), pageOrder);
    std::string index;
    for (const std::string& id : ids) {
        const zz::DemoPage& page = pages[id];
        // Pages are written before the index, so a failed page write leaves the previous index in
        // place.
        std::ofstream out(output / zz::demoPageFileName(id), std::ios::binary | std::ios::trunc);
        out.write(page.bytes.data(), static_cast<std::streamsize>(page.bytes.size()));
        if (!out) return fail("cannot write " + zz::demoPageFileName(id));
        index += zz::formatDemoIndexLine(page.info) + "\r\n";
    }
    fs::path indexPath = output / std::string(zz::DemoIndexFileName);
    fs::path temporary = indexPath;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(index.data(), static_cast<std::streamsize>(index.size()));
        if (!out) return fail("cannot write the index");
    }
    // Renaming after the stream is closed means a reader finds either the old index or the new
    // one.
    fs::rename(temporary, indexPath, ec);
    if (ec) return fail("cannot write the index");
    return 0;
}
