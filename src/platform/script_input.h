#pragma once
// Scripted input for headless runs: one command a line, '#' starts a comment.
//   key NAME | text STRING | move X Y | press B | release B | click X Y [B]
//   wait TICKS | shot FILE.png | dump FILE.txt | waitfor TEXT [SECONDS]
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_input.h"
#include "platform/tick_clock.h"

namespace zz {

struct ScriptCommand {
    enum Kind { Key, Text, Move, Press, Release, Click, Wait, Shot, Dump, WaitFor } kind = Key;
    int line = 0;
    uint16_t key = 0;
    std::string text;  // code page 437 for Text and WaitFor; a host path for Shot and Dump
    int x = 0, y = 0;
    int button = 0;    // 0 left, 1 right, 2 middle
    long ticks = 0;    // Wait: ticks; WaitFor: time-out in ticks
};

// Parses a whole script; on a fault answers false with a message naming the line.
bool parseScript(const std::string& source, std::vector<ScriptCommand>& commands, std::string& error);

// What a script asks of the program beyond input.
class ScriptActions {
public:
    virtual ~ScriptActions() = default;
    virtual bool screenshot(const std::string& hostPath) = 0;
    virtual bool dumpPage(const std::string& hostPath) = 0;
    virtual bool pageContains(const std::string& cp437Text) = 0;
};

class ScriptInput : public HostInput {
public:
    ScriptInput(std::vector<ScriptCommand> commands, const TickClock& clock);
    void setActions(ScriptActions* actions) { actions_ = actions; }

    void pump() override;
    void waitEvents(int timeoutMs, const std::vector<int>& readFds) override;

    // Failures of shot, dump or waitfor; the run's exit code reports them.
    int failures() const { return failures_; }
    bool finished() const { return next_ >= commands_.size(); }
    // Whether the end of the script asks the program to quit (the default);
    // a run that ends by itself (a macro run) keeps going after it.
    void setQuitAtEnd(bool quit) { quitAtEnd_ = quit; }

private:
    // Runs commands while the program has taken all earlier input.
    void advance();
    bool runnable() const;
    void pressButton(int button, bool press);

    std::vector<ScriptCommand> commands_;
    const TickClock& clock_;
    ScriptActions* actions_ = nullptr;
    size_t next_ = 0;
    bool waiting_ = false;
    uint64_t waitUntil_ = 0;
    int failures_ = 0;
    bool quitAtEnd_ = true;
    static constexpr uint64_t kEndGraceTicks = 36;
    bool endSeen_ = false;
    uint64_t endTick_ = 0;
};

}  // namespace zz
