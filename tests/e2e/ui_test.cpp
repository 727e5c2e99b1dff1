// Menus and message boxes of the real executable, driven by a script and
// compared with reviewed screenshots. The mouse panel shows the clock, so
// only the screen left of it is compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/png_image.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;

constexpr int kComparedWidth = 512;  // left of the panel on VGA

struct Image {
    std::vector<uint32_t> rgb;
    int width = 0, height = 0;
};

Image leftPart(const std::filesystem::path& file) {
    Image full, part;
    if (!readPngRgb(file.string(), full.rgb, full.width, full.height)) return part;
    part.width = std::min(kComparedWidth, full.width);
    part.height = full.height;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < part.width; ++x) part.rgb.push_back(full.rgb[static_cast<size_t>(y) * full.width + x]);
    return part;
}

void expectGolden(const std::filesystem::path& shot, const std::string& name) {
    Image actual = leftPart(shot);
    ASSERT_GT(actual.width, 0) << shot;
    std::string golden = std::string(ZZ_TEST_DIR) + "/golden/" + name + ".png";
    if (std::getenv("ZZ_UPDATE_GOLDEN")) {
        ASSERT_TRUE(writePngRgb(golden, actual.rgb, actual.width, actual.height));
        return;
    }
    Image expected;
    ASSERT_TRUE(readPngRgb(golden, expected.rgb, expected.width, expected.height)) << golden;
    if (expected.rgb == actual.rgb && expected.width == actual.width) return;
    std::filesystem::path out = std::filesystem::path(ZZ_BINARY_DIR) / "golden-out";
    std::filesystem::create_directories(out);
    writePngRgb((out / (name + ".actual.png")).string(), actual.rgb, actual.width, actual.height);
    std::vector<uint32_t> diff(actual.rgb.size());
    for (size_t i = 0; i < diff.size() && i < expected.rgb.size(); ++i)
        diff[i] = actual.rgb[i] == expected.rgb[i] ? (actual.rgb[i] >> 2) & 0x3F3F3F : 0xFF00FF;
    writePngRgb((out / (name + ".diff.png")).string(), diff, actual.width, actual.height);
    ADD_FAILURE() << name << " differs from its reviewed image; see " << out;
}

TEST(Ui, MenusOpenByAltLetterAndByDraggingOverTheBar) {
    RunDirectory dir;
    RunResult r = dir.run(
        "shot before.png\n"
        "key Alt+O\nshot options.png\nkey Esc\nshot closed.png\n"
        // Press on "Seite", drag to "Verzeichnis", release on its first entry row.
        "move 76 6\npress left\nmove 140 6\nshot dragged.png\nrelease left\nwait 2\nshot released.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectGolden(dir.file("options.png"), "menu_options");
    expectGolden(dir.file("dragged.png"), "menu_dragged");
    // Closing the menu gives back the screen as it was, also after the drag
    // that ended on a title without choosing anything.
    EXPECT_EQ(leftPart(dir.file("before.png")).rgb, leftPart(dir.file("closed.png")).rgb);
    EXPECT_EQ(leftPart(dir.file("before.png")).rgb, leftPart(dir.file("released.png")).rgb);
}

TEST(Ui, QuitQuestionIsWalkedByTabAndAnsweredAbbruch) {
    RunDirectory dir;
    // Alt+F4 asks; Tab moves to Abbruch, Enter chooses it: the program runs on.
    // (A chosen button shows itself pressed for a few ticks.)
    RunResult r = dir.run("shot before.png\nkey Alt+F4\nshot question.png\nkey Tab\nkey Enter\nwait 6\n"
                          "shot after.png\nkey Alt+F4\nkey Alt+A\nwait 6\nshot again.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectGolden(dir.file("question.png"), "quit_question");
    EXPECT_EQ(leftPart(dir.file("before.png")).rgb, leftPart(dir.file("after.png")).rgb);
    // The hotkey of Abbruch answers the second question the same way.
    EXPECT_EQ(leftPart(dir.file("before.png")).rgb, leftPart(dir.file("again.png")).rgb);
}

}  // namespace
}  // namespace zz
