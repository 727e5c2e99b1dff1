#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "config/country_profile.h"
#include "recording_messages.h"
#include "temp_directory.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"

namespace fs = std::filesystem;
using namespace zz;

namespace {

using RecordingSink = zz::testing::RecordingMessages;

// One 80-character country line with its fields at their offsets.
std::string countryLine(const std::string& name, const std::string& number, const std::string& pageNumber,
                        const std::string& title, const std::string& mark) {
    std::string line(80, ' ');
    line.replace(0, name.size(), name);
    line.replace(25, number.size(), number);
    line.replace(33, pageNumber.size(), pageNumber);  // column, row, length: 6 characters
    line.replace(40, title.size(), title);            // column, row: 4 characters
    line.replace(60, mark.size(), mark);
    return line + "\r\n";
}

const std::string kGermany = countryLine("Deutschland", "49", "242417", "0101", "1A000000000000000000");
const std::string kSwiss = countryLine("Schweiz", "41", "012203", "0502", "1A1C0000000000000000");

TEST(CountryLookup, FindsTheNameAndReadsTheFields) {
    auto p = findCountryProfile(kGermany + kSwiss, "deutschland");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->countryNumber, 49);
    EXPECT_EQ(p->pageNumberColumn, 24);
    EXPECT_EQ(p->pageNumberRow, 24);
    EXPECT_EQ(p->pageNumberLength, 17);
    EXPECT_EQ(p->titleColumn, 1);
    EXPECT_EQ(p->titleRow, 1);
    EXPECT_EQ(p->endOfPageByte(), 0x1A);
    EXPECT_EQ(p->endOfPageText(), "\x1A");

    p = findCountryProfile(kGermany + kSwiss, "SCHWEIZ");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->countryNumber, 41);
    EXPECT_EQ(p->pageNumberColumn, 1);
    EXPECT_EQ(p->pageNumberRow, 22);
    EXPECT_EQ(p->pageNumberLength, 3);
    EXPECT_EQ(p->titleColumn, 5);
    EXPECT_EQ(p->titleRow, 2);
    EXPECT_EQ(p->endOfPageText(), "\x1A\x1C");
}

TEST(CountryLookup, WhereANameCountsAsFound) {
    const std::string filler(170, '-');  // pushes a line past the examined bytes
    struct Case {
        const char* what;
        std::string text;
        std::string name;
        bool found;
    };
    const Case cases[] = {
        {"line at the very start", kGermany, "Deutschland", true},
        {"line in the middle", kGermany + kSwiss, "Schweiz", true},
        {"empty name matches nothing", kGermany, "", false},
        {"unknown country", kGermany + kSwiss, "Spanien", false},
        {"first occurrence counts", "Schweiz" + kSwiss, "SCHWEIZ", true},
        {"line starting after byte 254", filler + kGermany + kSwiss, "Schweiz", false},
        {"fields beyond byte 254", std::string(180, '-') + kGermany, "Deutschland", false},
        {"fields end exactly at byte 254", std::string(174, '-') + kGermany, "Deutschland", true},
        {"name longer than the text", "abc", "abcdef", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findCountryProfile(c.text, c.name).has_value(), c.found);
    }
    // The fields stand at offsets from the first occurrence, even a stray one.
    EXPECT_EQ(findCountryProfile("Schweiz" + kSwiss, "Schweiz")->countryNumber, 0);
}

TEST(CountryLookup, FieldForms) {
    struct Case {
        const char* what;
        std::string number, pageNumber, mark;
        int16_t expectNumber, expectColumn;
        std::array<uint8_t, 3> expectMark;
    };
    const Case cases[] = {
        {"leading digits only", "7x", "3 2417", "1a2B3c", 7, 3, {0x1A, 0x2B, 0x3C}},
        {"no number reads 0", "  ", "xx2417", "zz1   ", 0, 0, {0x00, 0x01, 0x00}},
        {"leading blank", " 9", "-12417", "F 0F  ", 9, -1, {0x0F, 0x0F, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = findCountryProfile(countryLine("X", c.number, c.pageNumber, "0101", c.mark), "X");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->countryNumber, c.expectNumber);
        EXPECT_EQ(p->pageNumberColumn, c.expectColumn);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(p->endOfPageMark[i], c.expectMark[i]) << i;
    }
}

TEST(CountryProfileUse, EndOfPageTextStopsAtZeroAndHoldsTen) {
    CountryProfile p;
    p.endOfPageMark = {0x1A, 0x1C, 0, 0x41};
    EXPECT_EQ(p.endOfPageText(), "\x1A\x1C");
    p.endOfPageMark.fill(0x41);
    EXPECT_EQ(p.endOfPageText(), std::string(10, 'A'));
    p.endOfPageMark.fill(0);
    EXPECT_EQ(p.endOfPageText(), "");
    EXPECT_EQ(p.endOfPageByte(), 0);
}

TEST(CountryProfileUse, PositionsAreCheckedWhereUsed) {
    struct Case {
        int column, row, length;
        std::optional<PageSpan> expect;
    };
    const Case cases[] = {
        {24, 24, 17, PageSpan{23, 23, 17}},
        {1, 1, 40, PageSpan{0, 0, 40}},
        {30, 24, 17, PageSpan{23, 29, 11}},  // cut to the row's end
        {40, 1, 99, PageSpan{0, 39, 1}},
        {0, 24, 5, std::nullopt},
        {41, 24, 5, std::nullopt},
        {1, 0, 5, std::nullopt},
        {1, 25, 5, std::nullopt},
        {-3, -3, 5, std::nullopt},
        {1, 1, 0, std::nullopt},
        {1, 1, -2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.column << "," << c.row << "," << c.length);
        CountryProfile p;
        p.pageNumberColumn = static_cast<int16_t>(c.column);
        p.pageNumberRow = static_cast<int16_t>(c.row);
        p.pageNumberLength = static_cast<int16_t>(c.length);
        auto s = p.pageNumberSpan();
        ASSERT_EQ(s.has_value(), c.expect.has_value());
        if (s) {
            EXPECT_EQ(s->row, c.expect->row);
            EXPECT_EQ(s->column, c.expect->column);
            EXPECT_EQ(s->length, c.expect->length);
        }
    }
    CountryProfile p;
    p.titleColumn = 5;
    p.titleRow = 2;
    auto t = p.titleSpan();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->length, 36);
    p.titleRow = 30;
    EXPECT_FALSE(p.titleSpan());
}

class CountryFile : public ::testing::Test {
public:
    void SetUp() override { files.addFile(lnd_, kGermany + kSwiss); }

    const fs::path dir_ = "/zz";
    const std::string lnd_ = "/zz/ZOZIZOZU.LND";
    MemoryFileSystem files;
    RecordingSink sink;
    CountryState state;
};

TEST_F(CountryFile, LoadSetsProfileFlagAndCapitalName) {
    std::string name = "Schweiz";
    EXPECT_EQ(state.loadCountryProfile(files, name, lnd_, sink, true), 1);
    EXPECT_EQ(name, "SCHWEIZ");
    EXPECT_EQ(state.profile.countryNumber, 41);
    EXPECT_EQ(state.countryProfileLoaded, 1);
    EXPECT_TRUE(sink.shown.empty());

    // Only ASCII letters become capitals; an umlaut stays as typed.
    name = "\x94sterreich";
    EXPECT_EQ(state.loadCountryProfile(files, name, lnd_, sink, true), 0);
    EXPECT_EQ(name, "\x94STERREICH");
}

TEST_F(CountryFile, NotFoundKeepsTheProfileWithoutMessage) {
    std::string name = "Deutschland";
    ASSERT_EQ(state.loadCountryProfile(files, name, lnd_, sink, true), 1);
    const CountryProfile before = state.profile;

    name = "Spanien";
    EXPECT_EQ(state.loadCountryProfile(files, name, lnd_, sink, true), 0);
    EXPECT_EQ(state.profile, before);
    EXPECT_EQ(state.countryProfileLoaded, 0);
    EXPECT_TRUE(sink.shown.empty());

    // Without the mark (macro OPTION LAND) the flag is left alone.
    name = "";
    state.countryProfileLoaded = 1;
    EXPECT_EQ(state.loadCountryProfile(files, name, lnd_, sink, false), 0);
    EXPECT_EQ(state.countryProfileLoaded, 1);
}

TEST_F(CountryFile, MissingFileShowsMessage50) {
    std::string name = "Deutschland";
    ASSERT_EQ(state.loadCountryProfile(files, name, lnd_, sink, true), 1);
    const CountryProfile before = state.profile;
    files.addDevice("/zz/PIPE.LND");  // would block a reader that opened it
    for (const std::string& path : {(dir_ / "NONE.LND").string(), dir_.string(), std::string("/zz/PIPE.LND")}) {
        SCOPED_TRACE(path);
        sink.shown.clear();
        state.countryProfileLoaded = 1;
        EXPECT_EQ(state.loadCountryProfile(files, name, path, sink, true), 0);
        EXPECT_EQ(state.profile, before);
        EXPECT_EQ(state.countryProfileLoaded, 0);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0], (std::pair<int, uint16_t>{BoxError, 50}));
    }
    name = "Schweiz";
    state.loadCountryProfile(files, name, (dir_ / "NONE.LND").string(), sink, false);
    EXPECT_EQ(name, "Schweiz");  // not read, not converted
}

TEST_F(CountryFile, BinaryAndHugeFilesAreSafe) {
    std::mt19937 rng(7);
    std::string junk(1'000'000, '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    files.addFile(lnd_, junk);
    for (const char* n : {"A", "Deutschland", "\xFF"}) {
        std::string name = n;
        int r = state.loadCountryProfile(files, name, lnd_, sink, true);
        EXPECT_EQ(r, state.countryProfileLoaded);
    }
    EXPECT_TRUE(sink.shown.empty());
}

TEST(GeneratedCountryFile, HoldsTheThreeCountriesOfTheDialog) {
    const std::string lnd = std::string(ZZ_RUN_DIR) + "/ZOZIZOZU.LND";
    struct Case {
        const char* name;
        int16_t number;
    };
    for (const Case& c : {Case{"Deutschland", 49}, Case{"Schweiz", 41}, Case{"Spanien", 40}}) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        CountryState state;
        HostFileSystem files;
        std::string name = c.name;
        ASSERT_EQ(state.loadCountryProfile(files, name, lnd, sink, true), 1);
        const CountryProfile& p = state.profile;
        EXPECT_EQ(p.countryNumber, c.number);
        auto number = p.pageNumberSpan();
        ASSERT_TRUE(number);
        EXPECT_EQ(number->row, 23);
        EXPECT_EQ(number->column, 23);
        EXPECT_EQ(number->length, 17);
        auto title = p.titleSpan();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->row, 0);
        EXPECT_EQ(title->column, 0);
        EXPECT_EQ(p.endOfPageByte(), 0x1A);
        EXPECT_EQ(p.endOfPageText(), "\x1A");
    }
}

}  // namespace

namespace {

// The generator refuses sources that would give a country file whose last
// profile the program cannot read.
TEST(CountryFileGenerator, RefusesProfilesBeyondTheExaminedBytes) {
    const zz::testing::TempDirectory temp("zz_mkdata");
    const fs::path& dir = temp.path();
    const fs::path data = dir / "data";
    fs::create_directories(data);
    for (const char* sub : {"country", "modems", "decoders", "drivers"})
        fs::copy(fs::path(ZZ_SOURCE_DIR) / "data" / sub, data / sub, fs::copy_options::recursive);
    auto run = [&] {
        std::string cmd = std::string("\"") + ZZ_BINARY_DIR + "/mkdata\" \"" + data.string() + "\" \"" +
                          (dir / "out").string() + "\" 2>/dev/null";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(run(), 0);
    std::ifstream a(dir / "out" / "ZOZIZOZU.LND", std::ios::binary), b(fs::path(ZZ_RUN_DIR) / "ZOZIZOZU.LND",
                                                                        std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));

    std::ofstream(data / "country" / "countries.txt", std::ios::app) << "Italien | 39 | 24 | 24 | 17 | 1 | 1 | 1A\n";
    EXPECT_NE(run(), 0);
}

}  // namespace
