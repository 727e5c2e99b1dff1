#pragma once
// The local demo service: answers the keys a terminal sends the way a BTX
// service does. It echoes typed characters, takes page requests
// (INI digits TER), goes back with INI TER, shows the page again with
// INI INI, follows menu choices and "#" to the next page, fills the fields of
// form pages and ends every page and notice with the end-of-page byte.
// "*" and "#" count as INI and TER, as a newcomer types them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_page_compiler.h"
#include "platform/file_system.h"

namespace zz {

// The compiled pages: an index and one CEPT file per page in a directory,
// plus pages held in memory (tests, pages made at run time).
class DemoPageStore {
public:
    // Pages in memory only.
    DemoPageStore() = default;
    // Pages from `directory` of `files` as well.
    DemoPageStore(const FileSystem& files, std::string directory);

    // (Re)reads the index of the directory; false when it has none. Pages
    // added in memory stay.
    bool load();
    void add(DemoPage page);

    const DemoPageInfo* find(std::string_view id) const;
    // The bytes of a page, ending with the end-of-page byte; empty when the
    // page is unknown or its file cannot be read. Bytes 0-7, which a terminal
    // takes for "nothing received", are left out.
    std::string bytes(std::string_view id) const;

private:
    const FileSystem* files_ = nullptr;
    std::string directory_;
    std::vector<DemoPageInfo> pages_;         // from the index
    std::vector<DemoPageInfo> memoryPages_;   // added in memory; these win
    std::map<std::string, std::string, std::less<>> memory_;
};

class DemoService {
public:
    explicit DemoService(const DemoPageStore& store) : store_(store) {}

    // A new session: state cleared, the start page queued.
    void connect();
    // Ends the session; queued output is dropped.
    void disconnect();
    // One byte from the terminal.
    void receive(uint8_t byte);

    // The next byte for the terminal, or -1 when nothing waits.
    int nextByte();
    bool hasOutput() const { return readPosition_ < output_.size(); }
    // True after the user logged off and every byte was handed out.
    bool finished() const { return loggedOff_ && !hasOutput(); }

    const std::string& currentPage() const { return current_; }

    // More than this much unread output and further output is dropped.
    static constexpr size_t OutputLimit = 256 * 1024;

private:
    void queue(std::string_view bytes);
    int rows() const;
    const DemoPageInfo* currentInfo() const;

    void startInput();
    void inputByte(uint8_t b);
    void formByte(uint8_t b);
    void pageByte(uint8_t b);
    // The terminal sends Backspace as BS, blank, BS: the three bytes delete
    // one character. `erase` removes it and tells whether there was one.
    template <typename Erase>
    bool backspace(uint8_t b, Erase erase);

    void request(std::string id);
    void show(const std::string& id, bool remember);
    void showNext();
    void back();
    void notice(std::string_view text437);
    void submitForm();
    void logOff();
    void fallbackStartPage();

    const DemoPageStore& store_;
    std::string output_;
    size_t readPosition_ = 0;

    std::string current_;
    std::deque<std::string> history_;
    std::string dynamicId_;  // a page made at run time (form answer)
    std::string dynamicBytes_;

    bool inInput_ = false;  // after INI, until TER
    std::string input_;
    int looseEcho_ = 0;     // characters echoed outside input and fields
    int bsState_ = 0;       // 1 after BS, 2 after BS and blank
    bool bsEchoed_ = false;
    uint8_t pendingMark_ = 0;

    size_t field_ = 0;
    std::vector<std::string> values_;  // raw bytes per field
    std::vector<int> cells_;
    bool loggedOff_ = false;
};

}  // namespace zz
