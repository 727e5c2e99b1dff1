/*
 * Answers the questions a macro's built-in names ask, straight from public fields with no rules in
 * between. Texts are copied into the MacroText the caller supplies, numbers are returned as they
 * stand. Page cells come from a sparse map, and two counters let a test see how often the data
 * file and the page were asked.
 */
#pragma once
// A macro environment whose every answer a test sets directly.
#include <array>
#include <map>
#include <string>
#include <utility>

#include "macro/macro_environment.h"

namespace zz::testing {

class FakeMacroEnvironment : public MacroEnvironment {
public:
    // Indexed by the numeric value of MacroUserText, so the order here must follow that
    // enumeration.
    std::array<std::string, 5> user{"123456789012", "0001", "KENNUNG", "geheim", "zusatz"};
    std::array<std::string, 4> paths{"C:\\BTX\\MITT\\", "C:\\BTX\\ANTW\\", "C:\\BTX\\INFO\\", "C:\\BTX\\TSW\\"};
    std::string pageDirectory = "C:\\ZZ\\STANDARD.BPV";
    std::string working = "C:\\ZZ\\MAKROS\\";
    std::string home = "C:\\ZZ\\";
    int16_t state = 0;
    int64_t onlineSeconds = 0;
    int16_t pages = 0;
    // Returned by dataFileCount, which sets the count from dataFileRecords even when this reports
    // an error.
    int dataFileResult = 0;
    int16_t dataFileRecords = 0;
    int dataFileCounts = 0;
    int16_t decoder = 0;
    int16_t modem = 0;
    // Stands still at 09:05:07 on 16 December 2026 unless a test changes it.
    CalendarTime clock{2026, 12, 16, 9, 5, 7};
    int row = 1, column = 1;
    int rows = 24;
    // Keyed by row, then column; a cell that is not entered reads as a default PageCell.
    std::map<std::pair<int, int>, PageCell> cells;
    // Mutable because pageCell is const and still has to count its calls.
    mutable int cellReads = 0;

    void userText(MacroUserText which, MacroText& out) const override { out.assign(user[static_cast<size_t>(which)]); }
    void searchPath(int index, MacroText& out) const override { out.assign(paths[static_cast<size_t>(index)]); }
    void pageDirectoryPath(MacroText& out) const override { out.assign(pageDirectory); }
    void workingDirectory(MacroText& out) const override { out.assign(working); }
    void homeDirectory(MacroText& out) const override { out.assign(home); }
    int16_t connectionState() const override { return state; }
    int64_t secondsSinceConnect() const override { return onlineSeconds; }
    int16_t pageCount() const override { return pages; }
    int dataFileCount(int16_t& count) override {
        ++dataFileCounts;
        count = dataFileRecords;
        return dataFileResult;
    }
    int16_t decoderNumber() const override { return decoder; }
    int16_t modemSelection() const override { return modem; }
    CalendarTime now() const override { return clock; }
    int cursorRow() const override { return row; }
    int cursorColumn() const override { return column; }
    int pageRows() const override { return rows; }
    PageCell pageCell(int r, int c) const override {
        ++cellReads;
        auto it = cells.find({r, c});
        return it == cells.end() ? PageCell{} : it->second;
    }
};

}  // namespace zz::testing
