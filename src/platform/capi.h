#pragma once
// COMMON-ISDN-API 1.1 in-process: the application signs on, puts request and
// response messages and gets confirmation and indication messages, exactly as
// the messages would travel through the adapter's interface. What answers
// them is a controller (a scripted one for tests, a bridge to TCP services).
//
// Every message is bytes: a little-endian header of total length,
// applicationId, command, subcommand and message number, then the
// parameters. The data of DATA_B3_REQ and DATA_B3_IND stays in the
// application's own buffer; the message carries its place there as a 32-bit
// offset, which is checked against the buffer before it is used.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zz {

enum CapiCommand : uint8_t {
    CapiConnect = 0x02,
    CapiConnectActive = 0x03,
    CapiDisconnect = 0x04,
    CapiConnectB3 = 0x82,
    CapiConnectB3Active = 0x83,
    CapiDisconnectB3 = 0x84,
    CapiDataB3 = 0x86,
};

enum CapiSubcommand : uint8_t {
    CapiReq = 0x00,
    CapiConf = 0x01,
    CapiInd = 0x02,
    CapiResp = 0x03,
};

// Info values of the interface itself.
enum CapiInfo : uint16_t {
    CapiOk = 0,
    CapiInfoIllegalApplication = 0x1001,
    CapiInfoIllegalMessage = 0x1002,
    CapiInfoQueueFull = 0x1003,
    CapiInfoQueueEmpty = 0x1006,
    CapiInfoIllegalPlci = 0x2002,
    CapiInfoIllegalNcci = 0x2003,
    CapiInfoIllegalDataPointer = 0x3008,
    CapiInfoDataNotSent = 0x3009,
    // Causes of a cleared call (0x34 and the network's cause value).
    CapiCauseNormalClearing = 0x3490,
    CapiCauseUnassignedNumber = 0x3481,
    CapiCauseCallRejected = 0x3495,
    CapiCauseOutOfOrder = 0x349B,
};

constexpr std::size_t CapiHeaderSize = 8;
// Longest message the interface passes (header and parameters).
constexpr std::size_t CapiMaxMessage = 180;
// Every data block between the terminal and the service begins with these
// two bytes.
constexpr uint8_t CapiBlockPrefix[2] = {0x01, 0x00};

struct CapiMessage {
    uint16_t applicationId = 0;
    uint8_t command = 0;
    uint8_t subcommand = 0;
    uint16_t number = 0;
    std::vector<uint8_t> params;

    bool is(uint8_t cmd, uint8_t sub) const { return command == cmd && subcommand == sub; }
};

// Header and parameters as the interface carries them.
std::vector<uint8_t> encodeCapiMessage(const CapiMessage& message);
// Nullopt when shorter than the header or the length field disagrees.
std::optional<CapiMessage> decodeCapiMessage(std::span<const uint8_t> bytes);

// Builds a parameter block field by field, little-endian.
class CapiParams {
public:
    CapiParams& byte(uint8_t value);
    CapiParams& word(uint16_t value);
    CapiParams& dword(uint32_t value);
    // A structure: a length byte, then the bytes (at most 255).
    CapiParams& structure(std::span<const uint8_t> bytes);
    CapiParams& bytes(std::span<const uint8_t> bytes);
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Reads a parameter block; a field past its end reads as 0 and marks it short.
class CapiReader {
public:
    explicit CapiReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t byte();
    uint16_t word();
    uint32_t dword();
    // The bytes of a structure (its length byte read first), clipped to the block.
    std::span<const uint8_t> structure();
    bool ok() const { return !short_; }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
    bool short_ = false;
};

// The parameters of DATA_B3_REQ and DATA_B3_IND: NCCI, data length, the
// data's place in the application's buffer (an offset), block number, flags.
struct CapiDataBlock {
    uint16_t ncci = 0;
    uint16_t length = 0;
    uint32_t offset = 0;
    uint8_t block = 0;
    uint16_t flags = 0;
    // False when the block ended before the block number (later fields read 0).
    bool complete = false;
};
CapiDataBlock readCapiDataBlock(std::span<const uint8_t> params);
std::vector<uint8_t> capiDataBlockParams(const CapiDataBlock& data);

class Capi;

// What stands behind the interface: it sees every message the application
// puts and answers through the interface's delivery calls.
class CapiController {
public:
    virtual ~CapiController() = default;
    // A request or response the application put. For DATA_B3_REQ `data` is
    // the block from the application's buffer (already checked).
    virtual void put(Capi& capi, const CapiMessage& message, std::span<const uint8_t> data) = 0;
    // Moves outside work on (a connecting or readable socket) before the
    // application looks for messages.
    virtual void advance(Capi&) {}
    // The descriptor that becomes readable when the controller has news; -1: none.
    virtual int readFd() const { return -1; }
    // The application released: the calls are gone.
    virtual void released(Capi&) {}
};

// Sizes the application signs on with.
struct CapiSignOn {
    uint16_t messages = 10;
    uint16_t connections = 1;
    uint16_t blocks = 8;
    uint16_t blockSize = 130;

    // The buffer the application must provide for these sizes.
    std::size_t bufferSize() const {
        return CapiMaxMessage * messages + std::size_t{2} * connections * blocks * blockSize;
    }
    // Where the received blocks lie in it: after the message area.
    std::size_t receiveArea() const { return CapiMaxMessage * messages; }
    // Where the application keeps the blocks it sends: after the received ones.
    std::size_t sendArea() const { return receiveArea() + std::size_t{connections} * blocks * blockSize; }
};

class Capi {
public:
    // Without a controller every request is confirmed by nobody.
    explicit Capi(std::unique_ptr<CapiController> controller);
    ~Capi();
    Capi(const Capi&) = delete;
    Capi& operator=(const Capi&) = delete;

    // The first bytes of the interface's handler: "I" and "A" at offsets 9
    // and 10 say that it is there.
    std::array<uint8_t, 12> handlerBytes() const;
    void setInstalled(bool installed) { installed_ = installed; }

    // Function 1: the application's id (1), or 0 when refused (too small a
    // buffer, sizes out of range, already signed on).
    uint16_t signOn(const CapiSignOn& sizes, std::span<uint8_t> buffer);
    // Function 2: 0, or an info value.
    uint16_t release(uint16_t applicationId);
    // Function 3: 0, or an info value (the message was not taken).
    uint16_t putMessage(std::span<const uint8_t> bytes);
    // Function 4: 0 with the next message in `out`, or CapiInfoQueueEmpty.
    uint16_t getMessage(std::vector<uint8_t>& out);

    bool messageWaiting() const { return !queue_.empty(); }
    int readFd() const;
    uint16_t applicationId() const { return applicationId_; }
    bool signedOn() const { return applicationId_ != 0; }
    const CapiSignOn& sizes() const { return sizes_; }

    // ---- for controllers
    // A confirmation of `request` with these parameters.
    void confirm(const CapiMessage& request, std::vector<uint8_t> params);
    // An indication with the interface's own message number.
    void indicate(uint8_t command, std::vector<uint8_t> params);
    // A DATA_B3_IND: the bytes go into a free receive block of the buffer
    // (at most the signed-on block size); with every block taken they wait
    // until the application answers one.
    void deliverData(uint16_t ncci, std::span<const uint8_t> bytes);
    // Any bytes at all as the next message, unchecked (a misbehaving adapter).
    void deliverRaw(std::vector<uint8_t> bytes);
    // Receive blocks the application has not answered yet, and data waiting.
    std::size_t blocksInUse() const;
    std::size_t dataWaiting() const { return waitingData_.size(); }
    CapiController* controller() { return controller_.get(); }

private:
    void enqueue(std::vector<uint8_t> bytes);
    void placeWaitingData();

    std::unique_ptr<CapiController> controller_;
    bool installed_ = true;
    uint16_t applicationId_ = 0;
    CapiSignOn sizes_;
    std::span<uint8_t> buffer_;
    uint16_t indicationNumber_ = 0;
    std::deque<std::vector<uint8_t>> queue_;
    // Receive block i is answered by the block number i.
    std::vector<bool> blockBusy_;
    std::deque<std::pair<uint16_t, std::vector<uint8_t>>> waitingData_;
};

}  // namespace zz
