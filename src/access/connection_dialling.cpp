// Dialling and hanging up: connecting for each kind of access, the modem
// commands that dial and hang up, and the waits for the service to answer.
#include "access/connection.h"

#include "access/driver_slots.h"
#include "access/modem_command_file.h"
#include "common/message_sink.h"
#include "config/config.h"
#include "decoder/cept_decoder.h"
#include "platform/host_input.h"

namespace zz {

namespace {

// waitForServiceStart() takes this byte as the service's first answer but does not decode it, so
// connect() passes it to the decoder once the line is online.
constexpr int kUnitSeparator = 0x1F;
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

}  // namespace

// ---------------------------------------------------------------- connect

int OnlineConnection::connect() {
    // ConnectOk is also returned while a dial or hang-up is still running, and below when no
    // access is set, so it does not prove that the line is online.
    if (state_ != StateOffline) return ConnectOk;
    const int16_t kind = settings_.DECODERNO;
    if (kind == AccessNone) {
        messages_.showMessage(BoxInformation, MessageNoAccess);
        return ConnectOk;
    }
    // The cast keeps the bit pattern: a setting of -32768 becomes 0x8000, which is
    // CodeStatusTimed.
    const uint16_t code = static_cast<uint16_t>(settings_.MODEMCODE);
    if (code & CodeDirectLine) messages_.showMessage(BoxInformation, MessageDirectLine);

    // Used by connectNetwork(), which starts it again after sending the id, and by
    // waitForServiceStart(). The modem and serial decoder dials start their own.
    Deadline deadline;
    startDeadline(deadline, connectWaitSeconds_);
    drainDriver();

    decoder_.state().cursorVisible = 0;
    state_ = StateConnecting;
    history_.clear();
    decoder_.resetPage(true);
    if (hooks_.lineChanged) hooks_.lineChanged(true);
    // An ISDN connect does not set currentByte_, so a 0x1F left from before would be decoded below
    // as if it had just arrived.
    currentByte_ = 0;
    idleChecks_ = 0;
    showStatus(StatusDialling);

    int result = kNoResult;
    if (kind == AccessNetwork) {
        result = connectNetwork(deadline);
    } else if (kind == AccessIsdn) {
        // 0 connected, 1 Esc, 99 no answer in time, 128 refused or cleared.
        result = static_cast<uint16_t>(slots_.driverConnect(0, std::string_view(settings_.ISDN)));
        if (result == 0) state_ = StateOnline;
    } else {
        result = connectOtherKinds(kind, code);
    }
    if (result == kNoResult && state_ != StateOnline) result = waitForServiceStart(deadline);
    if (result == kNoResult) result = ConnectOk;

    // state_ decides here, not result: the dial methods set StateOnline themselves before they
    // return success.
    if (state_ == StateOnline) {
        connectTime_ = nowSeconds();
        lastCheckedCount_ = receivedCount_;
        lastCheckedIndex_ = history_.fillIndex();
        setOnlineStatus();
        if (hooks_.updateMenuStates) hooks_.updateMenuStates();
        if (currentByte_ == kUnitSeparator) decodeReceived(kUnitSeparator);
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

// Opens the driver, sends the id and then follows events. A poll answer of 1 announces an event,
// and driverReadWait(4, 0) gives its number.
int OnlineConnection::connectNetwork(Deadline& deadline) {
    int16_t started = slots_.driverConnect(0, 0);
    if (started > 5) return started;  // signed: a negative answer is no failure
    slots_.driverConnect(0, 1);
    for (char c : settings_.NETID) slots_.driverSendByte(static_cast<uint8_t>(c));
    // The zero byte ends the id. It is sent even when NETID is empty.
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
            // Event 11 counts as progress, so the full waiting time begins again.
            case 11: restartDeadline(deadline); break;
            default: break;
            }
        }
        if (escapePressed()) return ConnectEscape;
        if (passed(deadline)) return ConnectTimeout;
        // Sleeps only when the poll brought neither an event nor a value above 7: after 0 it
        // waits, after 65 it polls again at once.
        if (polled <= 7 && polled != 1) blockBriefly();
    }
}

int OnlineConnection::connectOtherKinds(int16_t kind, uint16_t code) {
    const bool statusTimed = code & CodeStatusTimed;
    const bool direct = code & CodeDirectLine;
    const bool decoder = kind == AccessSerialDecoder || kind == AccessSerialDecoderB;
    // AccessSerialDecoder with neither flag is left out because serialDecoderConfiguration()
    // connects the driver itself, after the decoder bytes and the dial command.
    if (!(kind == AccessSerialDecoder && !statusTimed && !direct)) slots_.driverConnect(0, 0);

    if (kind == AccessModem) return statusTimed ? statusTimedModemDial() : modemDial(code);
    if (decoder) return (statusTimed || direct) ? decoderEventWait() : serialDecoderConfiguration(code);
    return kNoResult;  // any other kind: wait for the service to start
}

// Dials, switches the line speed if asked, then waits until OpLineStatus answers non-zero. With
// CodeDirectLine it only waits.
int OnlineConnection::modemDial(uint16_t code) {
    if (!(code & CodeDirectLine)) {
        sendCommand(true);
        // The flag is tested because sendCommand() returns 1 even after an Esc.
        if (commandEscaped_) return ConnectEscape;
        if (code & (CodeSpeed | CodeSpeedAlt)) {
            if (pause(5)) return ConnectEscape;
            // CodeSpeed wins when both bits are set, here and in disconnect(): code 0x0018 sends
            // 1200 when dialling and 75 when hanging up.
            if (code & CodeSpeed)
                slots_.driverControl(OpLineSpeed, 1200);
            else
                slots_.driverControl(OpLineSpeedAlt, 0);
        }
    }
    Deadline deadline;
    // Started after the command, so that pauses in the dial string do not use up the waiting time.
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

// Judges the dial by how long the status lines drop, that is, how long lineStatus() stays zero. A
// long drop means refusal in phase 1 but connection in phase 2, so the phases cannot be merged or
// swapped.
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
    // Counter 1 limits phase 1 to 313 counts, while counter 0 times each drop within it. Phase 2
    // uses counter 1 again for its drops.
    while (counter(1) < 313) {
        if (lineStatus() == 0) {
            slots_.driverControl(OpRestartCounter, 0);
            // The limit of 18 ends the measurement even if the lines stay down. A drop of 4 counts
            // is ignored; one that reaches 16 or more is a refusal.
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
            // The drop ended too early to be the connection, but it shows activity, so the full
            // wait starts again.
            restartDeadline(deadline);
        }
        if (passed(deadline)) return ConnectTimeout;
        if (escapePressed()) return ConnectEscape;
        pollAndDiscard();
    }
}

// The order matters: first bytes, dial command, second bytes, and only then the driver connect and
// the wait for events. An Esc in a pause ends it before the driver is connected here.
int OnlineConnection::serialDecoderConfiguration(uint16_t code) {
    // With the variant bit b is 6, so b + 14, b + 152 and b + 24 give 20, 158 and 30; without it
    // they give 21, 159 and 31.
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
            // Each event takes two reads: the first answer is dropped and the second is the event
            // number.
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

// Anything polled before the unit separator is discarded. Esc is tested before the poll, so it
// wins even if the separator is already waiting.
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
    // The hooks and the command sending below could lead back here; such a nested call returns at
    // once.
    if (disconnecting_) return;
    disconnecting_ = true;
    const uint16_t code = static_cast<uint16_t>(settings_.MODEMCODE);
    // The comparison relies on the order of the access kinds: AccessNetwork and those with higher
    // values get no modem commands, just the release of the driver.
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
    // At this point state_ is already offline, but connectTime_ still holds the start of the
    // connection.
    if (hooks_.lineChanged) hooks_.lineChanged(false);
    connectTime_ = 0;
    showStatus(StatusState);
    if (hooks_.updateMenuStates) hooks_.updateMenuStates();
    decoder_.resetCharacterSets();
    disconnecting_ = false;
}

void OnlineConnection::hangUpForExit() {
    if (exitHangUpDone_) return;
    exitHangUpDone_ = true;
    // The request that ended the program started this; another one, or a
    // termination signal, means the user will not wait for the pauses.
    exitHangUp_ = true;
    // The counts are noted before disconnect(), so only requests that arrive during the hang-up
    // differ from them.
    exitQuitRequests_ = input_.quitRequestCount();
    exitQuitSignals_ = quitSignalCount();
    if (state_ != StateOffline) disconnect();
    exitHangUp_ = false;
}

// Once true, the answer stays true. With a noted count of 1, a second quit request makes it 2 and
// cuts the hang-up; sendCommandString() and sendCommand() then stop early.
bool OnlineConnection::exitHangUpCut() {
    if (exitHangUp_ && !hangUpCut_)
        hangUpCut_ = input_.quitRequestCount() != exitQuitRequests_ || quitSignalCount() != exitQuitSignals_;
    return hangUpCut_;
}

// ---------------------------------------------------------------- modem commands

int OnlineConnection::sendCommandString(std::string_view text) {
    std::optional<std::vector<ModemCommandStep>> steps = parseModemCommand(text);
    // The text is parsed whole before the first byte goes out, so a malformed string sends
    // nothing, not even the carriage return.
    if (!steps) return 0;
    int result = 0;
    for (const ModemCommandStep& step : *steps) {
        if (hangUpCut_) return 1;  // the rest of the hang-up is not waited for
        if (step.pause) {
            result = pause(2);
            // An Esc does not stop this string: its remaining steps and the carriage return still
            // go out. result keeps just the last pause, while commandEscaped_ remembers an Esc in
            // an earlier one.
            if (result) commandEscaped_ = true;
        } else {
            sendText(std::string_view(reinterpret_cast<const char*>(&step.byte), 1), true);
            receiveStep();
        }
    }
    const uint8_t cr = 0x0D;
    sendText(std::string_view(reinterpret_cast<const char*>(&cr), 1), true);
    return result;
}

// Sends the setting itself, or each line of the file it names. Returns 0 when the file cannot be
// used, otherwise 1, even if the sending was broken off.
int OnlineConnection::sendCommand(bool dialling) {
    // Cleared first, so that an Esc during an earlier command is not taken for one in this
    // command.
    commandEscaped_ = false;
    const std::string& setting = dialling ? settings_.ONLINE : settings_.OFFLINE;
    if (!namesModemCommandFile(setting, dialling)) {
        sendCommandString(setting);
        return 1;
    }
    std::vector<std::string> lines;
    if (!files_) return 0;
    switch (readModemCommandFile(*files_, homeDirectory_, setting, lines)) {
    case CommandFileRead: break;
    case CommandFileTooLong: messages_.showMessage(BoxError, MessageFileTooLarge); return 0;
    default: return 0;
    }
    for (const std::string& line : lines) {
        sendCommandString(line);
        if (commandEscaped_ || hangUpCut_) break;  // Esc in a pause stops the rest of the file
    }
    return 1;
}

}  // namespace zz
