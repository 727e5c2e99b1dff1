#pragma once
// The ISDN access: one B-channel data connection through CAPI 1.1 to the
// number in the ISDN setting, filling the driver slots itself. The service's
// bytes come in B3 data blocks and are handed out one at a time; sent text
// goes out in blocks of at most 128 bytes behind the two-byte prefix.
//
// Every wait has a deadline and ends on Esc; every awaited confirmation is
// matched by its message number and its info value checked. A connect
// answers 0 (connected), 1 (Esc), 99 (no answer in time) or 128 (refused,
// cleared, or a failure of the interface); once the call exists, a failure
// clears it again.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "access/access_driver.h"
#include "access/built_in_drivers.h"
#include "access/line_watch.h"
#include "platform/capi.h"

namespace zz {

// Results of the ISDN operations (16-bit as the slots pass them).
constexpr uint16_t IsdnCapiAbsent = 0x8100;
constexpr uint16_t IsdnSignOnRefused = 0x8101;
constexpr uint16_t IsdnReleaseRefused = 0x8102;
constexpr uint16_t IsdnNothingToRead = 0x8103;
constexpr uint16_t IsdnNoInfo = 0x8200;

// Places in the 3,880-byte application buffer.
constexpr std::size_t IsdnBlockSize = 130;
constexpr std::size_t IsdnBlocks = 8;
constexpr std::size_t IsdnPayload = 128;  // block size less the prefix

class IsdnAccess : public AccessDriver, public PollableLine {
public:
    explicit IsdnAccess(const DriverHostConfig& host);
    ~IsdnAccess() override;

    // ---- the slots
    int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) override;
    int16_t control(uint16_t operation, uint16_t value) override;
    // A received byte above 7, or 0x8103 (negative: nothing).
    int16_t poll() override;
    void sendByte(uint16_t byte) override;
    void shutdown(uint16_t operation, uint16_t value) override;
    int16_t lineCheck(uint16_t operation, uint16_t value) override;
    int16_t connect(uint16_t operation, uint16_t value, std::string_view number) override;
    void release(uint16_t operation, uint16_t value) override;
    // The next byte, waiting about 3 seconds; 2 on silence, Esc or line loss.
    int16_t readWait(uint16_t operation, uint16_t value) override;
    void sendBlock(std::span<const uint8_t> bytes) override;

    // ---- the access's own operations
    // The application id (positive), or 0x8100 (no CAPI) / 0x8101 (refused).
    int16_t isdnSignOn();
    // 0, or 0x8102.
    uint16_t isdnRelease();
    // 0 connected, 1 Esc, 99 silence, 128 refused or failed.
    int isdnConnect(std::string_view number);
    void isdnDisconnect();
    // The next received byte 0-255, or 0x8103.
    int16_t isdnReadByte();
    void isdnSendBlock(std::span<const uint8_t> bytes);

    uint16_t applicationId() const { return applicationId_; }
    uint16_t plci() const { return plci_; }
    uint16_t ncci() const { return ncci_; }
    bool connected() const { return connected_; }
    uint16_t messageCounter() const { return messageCounter_; }
    uint8_t blockNumber() const { return blockNumber_; }
    std::size_t sendsInFlight() const { return inFlight_.size(); }
    // The info value of the last failed exchange; reading resets it.
    uint16_t takeLastInfo();
    Capi* capi() { return capi_.get(); }

    int readFd() const override;
    bool inputBuffered() const override;

private:
    using Clock = std::chrono::steady_clock;
    enum class WaitEnd { Got, Escape, Silence, Failed };

    // Puts a message with this number; false (lastInfo set) when refused.
    bool put(uint8_t command, uint8_t subcommand, uint16_t number, std::vector<uint8_t> params);
    // A request with the next message number; nullopt when refused.
    std::optional<uint16_t> request(uint8_t command, std::vector<uint8_t> params);
    void respond(uint8_t command, uint16_t number, std::vector<uint8_t> params);
    // The next message of this application; false when the queue is empty.
    bool next(CapiMessage& out);
    // Waits for a message; `number` matches a confirmation to its request,
    // `id` the PLCI or NCCI that leads an indication (-1: any). Anything else
    // that comes goes through `handleOther`.
    WaitEnd await(uint8_t command, uint8_t subcommand, int number, int id, Clock::time_point deadline,
                  CapiMessage& out);
    // The same for a confirmation, whose info value must be 0 (else Failed).
    WaitEnd awaitConfirmation(uint8_t command, uint16_t number, Clock::time_point deadline, CapiMessage& out);
    // Answers clears and data that came unasked; true when the call or the
    // data connection is gone (lastInfo set).
    bool handleOther(const CapiMessage& message);
    void takeData(const CapiMessage& message);
    void takeDataConfirmation(const CapiMessage& message);
    // Takes what waits without blocking, up to `limit` unread bytes.
    void pump(std::size_t limit);
    // Discards what an earlier call left in the queue.
    void flushStale();
    void lineDisconnect(Clock::time_point deadline);
    // Takes a clear already on its way, else clears the call itself.
    void clearCallUnlessCleared();
    // Clears what a failed connect left; answers `result`.
    int failConnect(int result, WaitEnd end);
    void waitBriefly(Clock::time_point deadline);
    bool escape();
    void noteInfo(uint16_t info) { lastInfo_ = info ? info : IsdnNoInfo; }

    DriverHostConfig host_;
    std::unique_ptr<Capi> capi_;
    std::vector<uint8_t> buffer_;
    CapiSignOn sizes_;

    uint16_t applicationId_ = 0;
    uint16_t plci_ = 0;
    uint16_t ncci_ = 0;
    bool plciValid_ = false;
    bool ncciValid_ = false;
    bool connected_ = false;
    uint16_t lastInfo_ = 0;
    uint16_t messageCounter_ = 0;
    uint8_t blockNumber_ = 1;

    // Received bytes not yet handed out (the local echo too).
    std::deque<uint8_t> receive_;

    struct InFlight {
        uint16_t number;
        std::size_t slot;
    };
    std::vector<InFlight> inFlight_;
};

}  // namespace zz
