/*
 * Plays the network side of a CAPI call in two ways: from a table of scripted reactions, and by
 * joining the call to a TCP connection. Requests arrive through put, and answers go back through
 * capi as confirmations and indications. The scripted side looks up a rule for each step and
 * tracks no call phase. The bridge checks requests against a phase that moves from Idle through
 * Connecting and Active to DataUp, then to DataDown or straight back to Idle. put only starts the
 * connect; later advance calls finish it and move received bytes to the application.
 */
#include "platform/capi_controllers.h"

#include <algorithm>

namespace zz {

namespace {

// Payload of one received block: the signed-on block size less the prefix.
constexpr std::size_t kPayloadPerBlock = 128;
constexpr int kSendTimeoutMs = 2000;

// The digits of the called party number of a CONNECT_REQ (after its type byte).
std::string calledNumber(const CapiMessage& request) {
    // The fields are read in order only to reach the number; dropping one read would shift those
    // after it.
    CapiReader r(request.params);
    r.byte();   // controller
    r.byte();   // B channel
    r.dword();  // info mask
    r.byte();   // service indicator
    r.byte();   // additional service
    r.byte();   // own EAZ
    auto number = r.structure();
    // An empty structure has no type byte, so begin() + 1 would pass its end. With a type byte and
    // then '1' '2' the result is "12".
    if (number.empty()) return {};
    return std::string(number.begin() + 1, number.end());
}

}  // namespace

// ---------------------------------------------------------------- scripted

void ScriptedCapiController::react(Step step, Reaction reaction, uint16_t info) { rules_[step] = {reaction, info}; }

// A step without a rule gets a default Rule, which is Answer, so a fresh controller cooperates.
// Looking up with find leaves the map unchanged.
ScriptedCapiController::Rule ScriptedCapiController::rule(Step step) const {
    auto it = rules_.find(step);
    return it == rules_.end() ? Rule{} : it->second;
}

// Carries out the rule for a confirmation. The caller builds both parameter sets beforehand, and
// this picks one. Only Answer returns true, which put takes as leave to send the indication that
// follows.
bool ScriptedCapiController::confirmPer(Capi& capi, Step step, const CapiMessage& request, std::vector<uint8_t> ok,
                                        std::vector<uint8_t> refused) {
    const Rule r = rule(step);
    switch (r.reaction) {
    case Reaction::Answer: capi.confirm(request, std::move(ok)); return true;
    case Reaction::Refuse: capi.confirm(request, std::move(refused)); return false;
    case Reaction::Clear: clearCall(capi, r.info, false); return false;
    case Reaction::Silent: return false;
    case Reaction::WrongNumber: {
        CapiMessage other = request;
        // The next message number, kept within 15 bits: 5 becomes 6, and 0x7FFF wraps to 0.
        other.number = static_cast<uint16_t>((request.number + 1) & 0x7FFF);
        capi.confirm(other, std::move(ok));
        return false;
    }
    }
    return false;
}

// Ends the call from the network's side. With withB3 the data connection is reported down before
// the call it belongs to.
void ScriptedCapiController::clearCall(Capi& capi, uint16_t info, bool withB3) {
    if (withB3) capi.indicate(CapiDisconnectB3, CapiParams().word(Ncci).word(info).byte(0).take());
    capi.indicate(CapiDisconnect, CapiParams().word(Plci).word(info).take());
}

// The bytes go out just as given; no block prefix is added, unlike in the bridge's pullData.
void ScriptedCapiController::remoteData(Capi& capi, std::span<const uint8_t> bytes) { capi.deliverData(Ncci, bytes); }

void ScriptedCapiController::remoteClear(Capi& capi, uint16_t cause) { clearCall(capi, cause, true); }

// Confirms the held requests in the order they came, with info 0 whatever the rule says now. The
// list is then emptied so that a second call confirms none of them again.
void ScriptedCapiController::releaseHeldConfirmations(Capi& capi) {
    for (const CapiMessage& m : held_) {
        const CapiDataBlock d = readCapiDataBlock(m.params);
        capi.confirm(m, CapiParams().word(d.ncci).byte(d.block).word(0).take());
    }
    held_.clear();
}

void ScriptedCapiController::put(Capi& capi, const CapiMessage& m, std::span<const uint8_t> data) {
    // Logged before the filter below, so responses show up in the log too. The data is copied
    // because the span only borrows the caller's bytes.
    log_.push_back({m, std::vector<uint8_t>(data.begin(), data.end())});
    if (m.subcommand != CapiReq) return;
    // Sends an indication per its rule. Refuse and Clear both clear the call, since an indication
    // has no refused form; Silent and WrongNumber send nothing.
    auto indicationPer = [&](Step step, uint8_t command, std::vector<uint8_t> params, bool b3) {
        const Rule r = rule(step);
        if (r.reaction == Reaction::Answer) capi.indicate(command, std::move(params));
        else if (r.reaction == Reaction::Refuse || r.reaction == Reaction::Clear) clearCall(capi, r.info, b3);
    };
    switch (m.command) {
    case CapiConnect: {
        auto active = CapiParams().word(Plci).structure({}).take();
        // The indication is sent here even if the rule then refuses the connect; the test after
        // the confirmation keeps it from going twice.
        if (activeFirst_) indicationPer(Step::ConnectActive, CapiConnectActive, active, false);
        // A refusal carries PLCI 0 in place of the call's own, as no connection came about.
        const bool ok = confirmPer(capi, Step::ConnectConf, m, CapiParams().word(Plci).word(0).take(),
                                   CapiParams().word(0).word(rule(Step::ConnectConf).info).take());
        if (ok && !activeFirst_) indicationPer(Step::ConnectActive, CapiConnectActive, active, false);
        break;
    }
    case CapiConnectB3: {
        const bool ok = confirmPer(capi, Step::ConnectB3Conf, m, CapiParams().word(Plci).word(Ncci).word(0).take(),
                                   CapiParams().word(Plci).word(0).word(rule(Step::ConnectB3Conf).info).take());
        if (ok)
            indicationPer(Step::ConnectB3Active, CapiConnectB3Active, CapiParams().word(Ncci).structure({}).take(),
                          true);
        break;
    }
    case CapiDisconnectB3: {
        const bool ok = confirmPer(capi, Step::DisconnectB3Conf, m, CapiParams().word(Ncci).word(0).take(),
                                   CapiParams().word(Ncci).word(rule(Step::DisconnectB3Conf).info).take());
        // Any other reaction here just leaves the indication out. It does not clear the call, as
        // indicationPer would.
        if (ok && rule(Step::DisconnectB3Ind).reaction == Reaction::Answer)
            capi.indicate(CapiDisconnectB3, CapiParams().word(Ncci).word(0).byte(0).take());
        break;
    }
    case CapiDisconnect: {
        const bool ok = confirmPer(capi, Step::DisconnectConf, m, CapiParams().word(Plci).word(0).take(),
                                   CapiParams().word(Plci).word(rule(Step::DisconnectConf).info).take());
        if (ok && rule(Step::DisconnectInd).reaction == Reaction::Answer)
            capi.indicate(CapiDisconnect, CapiParams().word(Plci).word(CapiCauseNormalClearing).take());
        break;
    }
    case CapiDataB3: {
        // Tested before confirmPer, which would drop the request on Silent. Holding it lets
        // releaseHeldConfirmations answer it later.
        if (rule(Step::DataB3Conf).reaction == Reaction::Silent) {
            held_.push_back(m);
            break;
        }
        const CapiDataBlock d = readCapiDataBlock(m.params);
        confirmPer(capi, Step::DataB3Conf, m, CapiParams().word(d.ncci).byte(d.block).word(0).take(),
                   CapiParams().word(d.ncci).byte(d.block).word(rule(Step::DataB3Conf).info).take());
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------- TCP bridge

bool parseIsdnRoute(const std::string& text, IsdnRoute& route) {
    // Splits at the first '=', so "123=host:99" gives the number "123" and the address "host:99".
    // An empty number is refused here because all_of below accepts an empty string.
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    std::string number = text.substr(0, eq);
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    // Filled in a local first, so that the caller's route stays untouched when the address does
    // not parse.
    IsdnRoute r;
    r.number = std::move(number);
    if (!splitHostPort(text.substr(eq + 1), kIsdnDefaultPort, r.host, r.port)) return false;
    route = std::move(r);
    return true;
}

CapiTcpBridge::CapiTcpBridge(std::vector<IsdnRoute> routes, std::function<std::string()> fallbackPath,
                             NameResolver resolver)
    : routes_(std::move(routes)), fallbackPath_(std::move(fallbackPath)), socket_(std::move(resolver)) {}

// The first route whose number matches exactly wins, so "0123" does not match a route for "123".
// The fallback is asked only when none matches, and an unset function counts as an empty path.
bool CapiTcpBridge::destinationFor(const std::string& number, std::string& host, uint16_t& port) const {
    for (const IsdnRoute& r : routes_) {
        if (r.number == number) {
            host = r.host;
            port = r.port;
            return true;
        }
    }
    const std::string path = fallbackPath_ ? fallbackPath_() : std::string();
    return splitHostPort(path, kIsdnDefaultPort, host, port);
}

uint16_t CapiTcpBridge::failureCause() const {
    // A service that refuses is a rejected call; one that cannot be reached is out of order.
    return socket_.failure() == TcpSocket::Failure::Refused ? CapiCauseCallRejected : CapiCauseOutOfOrder;
}

// The socket and phase are reset before the indication, so the bridge is already Idle when the
// application hears of the end. Only the call is reported here; pullData reports the data
// connection itself first.
void CapiTcpBridge::clearCall(Capi& capi, uint16_t cause) {
    socket_.close();
    phase_ = Phase::Idle;
    capi.indicate(CapiDisconnect, CapiParams().word(Plci).word(cause).take());
}

void CapiTcpBridge::put(Capi& capi, const CapiMessage& m, std::span<const uint8_t> data) {
    if (m.subcommand == CapiResp) {
        // The data phase starts with the application's response, not with the indication. Until
        // then data requests are refused and nothing is read from the socket. Other responses
        // change nothing.
        if (m.is(CapiConnectB3Active, CapiResp) && phase_ == Phase::Active) phase_ = Phase::DataUp;
        return;
    }
    CapiReader r(m.params);
    switch (m.command) {
    case CapiConnect: {
        // The bridge carries one call at a time; a second request is refused with PLCI 0 and
        // leaves the first alone.
        if (phase_ != Phase::Idle) {
            capi.confirm(m, CapiParams().word(0).word(CapiInfoIllegalPlci).take());
            return;
        }
        // Taken once per call as the limit on outstanding receive blocks in pullData.
        blocks_ = capi.sizes().blocks;
        // The confirmation goes first because it gives the application the PLCI that the later
        // indications refer to.
        capi.confirm(m, CapiParams().word(Plci).word(0).take());
        std::string host;
        uint16_t port = 0;
        // The phase is still Idle and no socket is open, so the call ends with the indication
        // alone.
        if (!destinationFor(calledNumber(m), host, port)) {
            capi.indicate(CapiDisconnect, CapiParams().word(Plci).word(CapiCauseUnassignedNumber).take());
            return;
        }
        phase_ = Phase::Connecting;
        if (!socket_.startConnect(host, port)) {
            clearCall(capi, failureCause());
            return;
        }
        // Reports a connection that is ready at once; otherwise later advance calls pick up the
        // result.
        advance(capi);
        return;
    }
    case CapiConnectB3: {
        const uint16_t plci = r.word();
        if (phase_ != Phase::Active || plci != Plci) {
            capi.confirm(m, CapiParams().word(plci).word(0).word(CapiInfoIllegalPlci).take());
            return;
        }
        // The phase stays Active here until the response to this indication arrives.
        capi.confirm(m, CapiParams().word(Plci).word(Ncci).word(0).take());
        capi.indicate(CapiConnectB3Active, CapiParams().word(Ncci).structure({}).take());
        return;
    }
    case CapiDataB3: {
        const CapiDataBlock d = readCapiDataBlock(m.params);
        uint16_t info = CapiOk;
        if (phase_ != Phase::DataUp || d.ncci != Ncci) {
            info = CapiInfoIllegalNcci;
        } else if (data.size() > sizeof CapiBlockPrefix) {
            auto payload = data.subspan(sizeof CapiBlockPrefix);
            if (!socket_.send(payload.data(), payload.size(), kSendTimeoutMs)) info = CapiInfoDataNotSent;
        }
        capi.confirm(m, CapiParams().word(d.ncci).byte(d.block).word(info).take());
        return;
    }
    case CapiDisconnectB3: {
        const uint16_t ncci = r.word();
        if ((phase_ != Phase::DataUp && phase_ != Phase::Active) || ncci != Ncci) {
            capi.confirm(m, CapiParams().word(ncci).word(CapiInfoIllegalNcci).take());
            return;
        }
        capi.confirm(m, CapiParams().word(Ncci).word(0).take());
        // Closed while the call itself stays up: DataDown refuses further data, and CapiDisconnect
        // still works because the phase is not Idle.
        socket_.close();
        phase_ = Phase::DataDown;
        capi.indicate(CapiDisconnectB3, CapiParams().word(Ncci).word(0).byte(0).take());
        return;
    }
    case CapiDisconnect: {
        const uint16_t plci = r.word();
        // A call that is still connecting can be ended too; clearCall then drops the pending
        // connect.
        if (phase_ == Phase::Idle || plci != Plci) {
            capi.confirm(m, CapiParams().word(plci).word(CapiInfoIllegalPlci).take());
            return;
        }
        capi.confirm(m, CapiParams().word(Plci).word(0).take());
        clearCall(capi, CapiCauseNormalClearing);
        return;
    }
    default: capi.confirm(m, CapiParams().word(0).word(CapiInfoIllegalMessage).take()); return;
    }
}

// Drives the bridge forward by polling. A pending connect either becomes Active or clears the
// call; in DataUp, received bytes are fetched. Other phases have nothing to do.
void CapiTcpBridge::advance(Capi& capi) {
    if (phase_ == Phase::Connecting) {
        switch (socket_.update()) {
        case TcpSocket::State::Connected:
            phase_ = Phase::Active;
            capi.indicate(CapiConnectActive, CapiParams().word(Plci).structure({}).take());
            break;
        case TcpSocket::State::Failed:
            clearCall(capi, failureCause());
            break;
        default: break;
        }
        return;
    }
    if (phase_ == Phase::DataUp) pullData(capi);
}

// Blocks held by the application and those still queued count together: with blocks_ at 8, 5 in
// use and 3 waiting stop the loop, and unread bytes stay in the socket.
void CapiTcpBridge::pullData(Capi& capi) {
    // One block per free receive block: the service is held back while the
    // application has not answered what it got.
    while (capi.blocksInUse() + capi.dataWaiting() < blocks_) {
        uint8_t block[sizeof CapiBlockPrefix + kPayloadPerBlock];
        std::copy(std::begin(CapiBlockPrefix), std::end(CapiBlockPrefix), block);
        const long n = socket_.receive(block + sizeof CapiBlockPrefix, kPayloadPerBlock);
        // Here 0 means that nothing has arrived yet, while a negative result ends the connection.
        if (n == 0) return;
        if (n < 0) {
            // End of the stream: the data connection goes first, then the call.
            capi.indicate(CapiDisconnectB3, CapiParams().word(Ncci).word(CapiCauseNormalClearing).byte(0).take());
            clearCall(capi, CapiCauseNormalClearing);
            return;
        }
        // Only the filled part is passed on: 40 received bytes make a 42-byte block.
        capi.deliverData(Ncci, std::span<const uint8_t>(block, sizeof CapiBlockPrefix + static_cast<std::size_t>(n)));
    }
}

// A connect in progress shows no descriptor; its outcome is found by advance.
int CapiTcpBridge::readFd() const { return phase_ == Phase::DataUp ? socket_.fd() : -1; }

// Drops the connection without an indication, unlike clearCall.
void CapiTcpBridge::released(Capi&) {
    socket_.close();
    phase_ = Phase::Idle;
}

}  // namespace zz
