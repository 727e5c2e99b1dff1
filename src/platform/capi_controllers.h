#pragma once
// The controllers behind the software CAPI: a scripted network for tests,
// whose every answer can be changed, and a bridge that carries the B-channel
// data connection over TCP to a service chosen by the dialled number.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/capi.h"
#include "platform/tcp_socket.h"

namespace zz {

// ---------------------------------------------------------------- scripted

// A willing network unless told otherwise: it confirms every request, makes
// the call active, brings up the data connection and clears it on request.
class ScriptedCapiController : public CapiController {
public:
    // The answers of the network that a script can change.
    enum class Step {
        ConnectConf,          // to CONNECT_REQ
        ConnectActive,        // CONNECT_ACTIVE_IND after the confirmation
        ConnectB3Conf,        // to CONNECT_B3_REQ
        ConnectB3Active,      // CONNECT_B3_ACTIVE_IND after that confirmation
        DisconnectB3Conf,     // to DISCONNECT_B3_REQ
        DisconnectB3Ind,      // DISCONNECT_B3_IND after that confirmation
        DisconnectConf,       // to DISCONNECT_REQ
        DisconnectInd,        // DISCONNECT_IND after that confirmation
        DataB3Conf,           // to DATA_B3_REQ
    };
    enum class Reaction {
        Answer,       // the usual answer
        Refuse,       // a confirmation carrying `info` (for an indication: the call is cleared)
        Clear,        // instead of the answer the network clears the call with `info`
        Silent,       // no answer at all (data confirmations are held, see releaseHeldConfirmations)
        WrongNumber,  // a confirmation with another message number, then nothing
    };

    static constexpr uint16_t Plci = 0x0011;
    static constexpr uint16_t Ncci = 0x0111;

    void react(Step step, Reaction reaction, uint16_t info = CapiCauseCallRejected);
    // Sends the connect-active indication before the connect confirmation.
    void setActiveBeforeConfirmation(bool on) { activeFirst_ = on; }

    // Every message the application put, in order, with its data block.
    struct Put {
        CapiMessage message;
        std::vector<uint8_t> data;
    };
    const std::vector<Put>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    // Confirms the data requests held back by a silent DataB3Conf.
    void releaseHeldConfirmations(Capi& capi);
    std::size_t heldConfirmations() const { return held_.size(); }

    // The network's side: data for the application, and a remote clear
    // (DISCONNECT_B3_IND then DISCONNECT_IND).
    void remoteData(Capi& capi, std::span<const uint8_t> bytes);
    void remoteClear(Capi& capi, uint16_t cause = CapiCauseNormalClearing);

    void put(Capi& capi, const CapiMessage& message, std::span<const uint8_t> data) override;

private:
    struct Rule {
        Reaction reaction = Reaction::Answer;
        uint16_t info = 0;
    };
    Rule rule(Step step) const;
    // Answers a confirmation per the rule; true when the usual answer went.
    bool confirmPer(Capi& capi, Step step, const CapiMessage& request, std::vector<uint8_t> ok,
                    std::vector<uint8_t> refused);
    void clearCall(Capi& capi, uint16_t info, bool withB3);

    std::map<Step, Rule> rules_;
    bool activeFirst_ = false;
    std::vector<Put> log_;
    std::vector<CapiMessage> held_;
};

// ---------------------------------------------------------------- TCP bridge

// One --isdn-map entry: a dialled number and the TCP service it reaches.
struct IsdnRoute {
    std::string number;
    std::string host;
    uint16_t port = 0;
};

constexpr uint16_t kIsdnDefaultPort = 20000;

// "NUMBER=host[:port]" (digits, then an address as for the network access;
// port 20000 when omitted). False for anything else.
bool parseIsdnRoute(const std::string& text, IsdnRoute& route);

// Answers the network's part of a call with a TCP connection: CONNECT_REQ
// connects to the mapped service (or to the fallback path, port 20000 when
// it has none); a refused or unreachable service clears the call with a
// cause; each data block loses or gains its two-byte prefix (0x01 0x00) on
// the way; the end of the stream clears the data connection, then the call.
class CapiTcpBridge : public CapiController {
public:
    static constexpr uint16_t Plci = 0x0001;
    static constexpr uint16_t Ncci = 0x0101;

    // `fallbackPath` gives the address for numbers without a route (the
    // decoder's LANPATH), read at every call.
    CapiTcpBridge(std::vector<IsdnRoute> routes, std::function<std::string()> fallbackPath,
                  NameResolver resolver = {});

    void put(Capi& capi, const CapiMessage& message, std::span<const uint8_t> data) override;
    void advance(Capi& capi) override;
    int readFd() const override;
    void released(Capi& capi) override;

    // Where the number leads: false when neither a route nor the fallback
    // gives an address.
    bool destinationFor(const std::string& number, std::string& host, uint16_t& port) const;

private:
    enum class Phase { Idle, Connecting, Active, DataUp, DataDown };

    void clearCall(Capi& capi, uint16_t cause);
    uint16_t failureCause() const;
    void pullData(Capi& capi);

    std::vector<IsdnRoute> routes_;
    std::function<std::string()> fallbackPath_;
    TcpSocket socket_;
    Phase phase_ = Phase::Idle;
    uint16_t blocks_ = 8;
};

}  // namespace zz
