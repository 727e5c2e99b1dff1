#include "platform/script_input.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/code_page.h"
#include "platform/key_codes.h"
#include "platform/trim_chars.h"

namespace zz {

namespace {

// Blanks, tabs and the CR of a line written on DOS.
constexpr std::string_view kBlanks = " \t\r";

bool toInt(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int buttonOf(const std::string& s) {
    if (s == "left") return 0;
    if (s == "right") return 1;
    if (s == "middle") return 2;
    return -1;
}

constexpr uint8_t kPressBits[3] = {MouseLeftPressed, MouseRightPressed, MouseMiddlePressed};
constexpr uint8_t kReleaseBits[3] = {MouseLeftReleased, MouseRightReleased, MouseMiddleReleased};

}  // namespace

bool parseScript(const std::string& source, std::vector<ScriptCommand>& commands, std::string& error) {
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line(trimChars(raw, kBlanks));
        if (line.empty() || line[0] == '#') continue;
        size_t sp = line.find_first_of(" \t");
        std::string word = line.substr(0, sp);
        std::string rest;
        if (sp != std::string::npos) rest = trimChars(std::string_view(line).substr(sp), kBlanks);
        std::vector<std::string> args;
        {
            std::istringstream a(rest);
            std::string t;
            while (a >> t) args.push_back(t);
        }
        ScriptCommand c{};
        c.kind = ScriptCommand::Key;
        c.line = lineNo;
        long n = 0, m = 0;
        if (word == "key") {
            if (args.size() != 1) return fail("key needs one key name");
            auto code = parseKeyName(args[0]);
            if (!code) return fail("unknown key '" + args[0] + "'");
            c.key = *code;
        } else if (word == "text") {
            // Everything after the one blank that follows the word is typed.
            std::string typed = raw.substr(raw.find("text") + 4);
            if (!typed.empty() && (typed[0] == ' ' || typed[0] == '\t')) typed.erase(0, 1);
            while (!typed.empty() && typed.back() == '\r') typed.pop_back();
            if (typed.empty()) return fail("text needs a string");
            c.kind = ScriptCommand::Text;
            c.text = utf8ToCp437Lossy(typed);
        } else if (word == "move" || word == "click") {
            c.kind = word == "move" ? ScriptCommand::Move : ScriptCommand::Click;
            size_t want = c.kind == ScriptCommand::Move ? 2 : 3;
            if (args.size() < 2 || args.size() > want || !toInt(args[0], n) || !toInt(args[1], m))
                return fail(word + " needs X Y" + (want == 3 ? " [BUTTON]" : ""));
            c.x = static_cast<int>(n);
            c.y = static_cast<int>(m);
            if (args.size() == 3 && (c.button = buttonOf(args[2])) < 0) return fail("unknown button '" + args[2] + "'");
        } else if (word == "press" || word == "release") {
            c.kind = word == "press" ? ScriptCommand::Press : ScriptCommand::Release;
            if (args.size() != 1 || (c.button = buttonOf(args[0])) < 0) return fail(word + " needs left, right or middle");
        } else if (word == "wait") {
            c.kind = ScriptCommand::Wait;
            if (args.size() != 1 || !toInt(args[0], n) || n < 0) return fail("wait needs a number of ticks");
            c.ticks = n;
        } else if (word == "shot" || word == "dump") {
            c.kind = word == "shot" ? ScriptCommand::Shot : ScriptCommand::Dump;
            if (rest.empty()) return fail(word + " needs a file name");
            c.text = rest;
        } else if (word == "waitfor") {
            c.kind = ScriptCommand::WaitFor;
            c.ticks = static_cast<long>(10 * kTicksPerSecond);
            std::string text = rest;
            size_t last = rest.find_last_of(" \t");
            if (last != std::string::npos && toInt(rest.substr(last + 1), n) && n >= 0) {
                c.ticks = static_cast<long>(static_cast<double>(n) * kTicksPerSecond);
                text = trimChars(std::string_view(rest).substr(0, last), kBlanks);
            }
            if (text.empty()) return fail("waitfor needs a text");
            c.text = utf8ToCp437Lossy(text);
        } else {
            return fail("unknown command '" + word + "'");
        }
        commands.push_back(std::move(c));
    }
    return true;
}

ScriptInput::ScriptInput(std::vector<ScriptCommand> commands, const TickClock& clock)
    : commands_(std::move(commands)), clock_(clock) {}

bool ScriptInput::runnable() const {
    return !quitRequested() && !keyWaiting() && !pointerWaiting() && next_ < commands_.size();
}

void ScriptInput::pressButton(int button, bool press) {
    pushPointer({press ? kPressBits[button] : kReleaseBits[button], pointerX(), pointerY()});
}

void ScriptInput::advance() {
    while (runnable()) {
        const ScriptCommand& c = commands_[next_];
        if (c.kind == ScriptCommand::Wait || c.kind == ScriptCommand::WaitFor) {
            if (!waiting_) {
                waiting_ = true;
                waitUntil_ = clock_.elapsedTicks() + static_cast<uint64_t>(c.ticks);
            }
            bool done = clock_.elapsedTicks() >= waitUntil_;
            if (c.kind == ScriptCommand::WaitFor) {
                bool found = actions_ && actions_->pageContains(c.text);
                if (!found && done) {
                    std::fprintf(stderr, "script line %d: waitfor timed out\n", c.line);
                    ++failures_;
                }
                done = done || found;
            }
            if (!done) return;
            waiting_ = false;
            ++next_;
            continue;
        }
        ++next_;
        switch (c.kind) {
        case ScriptCommand::Key: pushKey(c.key); break;
        case ScriptCommand::Text:
            for (unsigned char ch : c.text) pushKey(ch);
            break;
        case ScriptCommand::Move: pushPointer({MouseMoved, c.x, c.y}); break;
        case ScriptCommand::Press: pressButton(c.button, true); break;
        case ScriptCommand::Release: pressButton(c.button, false); break;
        case ScriptCommand::Click:
            pushPointer({MouseMoved, c.x, c.y});
            pressButton(c.button, true);
            pressButton(c.button, false);
            break;
        case ScriptCommand::Shot:
        case ScriptCommand::Dump: {
            bool ok = actions_ && (c.kind == ScriptCommand::Shot ? actions_->screenshot(c.text)
                                                                  : actions_->dumpPage(c.text));
            if (!ok) {
                std::fprintf(stderr, "script line %d: cannot write %s\n", c.line, c.text.c_str());
                ++failures_;
            }
            break;
        }
        default: break;
        }
    }
    // The end of the script is the confirmed quit, once the program took the
    // last input - or after two seconds, when it waits for something else.
    if (quitAtEnd_ && next_ >= commands_.size()) {
        if (!endSeen_) {
            endSeen_ = true;
            endTick_ = clock_.elapsedTicks();
        }
        if ((!keyWaiting() && !pointerWaiting()) || clock_.elapsedTicks() >= endTick_ + kEndGraceTicks)
            repeatQuitRequest();
    }
}

void ScriptInput::pump() {
    if (quitSignalled()) repeatQuitRequest();
    advance();
}

void ScriptInput::waitEvents(int timeoutMs, const std::vector<int>& readFds) {
    pump();
    if (keyWaiting() || pointerWaiting()) return;
    // Waiting on a script wait: wake at the next tick to look again.
    if (waiting_) {
        int toTick = clock_.millisToNextTick();
        if (timeoutMs < 0 || toTick < timeoutMs) timeoutMs = toTick;
    }
    pollDescriptors(timeoutMs, readFds);
    pump();
}

}  // namespace zz
