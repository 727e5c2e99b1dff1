/*
 * Carries one ISDN data call by exchanging CAPI messages, with no thread of its own: messages are
 * taken from the queue only while one of the methods runs. Sign-on obtains the application id that
 * every message needs, connect then builds the call (PLCI) and on it the data connection (NCCI),
 * and disconnect takes them down in reverse. Received blocks are unpacked into receive_, from
 * which bytes are read singly, while inFlight_ tracks sent blocks until they are confirmed. A
 * clear from the network can turn up in any wait, so the valid and connected flags may change
 * during calls that only read or send.
 */
#include "access/isdn_access.h"

#include <algorithm>
#include <cstring>

#include "platform/host_input.h"

namespace zz {

namespace {

constexpr int kEscapeResult = 1;
constexpr int kSilenceResult = 99;
constexpr int kRefusedResult = 128;
// Lies in the range 0 to 7 that poll never returns as a byte, so it can't be mistaken for data.
constexpr int16_t kReadWaitNothing = 2;

// A hang-up is given this long before the call is taken as gone.
constexpr auto kDisconnectWait = std::chrono::seconds(5);
// A full send window is waited on this long; then its blocks count as lost.
constexpr auto kSendWindowWait = std::chrono::seconds(10);
// Received bytes kept before the queue is left alone (the network waits).
constexpr std::size_t kReceiveSoftLimit = 4096;
// Bytes kept at most; only a network that ignores the window gets here.
constexpr std::size_t kReceiveHardLimit = 65536;
// Messages taken in one pass without blocking.
constexpr int kPumpLimit = 64;
// Longest single block of the waits: the keys are looked at this often.
constexpr int kWaitSliceMs = 50;

// connectParameters: controller 0, any B channel, no info, data
// transmission, own EAZ "3", then the called party number.
std::vector<uint8_t> connectParameters(std::string_view number) {
    std::vector<uint8_t> called;
    called.push_back(0x81);
    // Longer numbers are cut; with the leading 0x81 the structure holds at most 255 bytes.
    for (char c : number.substr(0, 254)) called.push_back(static_cast<uint8_t>(c));
    return CapiParams().byte(0).byte(0x83).dword(0).byte(7).byte(0).byte('3').structure(called).take();
}

uint16_t firstWord(const CapiMessage& m) { return CapiReader(m.params).word(); }

// Where a confirmation carries its info value.
uint16_t confirmationInfo(const CapiMessage& m) {
    CapiReader r(m.params);
    // The info follows the identifiers, whose size depends on the command: 4 bytes for
    // CapiConnectB3, 3 for CapiDataB3 and 2 for the rest.
    switch (m.command) {
    case CapiConnectB3: r.word(); r.word(); break;
    case CapiDataB3: r.word(); r.byte(); break;
    default: r.word(); break;
    }
    return r.word();
}

}  // namespace

IsdnAccess::IsdnAccess(const DriverHostConfig& host) : host_(host) {
    if (host_.lines) host_.lines->attach(this);
}

// The application is released while buffer_ still exists, because sign-on handed that memory to
// CAPI.
IsdnAccess::~IsdnAccess() {
    if (host_.lines) host_.lines->detach(this);
    if (capi_ && applicationId_) capi_->release(applicationId_);
}

// ---------------------------------------------------------------- slots

int16_t IsdnAccess::init(uint16_t, uint16_t, uint16_t, const DriverExtra&) { return isdnSignOn(); }

int16_t IsdnAccess::control(uint16_t, uint16_t) { return 0; }

void IsdnAccess::sendByte(uint16_t) {}

// Bytes 0 to 7 are dropped and the next one is tried. With nothing left the result is 0x8103,
// which is -32509 as int16_t.
int16_t IsdnAccess::poll() {
    for (;;) {
        int16_t b = isdnReadByte();
        if (b < 0) return b;
        if (b > 7) return b;  // 0-7 would read as "nothing" or an event
    }
}

void IsdnAccess::shutdown(uint16_t, uint16_t) { isdnRelease(); }

int16_t IsdnAccess::lineCheck(uint16_t, uint16_t) {
    // Bytes still waiting are handed out before a lost line is reported.
    if (!receive_.empty()) return 1;
    // Messages are taken first so that a clear waiting in the queue counts now, and so do data
    // bytes that came ahead of it.
    if (connected_) pump(kReceiveSoftLimit);
    return (connected_ || !receive_.empty()) ? 1 : 0;
}

int16_t IsdnAccess::connect(uint16_t, uint16_t, std::string_view number) {
    return static_cast<int16_t>(isdnConnect(number));
}

void IsdnAccess::release(uint16_t, uint16_t) { isdnDisconnect(); }

int16_t IsdnAccess::readWait(uint16_t, uint16_t) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(host_.readWaitMs);
    for (;;) {
        // Reading comes before the checks, so bytes already received are still delivered after a
        // line loss or with a wait time of 0.
        int16_t b = poll();
        if (b > 7) return b;
        if (!connected_ || escape() || Clock::now() >= deadline) return kReadWaitNothing;
        waitBriefly(deadline);
    }
}

void IsdnAccess::sendBlock(std::span<const uint8_t> bytes) { isdnSendBlock(bytes); }

int IsdnAccess::readFd() const { return connected_ && capi_ ? capi_->readFd() : -1; }

bool IsdnAccess::inputBuffered() const {
    // Unread bytes count even without a connection, since the local echo and the rest of an ended
    // call also sit in receive_.
    return !receive_.empty() || (connected_ && capi_ && capi_->messageWaiting());
}

uint16_t IsdnAccess::takeLastInfo() {
    uint16_t info = lastInfo_;
    lastInfo_ = 0;
    return info;
}

// ---------------------------------------------------------------- sign-on

int16_t IsdnAccess::isdnSignOn() {
    // A repeated sign-on keeps the existing id. The CAPI object also outlives isdnRelease, so a
    // later sign-on uses it again.
    if (applicationId_) return static_cast<int16_t>(applicationId_);
    if (!capi_ && host_.makeCapi) capi_ = host_.makeCapi();
    if (!capi_) return static_cast<int16_t>(IsdnCapiAbsent);
    const auto handler = capi_->handlerBytes();
    if (handler[9] != 'I' || handler[10] != 'A') return static_cast<int16_t>(IsdnCapiAbsent);
    sizes_ = CapiSignOn{10, 1, static_cast<uint16_t>(IsdnBlocks), static_cast<uint16_t>(IsdnBlockSize)};
    // The buffer must have its full size before signOn receives it and must not be resized while
    // signed on: data messages refer to places in it by offset.
    buffer_.assign(sizes_.bufferSize(), 0);
    applicationId_ = capi_->signOn(sizes_, buffer_);
    if (applicationId_ == 0) return static_cast<int16_t>(IsdnSignOnRefused);
    messageCounter_ = 0;
    blockNumber_ = 1;
    // With the top bit masked off the id can't look negative, which is how 0x8100 and 0x8101 read
    // as int16_t and how startDriver recognises a failure.
    return static_cast<int16_t>(applicationId_ & 0x7FFF);
}

uint16_t IsdnAccess::isdnRelease() {
    // Local state is dropped first and no disconnect messages are sent; isdnDisconnect is the
    // orderly way to end a call before this.
    connected_ = false;
    plciValid_ = ncciValid_ = false;
    inFlight_.clear();
    receive_.clear();
    if (!capi_ || !applicationId_) return IsdnReleaseRefused;
    const uint16_t info = capi_->release(applicationId_);
    // The id is forgotten even when CAPI reports an error, so the next sign-on starts afresh and a
    // second release answers 0x8102.
    applicationId_ = 0;
    return info == CapiOk ? 0 : IsdnReleaseRefused;
}

// ---------------------------------------------------------------- messages

bool IsdnAccess::put(uint8_t command, uint8_t subcommand, uint16_t number, std::vector<uint8_t> params) {
    if (!capi_ || !applicationId_) {
        lastInfo_ = IsdnSignOnRefused;
        return false;
    }
    CapiMessage m{applicationId_, command, subcommand, number, std::move(params)};
    const uint16_t info = capi_->putMessage(encodeCapiMessage(m));
    if (info != CapiOk) {
        noteInfo(info);
        return false;
    }
    return true;
}

std::optional<uint16_t> IsdnAccess::request(uint8_t command, std::vector<uint8_t> params) {
    const uint16_t number = messageCounter_;
    // Numbers run from 0 to 0x7FFF and then start again at 0. A number is used up even if the
    // message is refused.
    messageCounter_ = static_cast<uint16_t>((messageCounter_ + 1) & 0x7FFF);
    if (!put(command, CapiReq, number, std::move(params))) return std::nullopt;
    return number;
}

// The number is that of the indication being answered, so messageCounter_ is left alone. A refusal
// shows only in lastInfo_.
void IsdnAccess::respond(uint8_t command, uint16_t number, std::vector<uint8_t> params) {
    put(command, CapiResp, number, std::move(params));
}

bool IsdnAccess::next(CapiMessage& out) {
    if (!capi_ || !applicationId_) return false;
    std::vector<uint8_t> bytes;
    // Messages that do not decode or belong to nobody are dropped.
    for (int i = 0; i < kPumpLimit; ++i) {
        // A false result can also mean that 64 messages in a row were unusable, with more still
        // waiting.
        if (capi_->getMessage(bytes) != CapiOk) return false;
        auto m = decodeCapiMessage(bytes);
        if (m && m->applicationId == applicationId_) {
            out = std::move(*m);
            return true;
        }
    }
    return false;
}

bool IsdnAccess::escape() { return host_.escapePressed && host_.escapePressed(); }

void IsdnAccess::waitBriefly(Clock::time_point deadline) {
    // Rounded up: the last fraction of a millisecond is slept, not spun.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // With 200 ms left this waits 50, with 2.3 ms left it waits 3, and past the deadline 0.
    // Callers loop and look at Esc between the slices.
    int ms = static_cast<int>(std::clamp<long long>(left, 0, kWaitSliceMs));
    std::vector<int> fds;
    if (capi_ && capi_->readFd() >= 0) fds.push_back(capi_->readFd());
    // A message already queued must not be slept on, but the host's wait function still gets its
    // turn.
    if (capi_ && capi_->messageWaiting()) ms = 0;
    if (host_.waitForLine)
        host_.waitForLine(ms, fds);
    else
        pollDescriptors(ms, fds);
}

IsdnAccess::WaitEnd IsdnAccess::await(uint8_t command, uint8_t subcommand, int number, int id,
                                      Clock::time_point deadline, CapiMessage& out) {
    for (;;) {
        CapiMessage m;
        // The queue is emptied before Esc and the deadline are looked at, so an answer that has
        // already arrived wins over an expired wait.
        if (next(m)) {
            // The match is tested before handleOther, which would otherwise consume an awaited
            // clear. A matched indication has not been answered yet; the caller must respond to
            // it.
            const bool match = m.is(command, subcommand) && (number < 0 || m.number == number) &&
                               (id < 0 || firstWord(m) == static_cast<uint16_t>(id));
            if (match) {
                out = std::move(m);
                return WaitEnd::Got;
            }
            if (handleOther(m)) return WaitEnd::Failed;
            continue;
        }
        if (escape()) return WaitEnd::Escape;
        if (Clock::now() >= deadline) return WaitEnd::Silence;
        waitBriefly(deadline);
    }
}

IsdnAccess::WaitEnd IsdnAccess::awaitConfirmation(uint8_t command, uint16_t number, Clock::time_point deadline,
                                                  CapiMessage& out) {
    WaitEnd end = await(command, CapiConf, number, -1, deadline, out);
    if (end != WaitEnd::Got) return end;
    const uint16_t info = confirmationInfo(out);
    // Failed covers both a bad info value and a connection lost during the wait; lastInfo_ is set
    // in either case.
    if (info != CapiOk) {
        noteInfo(info);
        return WaitEnd::Failed;
    }
    return WaitEnd::Got;
}

bool IsdnAccess::handleOther(const CapiMessage& m) {
    if (m.is(CapiDisconnect, CapiInd)) {
        const uint16_t plci = firstWord(m);
        respond(CapiDisconnect, m.number, CapiParams().word(plci).take());
        // A clear of another call is answered and otherwise none of ours.
        if (plciValid_ && plci != plci_) return false;
        CapiReader r(m.params);
        r.word();
        noteInfo(r.word());
        // Losing the call ends the data connection with it, so all three flags fall together.
        plciValid_ = ncciValid_ = connected_ = false;
        inFlight_.clear();
        return true;
    }
    if (m.is(CapiDisconnectB3, CapiInd)) {
        const uint16_t ncci = firstWord(m);
        respond(CapiDisconnectB3, m.number, CapiParams().word(ncci).take());
        if (ncciValid_ && ncci != ncci_) return false;
        CapiReader r(m.params);
        r.word();
        noteInfo(r.word());
        // plciValid_ stays set: the call itself still exists and has to be cleared separately,
        // which pump and failConnect see to.
        ncciValid_ = connected_ = false;
        inFlight_.clear();
        return true;
    }
    if (m.is(CapiDataB3, CapiInd)) {
        takeData(m);
        return false;
    }
    if (m.is(CapiDataB3, CapiConf)) {
        takeDataConfirmation(m);
        return false;
    }
    // Stale confirmations and indications of nothing asked for.
    return false;
}

void IsdnAccess::takeData(const CapiMessage& m) {
    const CapiDataBlock d = readCapiDataBlock(m.params);
    const std::size_t length = d.length, offset = d.offset;
    respond(CapiDataB3, m.number, CapiParams().word(d.ncci).byte(d.block).take());
    // Data outside the current connection is acknowledged but not stored.
    if (!d.complete || !connected_ || d.ncci != ncci_) return;
    // The block must lie in the buffer; longer than a block is cut to one.
    if (offset > buffer_.size()) return;
    // The check above keeps the subtraction from wrapping. In a 3,880-byte buffer, offset 3,800
    // with length 130 gives n = 80, of which 78 bytes follow the prefix.
    const std::size_t n = std::min({length, IsdnBlockSize, buffer_.size() - offset});
    if (n <= sizeof CapiBlockPrefix) return;  // an empty block
    // The inner minimum keeps this from going below zero. Bytes beyond the room are dropped.
    const std::size_t room = kReceiveHardLimit - std::min(kReceiveHardLimit, receive_.size());
    const std::size_t take = std::min(n - sizeof CapiBlockPrefix, room);
    const uint8_t* data = buffer_.data() + offset + sizeof CapiBlockPrefix;
    receive_.insert(receive_.end(), data, data + take);
}

void IsdnAccess::takeDataConfirmation(const CapiMessage& m) {
    auto it = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) { return f.number == m.number; });
    // Unknown numbers are normal here: isdnSendBlock forgets its blocks after a timeout, and their
    // confirmations may still come.
    if (it == inFlight_.end()) return;
    // Removing the entry frees its slot for the next send, whether or not the block succeeded; a
    // failed block is not sent again.
    inFlight_.erase(it);
    const uint16_t info = confirmationInfo(m);
    if (info != CapiOk) noteInfo(info);
}

void IsdnAccess::pump(std::size_t limit) {
    bool b3Cleared = false;
    // The limit is tested before each message, so one block may overshoot it: 4,095 unread bytes
    // can grow to 4,223.
    for (int i = 0; i < kPumpLimit && receive_.size() < limit; ++i) {
        CapiMessage m;
        if (!next(m)) break;
        const bool wasConnected = connected_;
        if (handleOther(m) && wasConnected && m.is(CapiDisconnectB3, CapiInd)) b3Cleared = true;
        // After a lost data connection the loop goes on, to catch the call's own clear if it is
        // queued behind. After a clear of the whole call there is nothing more to wait for.
        if (!connected_ && !b3Cleared) break;
    }
    // The data connection went: the call goes too, unless the network
    // cleared it already (its indication usually follows at once).
    if (b3Cleared) clearCallUnlessCleared();
}

// Both callers run this with connected_ false, so takeData acknowledges old blocks without storing
// their bytes.
void IsdnAccess::flushStale() {
    CapiMessage m;
    for (int i = 0; i < kPumpLimit && next(m); ++i) {
        // Clears are answered as the interface expects; data is not ours any more.
        if (m.is(CapiDisconnect, CapiInd)) respond(CapiDisconnect, m.number, CapiParams().word(firstWord(m)).take());
        else if (m.is(CapiDisconnectB3, CapiInd))
            respond(CapiDisconnectB3, m.number, CapiParams().word(firstWord(m)).take());
        else if (m.is(CapiDataB3, CapiInd)) takeData(m);
    }
}

// ---------------------------------------------------------------- connect

int IsdnAccess::failConnect(int result, WaitEnd end) {
    // Esc and silence override the result passed in, so 128 remains only for WaitEnd::Failed.
    if (end == WaitEnd::Escape) result = kEscapeResult;
    if (end == WaitEnd::Silence) result = kSilenceResult;
    connected_ = false;
    ncciValid_ = false;
    clearCallUnlessCleared();
    return result;
}

void IsdnAccess::clearCallUnlessCleared() {
    // A clear that is already on its way ends the call without our request.
    for (int i = 0; i < kPumpLimit && plciValid_; ++i) {
        CapiMessage m;
        if (!next(m)) break;
        handleOther(m);
    }
    // Unlike the loop above, this can wait, up to 5 seconds in all.
    if (plciValid_) lineDisconnect(Clock::now() + kDisconnectWait);
}

int IsdnAccess::isdnConnect(std::string_view number) {
    if (!capi_ || !applicationId_) {
        lastInfo_ = IsdnCapiAbsent;
        return kRefusedResult;
    }
    // An existing connection is kept and the new number ignored.
    if (connected_) return 0;
    flushStale();
    receive_.clear();
    inFlight_.clear();
    plciValid_ = ncciValid_ = false;
    // One deadline covers all four waits below: with 30 seconds allowed and 20 spent until the
    // call is active, 10 remain for the data connection. Zero or negative settings become 1 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(host_.connectWaitMs, 1));

    CapiMessage m;
    auto n = request(CapiConnect, connectParameters(number));
    if (!n) return kRefusedResult;
    WaitEnd end = awaitConfirmation(CapiConnect, *n, deadline, m);
    if (end != WaitEnd::Got) return failConnect(kRefusedResult, end);
    plci_ = firstWord(m);
    // Set before the next wait, so that handleOther can tell this call's clear from another's and
    // failConnect knows there is a call to clear.
    plciValid_ = true;

    end = await(CapiConnectActive, CapiInd, -1, plci_, deadline, m);
    if (end != WaitEnd::Got) return failConnect(kRefusedResult, end);
    respond(CapiConnectActive, m.number, CapiParams().word(plci_).take());

    n = request(CapiConnectB3, CapiParams().word(plci_).structure({}).take());
    if (!n) return failConnect(kRefusedResult, WaitEnd::Failed);
    end = awaitConfirmation(CapiConnectB3, *n, deadline, m);
    if (end != WaitEnd::Got) return failConnect(kRefusedResult, end);
    {
        CapiReader r(m.params);
        // The confirmation names the PLCI first; the new NCCI comes after it.
        r.word();
        ncci_ = r.word();
    }
    ncciValid_ = true;

    end = await(CapiConnectB3Active, CapiInd, -1, ncci_, deadline, m);
    if (end != WaitEnd::Got) return failConnect(kRefusedResult, end);
    respond(CapiConnectB3Active, m.number, CapiParams().word(ncci_).take());
    // Only now does takeData store bytes and isdnSendBlock send instead of echoing.
    connected_ = true;
    blockNumber_ = 1;
    lastInfo_ = 0;
    return 0;
}

// ---------------------------------------------------------------- disconnect

void IsdnAccess::lineDisconnect(Clock::time_point deadline) {
    if (!plciValid_) return;
    connected_ = false;
    CapiMessage m;
    auto n = request(CapiDisconnect, CapiParams().word(plci_).word(0).take());
    if (n && awaitConfirmation(CapiDisconnect, *n, deadline, m) == WaitEnd::Got && plciValid_) {
        if (await(CapiDisconnect, CapiInd, -1, plci_, deadline, m) == WaitEnd::Got)
            respond(CapiDisconnect, m.number, CapiParams().word(plci_).take());
    }
    // The call counts as gone even if the network stayed silent, so no later step tries to clear
    // it again.
    plciValid_ = false;
}

void IsdnAccess::isdnDisconnect() {
    // Both stages share these 5 seconds: if the data connection takes 3 to close, 2 are left for
    // the call.
    const auto deadline = Clock::now() + kDisconnectWait;
    if (ncciValid_) {
        CapiMessage m;
        auto n = request(CapiDisconnectB3, CapiParams().word(ncci_).structure({}).take());
        if (n && awaitConfirmation(CapiDisconnectB3, *n, deadline, m) == WaitEnd::Got && ncciValid_) {
            if (await(CapiDisconnectB3, CapiInd, -1, ncci_, deadline, m) == WaitEnd::Got)
                respond(CapiDisconnectB3, m.number, CapiParams().word(ncci_).take());
        }
    }
    // receive_ is left as it is, so bytes that came before the hang-up can still be read.
    connected_ = false;
    ncciValid_ = false;
    inFlight_.clear();
    // Runs whatever became of the data connection, and returns at once if no call exists.
    lineDisconnect(deadline);
}

// ---------------------------------------------------------------- data

int16_t IsdnAccess::isdnReadByte() {
    if (receive_.empty()) {
        if (!connected_) {
            // Late clears and data of an ended call still get their answers while the caller keeps
            // polling.
            flushStale();
            return static_cast<int16_t>(IsdnNothingToRead);
        }
        pump(kReceiveSoftLimit);
        // Emptiness decides here, not connected_: the pump may have brought the last bytes
        // together with the clear.
        if (receive_.empty()) return static_cast<int16_t>(IsdnNothingToRead);
    }
    const uint8_t b = receive_.front();
    receive_.pop_front();
    return b;
}

void IsdnAccess::isdnSendBlock(std::span<const uint8_t> bytes) {
    if (!connected_) {
        // A local echo, as far as the 130 bytes of the receive buffer go.
        const std::size_t room = IsdnBlockSize - std::min(IsdnBlockSize, receive_.size());
        // With 100 bytes unread there is room for 30, and the rest of the block is dropped.
        const std::size_t n = std::min(room, bytes.size());
        receive_.insert(receive_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return;
    }
    // Each pass sends one block: 300 bytes go out as 128, 128 and 44.
    while (!bytes.empty() && connected_) {
        if (inFlight_.size() >= IsdnBlocks) {
            // The window is full: wait for the network to confirm a block.
            const auto deadline = Clock::now() + kSendWindowWait;
            bool stop = false;
            while (inFlight_.size() >= IsdnBlocks && !stop) {
                CapiMessage m;
                if (next(m)) {
                    // A confirmation shrinks inFlight_ and so ends this loop; received data goes
                    // to receive_ meanwhile. A true result means the connection is gone.
                    stop = handleOther(m);
                    continue;
                }
                // The unsent rest is given up, while blocks already handed over stay in flight.
                if (escape()) return;
                if (Clock::now() >= deadline) {
                    // Never confirmed: those blocks are lost, the line goes on.
                    noteInfo(0);
                    // All eight slots become free at once, so sending can go on without any
                    // confirmation.
                    inFlight_.clear();
                    break;
                }
                waitBriefly(deadline);
            }
            if (stop || !connected_) return;
        }
        // A slot's bytes must stay untouched until its block is confirmed, so the lowest unused
        // one is taken: with 0, 1 and 3 in flight, slot 2. Fewer than eight entries guarantee a
        // result from 0 to 7.
        std::size_t slot = 0;
        while (std::any_of(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) { return f.slot == slot; })) ++slot;
        const std::size_t n = std::min(bytes.size(), IsdnPayload);
        // Slot 2, for example, begins 260 bytes into the send area.
        const std::size_t offset = sizes_.sendArea() + slot * IsdnBlockSize;
        std::memcpy(buffer_.data() + offset, CapiBlockPrefix, sizeof CapiBlockPrefix);
        std::memcpy(buffer_.data() + offset + sizeof CapiBlockPrefix, bytes.data(), n);
        const uint8_t block = blockNumber_;
        // Block numbers run from 1 to 254 and start over; 0 and 255 are not used.
        blockNumber_ = blockNumber_ >= 254 ? 1 : static_cast<uint8_t>(blockNumber_ + 1);
        auto number = request(CapiDataB3, capiDataBlockParams({ncci_, static_cast<uint16_t>(n + sizeof CapiBlockPrefix),
                                                            static_cast<uint32_t>(offset), block, 0, true}));
        // A refused block is not recorded, so its slot stays free. The remaining bytes are not
        // sent, and lastInfo_ holds the reason.
        if (!number) return;
        inFlight_.push_back({*number, slot});
        bytes = bytes.subspan(n);
    }
}

}  // namespace zz
