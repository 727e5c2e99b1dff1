/*
 * Passes messages between one signed-on application and a controller, as bytes on the
 * application's side. What the application puts is decoded, checked and handed to the controller;
 * the answers go into one queue that the application reads oldest first. Received data is copied
 * into blocks of the application's own buffer, and a block stays taken until a response names it,
 * while further data waits in a second queue. Sign-on has to come first, since it provides the
 * buffer and the block sizes; release lets go of the buffer and empties both queues.
 */
#include "platform/capi.h"

#include <algorithm>
#include <cstring>

namespace zz {

namespace {
// Far more than an adapter holds; only a runaway controller reaches it.
constexpr std::size_t kQueueLimit = 512;
// Bounds the data held back while the application answers no blocks; deliverData drops what comes
// beyond it.
constexpr std::size_t kWaitingDataLimit = 256;
}  // namespace

std::vector<uint8_t> encodeCapiMessage(const CapiMessage& message) {
    const std::size_t total = CapiHeaderSize + message.params.size();
    return CapiParams()
        .word(static_cast<uint16_t>(total))
        .word(message.applicationId)
        .byte(message.command)
        .byte(message.subcommand)
        .word(message.number)
        .bytes(message.params)
        .take();
}

std::optional<CapiMessage> decodeCapiMessage(std::span<const uint8_t> bytes) {
    if (bytes.size() < CapiHeaderSize) return std::nullopt;
    CapiReader r(bytes);
    const uint16_t total = r.word();
    // The length field counts the header too and must match exactly, so trailing bytes are refused
    // as well as missing ones.
    if (total != bytes.size()) return std::nullopt;
    CapiMessage m;
    m.applicationId = r.word();
    m.command = r.byte();
    m.subcommand = r.byte();
    m.number = r.word();
    m.params.assign(bytes.begin() + CapiHeaderSize, bytes.end());
    return m;
}

CapiParams& CapiParams::byte(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

// Low byte first: 0x1234 is stored as 34 12.
CapiParams& CapiParams::word(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
}

CapiParams& CapiParams::dword(uint32_t value) {
    word(static_cast<uint16_t>(value));
    return word(static_cast<uint16_t>(value >> 16));
}

CapiParams& CapiParams::structure(std::span<const uint8_t> bytes) {
    // The length has to fit its single byte, so longer input is cut to 255 bytes.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 255);
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return *this;
}

CapiParams& CapiParams::bytes(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

uint8_t CapiReader::byte() {
    // The short mark is never taken back, so a caller can read several fields and ask ok() once at
    // the end.
    if (at_ >= bytes_.size()) {
        short_ = true;
        return 0;
    }
    return bytes_[at_++];
}

uint16_t CapiReader::word() {
    // The low byte is read in a statement of its own, because the order of two reads within one
    // expression is not fixed.
    const uint16_t lo = byte();
    return static_cast<uint16_t>(lo | (byte() << 8));
}

uint32_t CapiReader::dword() {
    const uint32_t lo = word();
    return lo | (static_cast<uint32_t>(word()) << 16);
}

std::span<const uint8_t> CapiReader::structure() {
    std::size_t n = byte();
    if (at_ + n > bytes_.size()) {
        short_ = true;
        // A length byte of 10 with 4 bytes left gives those 4 and marks the block short.
        n = bytes_.size() - at_;
    }
    auto s = bytes_.subspan(at_, n);
    at_ += n;
    return s;
}

CapiDataBlock readCapiDataBlock(std::span<const uint8_t> params) {
    CapiReader r(params);
    CapiDataBlock d;
    d.ncci = r.word();
    d.length = r.word();
    d.offset = r.dword();
    d.block = r.byte();
    // Taken before the flags are read, so 9 bytes of parameters are complete and missing flags
    // simply read as 0.
    d.complete = r.ok();
    d.flags = r.word();
    return d;
}

std::vector<uint8_t> capiDataBlockParams(const CapiDataBlock& d) {
    return CapiParams().word(d.ncci).word(d.length).dword(d.offset).byte(d.block).word(d.flags).take();
}

// ---------------------------------------------------------------- interface

Capi::Capi(std::unique_ptr<CapiController> controller) : controller_(std::move(controller)) {}

Capi::~Capi() = default;

std::array<uint8_t, 12> Capi::handlerBytes() const {
    std::array<uint8_t, 12> bytes{};
    if (installed_) {
        bytes[9] = 'I';
        bytes[10] = 'A';
    }
    return bytes;
}

uint16_t Capi::signOn(const CapiSignOn& sizes, std::span<uint8_t> buffer) {
    // A second sign-on is refused until release has set the id back to 0.
    if (!installed_ || applicationId_ != 0) return 0;
    if (sizes.messages == 0 || sizes.connections == 0 || sizes.blocks == 0 || sizes.blockSize == 0) return 0;
    // The default sizes need 180 * 10 + 2 * 1 * 8 * 130 = 3880 bytes.
    if (sizes.bufferSize() > 0xFFFF || buffer.size() < sizes.bufferSize()) return 0;
    sizes_ = sizes;
    // Only a view is kept: the memory belongs to the caller and must stay valid until release.
    buffer_ = buffer;
    blockBusy_.assign(std::size_t{sizes.connections} * sizes.blocks, false);
    queue_.clear();
    waitingData_.clear();
    applicationId_ = 1;
    return applicationId_;
}

uint16_t Capi::release(uint16_t applicationId) {
    if (applicationId_ == 0 || applicationId != applicationId_) return CapiInfoIllegalApplication;
    // The controller is told while the sign-on still stands; whatever it queues now is cleared
    // below.
    if (controller_) controller_->released(*this);
    applicationId_ = 0;
    buffer_ = {};
    queue_.clear();
    waitingData_.clear();
    blockBusy_.clear();
    return CapiOk;
}

uint16_t Capi::putMessage(std::span<const uint8_t> bytes) {
    if (applicationId_ == 0) return CapiInfoIllegalApplication;
    auto message = decodeCapiMessage(bytes);
    if (!message || bytes.size() > CapiMaxMessage) return CapiInfoIllegalMessage;
    if (message->applicationId != applicationId_) return CapiInfoIllegalApplication;
    if (message->subcommand != CapiReq && message->subcommand != CapiResp) return CapiInfoIllegalMessage;
    // This is the queue towards the application. Refusing here leaves room for at least one answer
    // to the message.
    if (queue_.size() >= kQueueLimit) return CapiInfoQueueFull;

    std::span<const uint8_t> data;
    if (message->is(CapiDataB3, CapiReq)) {
        const CapiDataBlock d = readCapiDataBlock(message->params);
        // Without a block number a refusal could not say which block it means, so the message
        // itself is rejected.
        if (!d.complete) return CapiInfoIllegalMessage;
        // The pointer is an offset into the signed-on buffer and must stay in it.
        if (d.offset > buffer_.size() || d.length > buffer_.size() - d.offset) {
            confirm(*message, CapiParams().word(d.ncci).byte(d.block).word(CapiInfoIllegalDataPointer).take());
            // The message itself was accepted, so the call succeeds and the bad pointer is
            // reported in the confirmation.
            return CapiOk;
        }
        data = std::span<const uint8_t>(buffer_).subspan(d.offset, d.length);
    } else if (message->is(CapiDataB3, CapiResp)) {
        CapiReader r(message->params);
        r.word();
        const uint8_t block = r.byte();
        // An unknown block number frees nothing, but the response still reaches the controller.
        if (r.ok() && block < blockBusy_.size()) blockBusy_[block] = false;
    }
    if (controller_) controller_->put(*this, *message, data);
    // A response may just have freed a block, so waiting data can move up now.
    placeWaitingData();
    return CapiOk;
}

uint16_t Capi::getMessage(std::vector<uint8_t>& out) {
    if (applicationId_ == 0) return CapiInfoIllegalApplication;
    // The controller is driven only when nothing is queued, so messages already waiting go out
    // first.
    if (queue_.empty() && controller_) controller_->advance(*this);
    if (queue_.empty()) return CapiInfoQueueEmpty;
    out = std::move(queue_.front());
    queue_.pop_front();
    return CapiOk;
}

int Capi::readFd() const { return controller_ ? controller_->readFd() : -1; }

void Capi::enqueue(std::vector<uint8_t> bytes) {
    if (applicationId_ == 0 || queue_.size() >= kQueueLimit) return;
    queue_.push_back(std::move(bytes));
}

void Capi::confirm(const CapiMessage& request, std::vector<uint8_t> params) {
    // The request's own number is sent back, which lets the application match the answer to it.
    CapiMessage m{applicationId_, request.command, CapiConf, request.number, std::move(params)};
    enqueue(encodeCapiMessage(m));
}

void Capi::indicate(uint8_t command, std::vector<uint8_t> params) {
    CapiMessage m{applicationId_, command, CapiInd, indicationNumber_, std::move(params)};
    // Numbers stay within 15 bits: 0x7FFF is followed by 0.
    indicationNumber_ = static_cast<uint16_t>((indicationNumber_ + 1) & 0x7FFF);
    enqueue(encodeCapiMessage(m));
}

void Capi::deliverData(uint16_t ncci, std::span<const uint8_t> bytes) {
    if (applicationId_ == 0) return;
    if (waitingData_.size() >= kWaitingDataLimit) return;
    // The bytes are copied, so the controller may reuse its buffer after the call.
    waitingData_.emplace_back(ncci, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    placeWaitingData();
}

// Fills the lowest free blocks in order of arrival and stops when none is free.
void Capi::placeWaitingData() {
    while (!waitingData_.empty()) {
        auto free = std::find(blockBusy_.begin(), blockBusy_.end(), false);
        if (free == blockBusy_.end()) return;
        const std::size_t block = static_cast<std::size_t>(free - blockBusy_.begin());
        auto& [ncci, bytes] = waitingData_.front();
        // Bytes beyond the block size are dropped, not carried into another block.
        const std::size_t n = std::min<std::size_t>(bytes.size(), sizes_.blockSize);
        // With the default sizes block 3 starts at 1800 + 3 * 130 = 2190. Sign-on has made sure
        // that all receive blocks lie within the buffer.
        const std::size_t offset = sizes_.receiveArea() + block * sizes_.blockSize;
        // Empty data copies nothing, yet it takes a block and is indicated like the rest.
        if (n > 0) std::memcpy(buffer_.data() + offset, bytes.data(), n);
        blockBusy_[block] = true;
        indicate(CapiDataB3, capiDataBlockParams({ncci, static_cast<uint16_t>(n), static_cast<uint32_t>(offset),
                                               static_cast<uint8_t>(block), 0, true}));
        // Removed last, because `ncci` and `bytes` refer into this entry.
        waitingData_.pop_front();
    }
}

void Capi::deliverRaw(std::vector<uint8_t> bytes) { enqueue(std::move(bytes)); }

std::size_t Capi::blocksInUse() const {
    return static_cast<std::size_t>(std::count(blockBusy_.begin(), blockBusy_.end(), true));
}

}  // namespace zz
