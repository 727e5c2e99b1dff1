#include "access/connection.h"

#include <algorithm>
#include <limits>

#include "access/driver_slots.h"
#include "access/key_translation.h"
#include "access/line_watch.h"
#include "decoder/cept_decoder.h"
#include "config/config.h"
#include "common/file_helpers.h"
#include "common/message_sink.h"
#include "platform/dos_files.h"
#include "platform/host_input.h"
#include "platform/tick_clock.h"
#include "config/country_profile.h"

namespace zz {

namespace {

constexpr uint16_t kEscape = 27;
constexpr int kUnitSeparator = 0x1F;
constexpr int kIni = 0x13;
constexpr int kTer = 0x1C;
constexpr int kKeepAliveChecks = 180;   // fires on the 181st quiet check
constexpr int kCheckInterval = 10;      // ticks between periodic checks
constexpr int kDrainLimit = 65536;      // bytes a drain loop throws away at most
constexpr int kCommandLineLength = 80;
constexpr int kNoResult = -1;           // the access kind left the result open

// Driver control operations.
enum : uint16_t {
    OpConnect = 0,
    OpStatusTimed = 10,
    OpLineSpeed = 11,
    OpLineStatus = 12,
    OpLineSpeedAlt = 14,
    OpRestartCounter = 15,
    OpReadCounter = 16,
    OpDecoderStart = 18,
    OpDecoderByte = 19,
};

// MODEMCODE bits.
enum : uint16_t {
    CodeDirectLine = 0x0001,
    CodeSpeedAlt = 0x0008,
    CodeSpeed = 0x0010,
    CodeDecoderVariant = 0x0200,
    CodeStatusTimed = 0x8000,
};

int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool isReceivedByte(int value) { return value > 7 && value <= 0xFF; }

}  // namespace

// ---------------------------------------------------------------- set-up

OnlineConnection::OnlineConnection(Settings& settings, DriverSlots& slots, Decoder& decoder, const TickClock& clock,
                                   HostInput& input, TickCounters& ticks, MessageSink& messages)
    : settings_(settings),
      slots_(slots),
      decoder_(decoder),
      clock_(clock),
      input_(input),
      ticks_(ticks),
      messages_(messages) {
    decoder_.setByteSource(this);
    decoder_.setTerminalLink(this);
    lastCursorBlink_ = clock_.elapsedTicks();
}

OnlineConnection::~OnlineConnection() {
    decoder_.setByteSource(nullptr);
    decoder_.setTerminalLink(nullptr);
}

void OnlineConnection::setCommandFiles(const DosFileSystem* files, std::string homeDirectory) {
    files_ = files;
    homeDirectory_ = std::move(homeDirectory);
}

bool OnlineConnection::keepAliveLive() const { return settings_.liveKeepAlive; }
void OnlineConnection::setKeepAliveLive(bool on) { settings_.liveKeepAlive = on; }

void OnlineConnection::plainDisplaySwitched() { slots_.driverControl(5, 0); }

void OnlineConnection::revealSwitched(bool plainDisplayOn) {
    if (!plainDisplayOn) slots_.driverControl(6, 0);
}

void OnlineConnection::shiftTabSwitched(bool on) { slots_.driverControl(8, on ? 1 : 0); }

bool OnlineConnection::toggleKeepAlive() {
    setKeepAliveLive(!keepAliveLive());
    return keepAliveLive();
}

// ---------------------------------------------------------------- waiting

void OnlineConnection::startDeadline(Deadline& deadline, int64_t seconds) const {
    const int64_t now = nowSeconds();
    deadline.length = std::max<int64_t>(seconds, 0);
    deadline.end = now + deadline.length;
    deadline.limit = now + 4 * deadline.length;
    deadline.startTick = clock_.elapsedTicks();
    deadline.tickLimit = static_cast<uint64_t>((4 * deadline.length + 2) * kTicksPerSecond);
}

void OnlineConnection::restartDeadline(Deadline& deadline) const {
    deadline.end = std::min(nowSeconds() + deadline.length, deadline.limit);
}

bool OnlineConnection::passed(const Deadline& deadline) const {
    return nowSeconds() > deadline.end || clock_.elapsedTicks() - deadline.startTick > deadline.tickLimit;
}

int64_t OnlineConnection::nowSeconds() const {
    CalendarTime t = clock_.now();
    return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

bool OnlineConnection::windowOpen() const { return hooks_.windowOpen && hooks_.windowOpen(); }

bool OnlineConnection::escapePressed() {
    input_.pump();
    // A quit request ends waits like Esc, but not the pauses of hanging up,
    // which the program's exit itself runs.
    bool escape = !disconnecting_ && (input_.quitRequested() || quitSignalled());
    while (input_.keyWaiting())
        if (input_.takeKey() == kEscape) escape = true;
    return escape;
}

bool OnlineConnection::collectLineDescriptors(std::vector<int>& fds) const {
    // While a window is open received bytes stay with the driver, so line
    // data must not wake the waits.
    if (!lines_ || windowOpen()) return false;
    return lines_->collect(fds);
}

void OnlineConnection::blockBriefly() {
    fdScratch_.clear();
    bool buffered = collectLineDescriptors(fdScratch_);
    // At most one tick: the waits look at the calendar and the keys each tick.
    int timeout = buffered ? 0 : std::clamp(clock_.millisToNextTick(), 0, 55);
    input_.waitEvents(timeout, fdScratch_);
}

bool OnlineConnection::lineLostDuring(bool startedOnline) {
    if (!startedOnline) return false;
    if (state_ == StateOnline && slots_.driverLineCheck(9, 0) == 0) disconnect();
    return state_ != StateOnline;
}

void OnlineConnection::drainDriver() {
    for (int i = 0; i < kDrainLimit; ++i)
        if (slots_.driverPoll(0) <= 7) break;
}

// ---------------------------------------------------------------- connect

int OnlineConnection::connect() {
    if (state_ != StateOffline) return ConnectOk;
    const int16_t kind = settings_.DECODERNO;
    if (kind == AccessNone) {
        messages_.showMessage(BoxInformation, MessageNoAccess);
        return ConnectOk;
    }
    const uint16_t code = static_cast<uint16_t>(settings_.MODEMCODE);
    if (code & CodeDirectLine) messages_.showMessage(BoxInformation, MessageDirectLine);

    Deadline deadline;
    startDeadline(deadline, connectWaitSeconds_);
    drainDriver();

    decoder_.state().cursorVisible = 0;
    state_ = StateConnecting;
    history_.clear();
    decoder_.resetPage(true);
    currentByte_ = 0;
    idleChecks_ = 0;
    showStatus(StatusDialling);

    int result = kNoResult;
    if (kind == AccessNetwork) {
        result = connectNetwork(deadline);
    } else if (kind == AccessIsdn) {
        // Failures are CAPI info values such as 0x8200: kept as unsigned.
        result = static_cast<uint16_t>(slots_.driverConnect(0, std::string_view(settings_.ISDN)));
        if (result == 0) state_ = StateOnline;
    } else {
        result = connectOtherKinds(kind, code);
    }
    if (result == kNoResult && state_ != StateOnline) result = waitForServiceStart(deadline);
    if (result == kNoResult) result = ConnectOk;

    if (state_ == StateOnline) {
        connectTime_ = nowSeconds();
        lastCheckedCount_ = receivedCount_;
        lastCheckedIndex_ = history_.fillIndex();
        setOnlineStatus();
        if (hooks_.updateMenuStates) hooks_.updateMenuStates();
        if (currentByte_ == kUnitSeparator) decoder_.decodeByte(kUnitSeparator);
    } else {
        state_ = StateOnline;  // so that the hang-up commands go out
        disconnect();
        if (result == ConnectRefused) messages_.showMessage(BoxInformation, MessageAccessRefused);
        if (result == ConnectRefusedOther) messages_.showMessage(BoxInformation, MessageAccessRefusedOther);
    }
    history_.clear();
    return result;
}

void OnlineConnection::setOnlineStatus() { showStatus(StatusState | StatusConnectTime); }

int OnlineConnection::connectNetwork(Deadline& deadline) {
    int16_t started = slots_.driverConnect(0, 0);
    if (started > 5) return started;  // signed: a negative answer is no failure
    slots_.driverConnect(0, 1);
    for (char c : settings_.NETID) slots_.driverSendByte(static_cast<uint8_t>(c));
    slots_.driverSendByte(0);

    startDeadline(deadline, connectWaitSeconds_);
    for (;;) {
        int16_t polled = slots_.driverPoll(0);
        currentByte_ = polled;
        if (polled == 1) {
            switch (slots_.driverReadWait(4, 0)) {
            case 1: state_ = StateOnline; return ConnectOk;
            case 2: return ConnectTimeout;
            case 3: return ConnectRefused;
            case 7: return ConnectLost;  // the caller hangs up
            case 11: restartDeadline(deadline); break;
            default: break;
            }
        }
        if (escapePressed()) return ConnectEscape;
        if (passed(deadline)) return ConnectTimeout;
        if (polled <= 7 && polled != 1) blockBriefly();
    }
}

int OnlineConnection::connectOtherKinds(int16_t kind, uint16_t code) {
    const bool statusTimed = code & CodeStatusTimed;
    const bool direct = code & CodeDirectLine;
    const bool decoder = kind == AccessSerialDecoder || kind == AccessSerialDecoderB;
    if (!(kind == AccessSerialDecoder && !statusTimed && !direct)) slots_.driverConnect(0, 0);

    if (kind == AccessModem) return statusTimed ? statusTimedModemDial() : modemDial(code);
    if (decoder) return (statusTimed || direct) ? decoderEventWait() : serialDecoderConfiguration(code);
    return kNoResult;  // any other kind: wait for the service to start
}

int OnlineConnection::modemDial(uint16_t code) {
    if (!(code & CodeDirectLine)) {
        sendCommand(true);
        if (commandEscaped_) return ConnectEscape;
        if (code & (CodeSpeed | CodeSpeedAlt)) {
            if (pause(5)) return ConnectEscape;
            if (code & CodeSpeed)
                slots_.driverControl(OpLineSpeed, 1200);
            else
                slots_.driverControl(OpLineSpeedAlt, 0);
        }
    }
    Deadline deadline;
    startDeadline(deadline, connectWaitSeconds_);
    for (;;) {
        if (slots_.driverControl(OpLineStatus, 8) != 0) {
            state_ = StateOnline;
            showStatus(StatusState);
            return ConnectOk;
        }
        if (passed(deadline)) return ConnectTimeout;
        if (escapePressed()) return ConnectEscape;
        // Modem replies are shown on the page.
        if (!receiveStep()) blockBriefly();
    }
}

int OnlineConnection::statusTimedModemDial() {
    sendCommand(true);
    if (commandEscaped_) return ConnectEscape;
    slots_.driverControl(OpStatusTimed, 0);
    Deadline deadline;
    startDeadline(deadline, connectWaitSeconds_);
    auto lineStatus = [&] { return slots_.driverControl(OpLineStatus, 56); };
    auto counter = [&](uint16_t n) { return slots_.driverControl(OpReadCounter, n); };
    auto pollAndDiscard = [&] {
        int16_t polled = slots_.driverPoll(0);
        currentByte_ = polled;
        if (polled <= 7) blockBriefly();
    };

    // Phase 1: the modem's status lines drop briefly while it is busy.
    slots_.driverControl(OpRestartCounter, 1);
    while (counter(1) < 313) {
        if (lineStatus() == 0) {
            slots_.driverControl(OpRestartCounter, 0);
            while (lineStatus() == 0 && counter(0) < 18) {
                if (escapePressed()) return ConnectEscape;
                if (passed(deadline)) return ConnectTimeout;
                blockBriefly();
            }
            if (counter(0) > 15) return ConnectRefused;
        }
        if (escapePressed()) return ConnectEscape;
        if (passed(deadline)) return ConnectTimeout;
        pollAndDiscard();
    }

    // Phase 2: a drop that lasts more than 15 ticks is the connection.
    for (;;) {
        if (lineStatus() == 0) {
            slots_.driverControl(OpRestartCounter, 1);
            while (lineStatus() == 0) {
                if (counter(1) > 15) {
                    slots_.driverControl(OpStatusTimed, 1);
                    state_ = StateOnline;
                    return ConnectOk;
                }
                if (escapePressed()) return ConnectEscape;
                if (passed(deadline)) return ConnectTimeout;
                blockBriefly();
            }
            restartDeadline(deadline);
        }
        if (passed(deadline)) return ConnectTimeout;
        if (escapePressed()) return ConnectEscape;
        pollAndDiscard();
    }
}

int OnlineConnection::serialDecoderConfiguration(uint16_t code) {
    const int b = (code & CodeDecoderVariant) ? 6 : 7;
    slots_.driverControl(OpDecoderStart, 1);
    const int first[] = {1, 137, b + 14, b + 152, 1, 132, 133, 131, 0, 2, 4, 1};
    for (int v : first) slots_.driverControl(OpDecoderByte, static_cast<uint16_t>(v));
    if (pause(1)) return ConnectEscape;
    sendCommand(true);
    if (commandEscaped_ || pause(3)) return ConnectEscape;
    const int second[] = {1, 137, b + 14, b + 24};
    for (int v : second) slots_.driverControl(OpDecoderByte, static_cast<uint16_t>(v));
    slots_.driverConnect(0, 0);
    return decoderEventWait();
}

int OnlineConnection::decoderEventWait() {
    Deadline deadline;
    startDeadline(deadline, connectWaitSeconds_);
    for (;;) {
        int16_t polled = slots_.driverPoll(0);
        currentByte_ = polled;
        if (polled == 1) {
            slots_.driverReadWait(4, 0);
            switch (slots_.driverReadWait(4, 0)) {
            case 33:
            case 34: restartDeadline(deadline); break;
            case 35:
            case 41: state_ = StateOnline; return ConnectOk;
            case 36: return ConnectTimeout;
            case 37: return ConnectRefused;
            case 42: return ConnectRefusedOther;
            default: break;
            }
        }
        if (passed(deadline)) return ConnectTimeout;
        if (escapePressed()) return ConnectEscape;
        if (polled <= 7 && polled != 1) blockBriefly();
    }
}

int OnlineConnection::waitForServiceStart(Deadline& deadline) {
    for (;;) {
        if (escapePressed()) return ConnectEscape;
        int16_t polled = slots_.driverPoll(0);
        currentByte_ = polled;
        if (polled == kUnitSeparator) {
            state_ = StateOnline;
            return ConnectOk;
        }
        if (passed(deadline)) return ConnectTimeout;
        if (polled <= 7) blockBriefly();
    }
}

// ---------------------------------------------------------------- hang up

void OnlineConnection::disconnect() {
    if (disconnecting_) return;
    disconnecting_ = true;
    const uint16_t code = static_cast<uint16_t>(settings_.MODEMCODE);
    if (!(code & CodeDirectLine) && state_ != StateOffline && settings_.DECODERNO < AccessNetwork) {
        if (code & CodeSpeed)
            slots_.driverControl(OpLineSpeed, 75);
        else if (code & CodeSpeedAlt)
            slots_.driverControl(OpLineSpeedAlt, 1);
        state_ = StateHangingUp;
        sendCommand(false);
    }
    drainDriver();
    slots_.driverRelease(1, 0);
    state_ = StateOffline;
    connectTime_ = 0;
    showStatus(StatusState);
    if (hooks_.updateMenuStates) hooks_.updateMenuStates();
    decoder_.resetCharacterSets();
    disconnecting_ = false;
}

void OnlineConnection::hangUpForExit() {
    if (exitHangUpDone_) return;
    exitHangUpDone_ = true;
    if (state_ != StateOffline) disconnect();
}

// ---------------------------------------------------------------- sending

int OnlineConnection::sendText(std::string_view text) {
    bool raw = raw_;
    raw_ = false;
    return sendText(text, raw);
}

int OnlineConnection::sendText(std::string_view text, bool raw) {
    if (state_ == StateOffline) return 0;
    int result = 0;
    const int16_t kind = settings_.DECODERNO;
    if (kind == AccessIsdn) {
        std::string bytes = raw ? std::string(text) : translateText(text);
        slots_.driverSendBlock({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    } else {
        const std::size_t echoLimit = (kind >= 7 && kind <= 9) ? 8 : 12;
        for (std::size_t i = 0; i < text.size(); ++i) {
            uint8_t bytes[2];
            int count = 1;
            bytes[0] = static_cast<uint8_t>(text[i]);
            if (!raw) count = translateKey(bytes[0], bytes);
            for (int k = 0; k < count; ++k) slots_.driverSendByte(bytes[k]);
            if (text.size() > echoLimit && i >= 5) {
                char echo = text[i - 5];
                if (echo >= 0x20 && echo <= 0x7A) {
                    result = waitForText(10, std::string_view(&echo, 1));
                    if (result != 0) break;
                }
            }
            if (state_ == StateOffline) break;  // the line went during an echo wait
        }
    }
    history_.clear();
    return result;
}

void OnlineConnection::sendText(const uint8_t* bytes, size_t length) {
    sendText(std::string_view(reinterpret_cast<const char*>(bytes), length), true);
}

int OnlineConnection::sendCommandString(std::string_view text) {
    text = trimBlanks(text);
    if (text.empty()) return 0;
    int result = 0;
    auto sendOne = [&](uint8_t byte) {
        sendText(std::string_view(reinterpret_cast<const char*>(&byte), 1), true);
        receiveStep();
    };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '~') {
            result = pause(2);
            if (result) commandEscaped_ = true;
            ++i;
        } else if (c == '$') {
            if (i + 1 < text.size() && text[i + 1] == '$') {
                sendOne('$');
                i += 2;
            } else if (i + 2 >= text.size()) {
                break;  // a "$" without two characters ends the text
            } else if (hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
                sendOne(static_cast<uint8_t>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
                i += 3;
            } else {
                sendOne('$');  // no byte value follows: the dollar stands for itself
                ++i;
            }
        } else {
            sendOne(static_cast<uint8_t>(c));
            ++i;
        }
    }
    const uint8_t cr = 0x0D;
    sendText(std::string_view(reinterpret_cast<const char*>(&cr), 1), true);
    return result;
}

bool OnlineConnection::readCommandFile(const std::string& name, std::vector<std::string>& lines) const {
    if (!files_) return false;
    std::string path = name;
    bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
    if (!absolute) path = homeDirectory_ + path;
    DosFile file;
    if (file.open(*files_, path, DosOpenMode::Read) != 0) return false;
    std::string line;
    while (readLine(file, line, kCommandLineLength, false) >= 0) lines.push_back(line);
    return true;
}

int OnlineConnection::sendCommand(bool dialling) {
    commandEscaped_ = false;
    const std::string& setting = dialling ? settings_.ONLINE : settings_.OFFLINE;
    std::string_view text = trimBlanks(setting);
    std::string upper = upperCase(text);
    std::string_view extension = dialling ? ".MCF" : ".MDF";
    if (upper.size() >= extension.size() && upper.compare(upper.size() - extension.size(), extension.size(),
                                                          extension) == 0) {
        std::vector<std::string> lines;
        if (!readCommandFile(std::string(text), lines)) return 0;
        for (const std::string& line : lines) {
            sendCommandString(line);
            if (commandEscaped_) break;  // Esc in a pause stops the rest of the file
        }
        return 1;
    }
    sendCommandString(text);
    return 1;
}

// ---------------------------------------------------------------- waits

int OnlineConnection::waitForText(int seconds, std::string_view text) {
    const bool online = state_ == StateOnline;
    Deadline deadline;
    startDeadline(deadline, seconds);
    for (;;) {
        if (history_.contains(text)) return 0;
        if (escapePressed()) return 0;
        if (passed(deadline)) return ConnectTimeout;
        if (receiveStep()) continue;
        if (lineLostDuring(online)) return ConnectTimeout;
        blockBriefly();
    }
}

int OnlineConnection::waitForEndOfPage(int seconds) {
    std::string mark = country_ ? country_->endOfPageText() : std::string();
    if (mark.empty()) mark.assign(1, '\x1A');  // DCT, what the service sends at every page end
    return waitForText(seconds, mark);
}

int OnlineConnection::waitForRowText(int seconds, int row, std::string_view text) {
    const bool online = state_ == StateOnline;
    const int rows = std::max(1, static_cast<int>(decoder_.page().rows));
    row = std::clamp(row, 0, rows - 1);
    Deadline deadline;
    startDeadline(deadline, seconds);
    for (;;) {
        if (decoder_.page().rowText(0, row, 40).find(text) != std::string::npos) return 1;
        if (escapePressed()) return 1;
        if (passed(deadline)) return ConnectTimeout;
        if (receiveStep()) continue;
        if (lineLostDuring(online)) return ConnectTimeout;
        blockBriefly();
    }
}

int OnlineConnection::pause(int seconds) {
    Deadline deadline;
    startDeadline(deadline, seconds);
    for (;;) {
        if (escapePressed()) return 1;
        if (passed(deadline)) return 0;
        if (!receiveStep()) blockBriefly();
    }
}

// ---------------------------------------------------------------- receiving

bool OnlineConnection::receiveStep() {
    if (windowOpen()) return false;
    if (currentByte_ > 7) previousByte_ = currentByte_;
    currentByte_ = slots_.driverPoll(0);
    if (!isReceivedByte(currentByte_)) return false;
    if (hooks_.hidePointer) hooks_.hidePointer(true);
    history_.append(currentByte_);
    ++receivedCount_;
    decoder_.decodeByte(currentByte_);
    if (hooks_.hidePointer) hooks_.hidePointer(false);
    return true;
}

int OnlineConnection::readByte() {
    int b = slots_.driverReadWait(4, 0);
    if (!isReceivedByte(b)) return 2;
    history_.append(b);
    ++receivedCount_;
    return b;
}

void OnlineConnection::awaitIdentificationAck() {
    // The driver's read waits about 3 seconds at most; the tick bound covers
    // a line that keeps sending other bytes.
    const uint64_t start = clock_.elapsedTicks();
    const uint64_t limit = static_cast<uint64_t>(3 * kTicksPerSecond) + 1;
    for (int i = 0; i < kDrainLimit; ++i) {
        int b = slots_.driverReadWait(4, 0);
        if (b == 0x40 || !isReceivedByte(b)) return;
        history_.append(b);
        ++receivedCount_;
        if (clock_.elapsedTicks() - start > limit) return;
    }
}

// ---------------------------------------------------------------- idle work

void OnlineConnection::idleStep() {
    if (ticks_.checkCountdown < 1) {
        periodicCheck();
        ticks_.checkCountdown = kCheckInterval;
    }
    const uint64_t now = clock_.elapsedTicks();
    if (now - lastCursorBlink_ >= static_cast<uint64_t>(kCheckInterval)) {
        lastCursorBlink_ = now;
        if (hooks_.blinkTextCursor) hooks_.blinkTextCursor();
    }

    receiveStep();

    const int64_t tick = clock_.ticksSinceMidnight();
    if (tick <= 36) lastClockUpdate_ = 18;  // just after midnight the count starts again
    if (tick < lastClockUpdate_ && tick > 36) lastClockUpdate_ = tick;
    if (tick - lastClockUpdate_ > 18) {
        lastClockUpdate_ = tick;
        showStatus(StatusClock | (state_ == StateOnline ? StatusConnectTime : 0));
    }
    if (hooks_.applyFlashClocks) hooks_.applyFlashClocks();
}

void OnlineConnection::periodicCheck() {
    if (state_ != StateOffline && idleChecks_ < std::numeric_limits<int>::max()) ++idleChecks_;
    if (windowOpen()) return;
    if (decoder_.state().cursorVisible && hooks_.blinkPageCursor) hooks_.blinkPageCursor();
    if (state_ != StateOffline && slots_.driverLineCheck(9, 0) == 0) disconnect();

    // A changed fill index or byte count means the service sent something.
    if (history_.fillIndex() != lastCheckedIndex_ || receivedCount_ != lastCheckedCount_) {
        lastCheckedIndex_ = history_.fillIndex();
        lastCheckedCount_ = receivedCount_;
        idleChecks_ = 0;
    } else if (!keepAliveLive()) {
        idleChecks_ = 0;
    } else if (idleChecks_ > kKeepAliveChecks && state_ != StateOffline) {
        std::string text = settings_.TIMEOUTSTR;
        for (char& c : text) {
            if (c == '*') c = static_cast<char>(kIni);
            if (c == '#') c = static_cast<char>(kTer);
        }
        sendText(text);
        idleChecks_ = 0;
    }
    ticks_.checkCountdown = kCheckInterval;
}

// ---------------------------------------------------------------- status

void OnlineConnection::showStatus(uint16_t fields) {
    if (!status_ || settings_.MOUSEAREA <= 0 || !status_->statusFieldsShown()) return;
    const uint8_t fg = settings_.BITMAPV & 0x0F;
    const uint8_t bg = settings_.BITMAPH & 0x0F;
    if (fields & StatusState) {
        if (state_ == StateOnline) {
            status_->drawStatusField(StatusField::State, kStatusOnline, fg, bg);
        } else {
            status_->drawStatusField(StatusField::State, kStatusOffline, fg, bg);
            status_->drawStatusField(StatusField::ConnectTime, kStatusNoTime, fg, bg);
        }
    }
    if (fields & StatusDialling) status_->drawStatusField(StatusField::State, kStatusDialling, fg, bg);
    if (fields & StatusTiff) status_->drawStatusField(StatusField::State, kStatusTiff, fg, bg);
    if ((fields & StatusConnectTime) && state_ == StateOnline)
        status_->drawStatusField(StatusField::ConnectTime, connectionTimeText(nowSeconds() - connectTime_), fg, bg);
    if (fields & StatusClock) {
        CalendarTime t = clock_.now();
        status_->drawStatusField(StatusField::Clock, clockText(t.hour, t.minute, t.second), fg, bg);
    }
}

}  // namespace zz
