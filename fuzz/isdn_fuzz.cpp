// The ISDN access against a network that answers anything: every message the
// access puts is answered by messages made from the input (well-formed ones
// with any numbers and identifiers, clears, data indications of any length
// and place, and raw bytes), while the input also drives the slots.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "access/isdn_access.h"
#include "platform/capi.h"

namespace {

using namespace zz;

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() {
        uint16_t lo = byte();
        return static_cast<uint16_t>(lo | (byte() << 8));
    }
    std::vector<uint8_t> bytes(std::size_t n) {
        std::vector<uint8_t> out;
        while (n-- > 0 && !empty()) out.push_back(byte());
        return out;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr uint8_t kCommands[] = {CapiConnect, CapiConnectActive, CapiDisconnect, CapiConnectB3,
                                 CapiConnectB3Active, CapiDisconnectB3, CapiDataB3, 0x05};

class FuzzNetwork : public CapiController {
public:
    explicit FuzzNetwork(Input& in) : in_(in) {}

    void put(Capi& capi, const CapiMessage& m, std::span<const uint8_t>) override {
        if (m.subcommand == CapiReq) lastRequest_ = m.number;
        const int answers = in_.byte() % 4;
        for (int i = 0; i < answers; ++i) emit(capi);
    }

    // One message of the network, chosen by the input.
    void emit(Capi& capi) {
        const uint8_t kind = in_.byte();
        const uint16_t id = (kind & 0x80) ? in_.word() : static_cast<uint16_t>(0x11 + ((kind >> 4) & 1) * 0x100);
        switch (kind % 6) {
        case 0: {  // a confirmation of the last request, maybe of another number
            const uint16_t number = (kind & 0x40) ? in_.word() : lastRequest_;
            CapiMessage m{capi.applicationId(), kCommands[in_.byte() % 8], CapiConf, number, {}};
            m.params = CapiParams().word(id).word(in_.word()).word(in_.word()).take();
            capi.deliverRaw(encodeCapiMessage(m));
            break;
        }
        case 1: {  // an indication with identifiers and info
            CapiMessage m{capi.applicationId(), kCommands[in_.byte() % 8], CapiInd, in_.word(), {}};
            m.params = CapiParams().word(id).word(in_.word()).byte(in_.byte()).take();
            capi.deliverRaw(encodeCapiMessage(m));
            break;
        }
        case 2: {  // a data indication with any length and place
            CapiMessage m{capi.applicationId(), CapiDataB3, CapiInd, in_.word(), {}};
            const uint16_t length = in_.word();
            const uint32_t offset = static_cast<uint32_t>(in_.word()) | (static_cast<uint32_t>(in_.byte() & 3) << 16);
            m.params = CapiParams().word(id).word(length).dword(offset).byte(in_.byte()).word(0).take();
            capi.deliverRaw(encodeCapiMessage(m));
            break;
        }
        case 3: capi.deliverData(id, in_.bytes(in_.byte() + (kind & 0x40 ? 200 : 0))); break;
        case 4: {  // raw bytes, length field right or wrong
            std::vector<uint8_t> raw = in_.bytes(in_.byte() % 40);
            if ((kind & 0x40) && raw.size() >= 2) {
                raw[0] = static_cast<uint8_t>(raw.size());
                raw[1] = 0;
            }
            capi.deliverRaw(std::move(raw));
            break;
        }
        default: {  // a clear of the call or the data connection
            CapiMessage m{capi.applicationId(), (kind & 0x40) ? CapiDisconnectB3 : CapiDisconnect, CapiInd,
                          in_.word(), CapiParams().word(id).word(in_.word()).take()};
            capi.deliverRaw(encodeCapiMessage(m));
            break;
        }
        }
    }

private:
    Input& in_;
    uint16_t lastRequest_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in(data, size);
    FuzzNetwork* network = nullptr;
    Capi* capi = nullptr;
    unsigned looks = 0;

    DriverHostConfig host;
    host.connectWaitMs = 5;
    host.readWaitMs = 2;
    host.makeCapi = [&] {
        auto n = std::make_unique<FuzzNetwork>(in);
        network = n.get();
        auto c = std::make_unique<Capi>(std::move(n));
        capi = c.get();
        return c;
    };
    // Waits end at once when the input is used up, and otherwise now and then,
    // so that a run never sits out a deadline for long.
    host.escapePressed = [&] { return in.empty() || (++looks % 8) == 0; };
    host.waitForLine = [](int, const std::vector<int>&) {};

    IsdnAccess access(host);
    if (access.init(0, 0, 0, {}) < 0) return 0;
    for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
        switch (in.byte() % 9) {
        case 0: {
            // Only the four results, and connected exactly when it says so.
            const int result = access.connect(0, 0, "19306");
            if (result != 0 && result != 1 && result != 99 && result != 128) __builtin_trap();
            if ((result == 0) != access.connected()) __builtin_trap();
            break;
        }
        case 1:
            for (int i = 0; i < 300 && access.poll() >= 0; ++i) {
            }
            break;
        case 2: access.readWait(4, 0); break;
        case 3: {
            std::vector<uint8_t> text(in.word() % 1200, 'x');
            access.sendBlock(text);
            break;
        }
        case 4: access.release(1, 0); break;
        case 5: access.lineCheck(9, 0); break;
        case 6: network->emit(*capi); break;
        case 7:
            access.shutdown(20, 0);
            access.init(0, 0, 0, {});
            break;
        default:
            if (access.sendsInFlight() > IsdnBlocks) __builtin_trap();
            break;
        }
    }
    access.release(1, 0);
    return 0;
}
