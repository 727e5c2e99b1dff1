// The ISDN access against the scripted CAPI network and against the TCP
// bridge on the loopback interface.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "access/isdn_access.h"
#include "app/start_options.h"
#include "loopback_listener.h"
#include "online_test_support.h"
#include "access/connection.h"
#include "decoder/cept_decoder.h"
#include "common/message_sink.h"
#include "platform/capi.h"
#include "platform/capi_controllers.h"

using namespace zz;

namespace {

using Bytes = std::vector<uint8_t>;
using Step = ScriptedCapiController::Step;
using Reaction = ScriptedCapiController::Reaction;

constexpr uint16_t kPlci = ScriptedCapiController::Plci;
constexpr uint16_t kNcci = ScriptedCapiController::Ncci;
// The tests expect receive blocks from offset 1800 and send blocks after the eight receive blocks,
// at 1800 + 8 * 130 = 2840. Eight send blocks of 130 bytes then end at 3880, the buffer size used
// throughout.
constexpr std::size_t kSendArea = 180 * 10 + 8 * 130;
constexpr std::size_t kReceiveArea = 180 * 10;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A block as the network sends it: the two-byte prefix, then the text.
Bytes block(std::string_view text) {
    Bytes b{0x01, 0x00};
    for (char c : text) b.push_back(static_cast<uint8_t>(c));
    return b;
}

// Runs the access on one scripted controller. net and capi are plain pointers into objects handed
// over through makeCapi, so they are null until init has run and must not be used after the access
// is replaced. access is declared last and therefore destroyed first, while the members its
// callbacks reach through this still exist.
class IsdnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Short waits keep the silent cases quick. The timing tests below derive their lower
        // bounds from these two values, so changing one means changing those bounds too.
        host.connectWaitMs = 300;
        host.readWaitMs = 200;
        host.makeCapi = [this]() -> std::unique_ptr<Capi> {
            auto controller = std::make_unique<ScriptedCapiController>();
            net = controller.get();
            auto made = std::make_unique<Capi>(std::move(controller));
            capi = made.get();
            return made;
        };
        // Runs at each look at the keys during a wait. It counts the looks and gives onWait a
        // chance to change the network in the middle of a blocking call, before Esc is reported.
        host.escapePressed = [this] {
            ++escapeLooks;
            if (onWait) onWait();
            return escape;
        };
        access = std::make_unique<IsdnAccess>(host);
    }

    // init returns 1 on success. A failed ASSERT leaves only this helper, not the calling test,
    // which would carry on with net possibly still null.
    void signOn() { ASSERT_EQ(access->init(0, 0, 0, {}), 1); }
    void dial() {
        signOn();
        ASSERT_EQ(access->connect(0, 0, "19306"), 0);
        // The log starts empty for the test, but the message numbers go on: connecting used 0 and
        // 1, so the first request after dial() carries 2.
        net->clearLog();
    }

    // The messages put since the log was last cleared, by command and subcommand.
    std::vector<std::pair<uint8_t, uint8_t>> kinds() const {
        std::vector<std::pair<uint8_t, uint8_t>> k;
        for (const auto& p : net->log()) k.emplace_back(p.message.command, p.message.subcommand);
        return k;
    }
    int count(uint8_t command, uint8_t subcommand) const {
        int n = 0;
        for (const auto& p : net->log()) n += p.message.is(command, subcommand);
        return n;
    }
    // Every byte isdnReadByte hands out until it reports nothing.
    Bytes readAll() {
        Bytes got;
        // The bound only keeps a reader that never runs dry from hanging the test.
        for (int i = 0; i < 100000; ++i) {
            int16_t b = access->isdnReadByte();
            // Bytes come back as 0 to 255, so a negative value is a status; as an unsigned word it
            // must be IsdnNothingToRead.
            if (b < 0) {
                EXPECT_EQ(static_cast<uint16_t>(b), IsdnNothingToRead);
                break;
            }
            got.push_back(static_cast<uint8_t>(b));
        }
        return got;
    }
    // Hands an encoded message straight to the interface, past the scripted network, so a test can
    // deliver indications the script would not produce.
    void raw(const CapiMessage& m) { capi->deliverRaw(encodeCapiMessage(m)); }
    // Only describes a data block: the length and offset are free, and nothing is written into the
    // buffer. It names block 3 and flags 0, and its number 500 is easy to recognise in the answer.
    CapiMessage dataIndication(uint16_t length, uint32_t offset, uint16_t number = 500) {
        return {1, CapiDataB3, CapiInd, number,
                CapiParams().word(kNcci).word(length).dword(offset).byte(3).word(0).take()};
    }

    DriverHostConfig host;
    ScriptedCapiController* net = nullptr;
    Capi* capi = nullptr;
    bool escape = false;
    int escapeLooks = 0;
    std::function<void()> onWait;
    std::unique_ptr<IsdnAccess> access;
};

TEST_F(IsdnTest, ACallTo19306PutsTheseMessages) {
    signOn();
    ASSERT_EQ(access->connect(0, 0, "19306"), 0);
    EXPECT_TRUE(access->connected());
    EXPECT_EQ(access->lineCheck(9, 0), 1);
    EXPECT_EQ(access->plci(), kPlci);
    EXPECT_EQ(access->ncci(), kNcci);
    std::vector<Bytes> put;
    // Comparing encoded bytes fixes the layout as well as the order. Words go low byte first,
    // after an eight-byte header of length, application, command, subcommand and number. A
    // response repeats the number of its indication, so the numbers of requests and responses run
    // separately.
    for (const auto& p : net->log()) put.push_back(encodeCapiMessage(p.message));
    const std::vector<Bytes> expected = {
        // CONNECT_REQ: 24 bytes, application 1, number 0; controller 0, any
        // B channel, info mask 0, data transmission, EAZ "3", 0x81 and the digits.
        {0x18, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x83, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x33, 0x06,
         0x81, '1', '9', '3', '0', '6'},
        // CONNECT_ACTIVE_RESP to the network's first indication, with the PLCI.
        {0x0A, 0x00, 0x01, 0x00, 0x03, 0x03, 0x00, 0x00, 0x11, 0x00},
        // CONNECT_B3_REQ, number 1: PLCI and an empty NCPI.
        {0x0B, 0x00, 0x01, 0x00, 0x82, 0x00, 0x01, 0x00, 0x11, 0x00, 0x00},
        // CONNECT_B3_ACTIVE_RESP to the second indication, with the NCCI.
        {0x0A, 0x00, 0x01, 0x00, 0x83, 0x03, 0x01, 0x00, 0x11, 0x01},
    };
    EXPECT_EQ(put, expected);

    // The hang-up: B3 first, then the line; each indication answered.
    net->clearLog();
    access->release(1, 0);
    EXPECT_FALSE(access->connected());
    using K = std::pair<uint8_t, uint8_t>;
    // The responses lie between the requests, which is why the two requests are looked up at
    // positions 0 and 2 below. They carry numbers 2 and 3, since clearing the log does not reset
    // the access's counter.
    EXPECT_EQ(kinds(), (std::vector<K>{{CapiDisconnectB3, CapiReq},
                                       {CapiDisconnectB3, CapiResp},
                                       {CapiDisconnect, CapiReq},
                                       {CapiDisconnect, CapiResp}}));
    EXPECT_EQ(encodeCapiMessage(net->log()[0].message),
              (Bytes{0x0B, 0x00, 0x01, 0x00, 0x84, 0x00, 0x02, 0x00, 0x11, 0x01, 0x00}));
    EXPECT_EQ(encodeCapiMessage(net->log()[2].message),
              (Bytes{0x0C, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03, 0x00, 0x11, 0x00, 0x00, 0x00}));
    EXPECT_EQ(access->lineCheck(9, 0), 0);
}

TEST_F(IsdnTest, DataInBothDirections) {
    dial();
    net->remoteData(*capi, block("Hallo"));
    std::string got;
    // Stops at anything up to 7, which covers the negative value of an empty poll. This works only
    // because the text holds no bytes that low.
    for (int16_t b; (b = access->poll()) > 7;) got.push_back(static_cast<char>(b));
    EXPECT_EQ(got, "Hallo");
    EXPECT_LT(access->poll(), 0);
    // Each block is answered with its block number.
    ASSERT_EQ(count(CapiDataB3, CapiResp), 1);
    // The NCCI 0x0111 with its low byte first, then block number 0 for the first block received.
    EXPECT_EQ(net->log()[0].message.params, (Bytes{0x11, 0x01, 0x00}));

    net->clearLog();
    // Three characters and the two-byte prefix give the length 5 expected below. The offset 2840
    // is 0x0B18, so it appears as 0x18, 0x0B, 0, 0.
    const Bytes text = bytesOf("*1#");
    access->sendBlock(text);
    ASSERT_EQ(net->log().size(), 1u);
    const auto& req = net->log()[0];
    EXPECT_TRUE(req.message.is(CapiDataB3, CapiReq));
    // NCCI, length with the prefix, offset of the first send block, block 1, flags 0.
    EXPECT_EQ(req.message.params,
              (Bytes{0x11, 0x01, 0x05, 0x00, static_cast<uint8_t>(kSendArea), static_cast<uint8_t>(kSendArea >> 8), 0, 0,
                     0x01, 0x00, 0x00}));
    EXPECT_EQ(req.data, block("*1#"));
    // The confirmation is taken with the next look at the queue.
    EXPECT_EQ(access->sendsInFlight(), 1u);
    // lineCheck is not a pure query: it also works through waiting messages, and so brings the
    // count in flight back to 0.
    EXPECT_EQ(access->lineCheck(9, 0), 1);
    EXPECT_EQ(access->sendsInFlight(), 0u);
}

// A block carries at most 128 characters beside its prefix, so 1000 characters become seven full
// blocks and one of 1000 - 7 * 128 = 104.
TEST_F(IsdnTest, SendingSplitsIntoBlocksOf128) {
    dial();
    std::string text;
    for (int i = 0; i < 1000; ++i) text.push_back(static_cast<char>('A' + i % 26));
    access->sendBlock(bytesOf(text));
    std::string joined;
    std::vector<std::size_t> sizes;
    for (const auto& p : net->log()) {
        ASSERT_TRUE(p.message.is(CapiDataB3, CapiReq));
        // Has to be a fatal check, because the prefix bytes are indexed and skipped right after
        // it.
        ASSERT_GE(p.data.size(), 2u);
        EXPECT_EQ(p.data[0], 0x01);
        EXPECT_EQ(p.data[1], 0x00);
        sizes.push_back(p.data.size() - 2);
        joined.append(p.data.begin() + 2, p.data.end());
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{128, 128, 128, 128, 128, 128, 128, 104}));
    // An empty text sends nothing.
    net->clearLog();
    access->sendBlock({});
    EXPECT_TRUE(net->log().empty());
}

TEST_F(IsdnTest, MoreThanEightSendsWaitForTheWindow) {
    dial();
    // The network keeps its confirmations back instead of dropping them, so the send window stays
    // full until the test releases them.
    net->react(Step::DataB3Conf, Reaction::Silent);
    for (int i = 0; i < 8; ++i) access->sendBlock(bytesOf("x"));
    EXPECT_EQ(access->sendsInFlight(), 8u);
    // Eight blocks in flight lie in eight different places of the buffer.
    std::vector<uint32_t> offsets;
    for (const auto& p : net->log()) {
        CapiReader r(p.message.params);
        // Skips the NCCI and the length to reach the offset.
        r.word();
        r.word();
        offsets.push_back(r.dword());
    }
    // adjacent_find sees only neighbouring equal values, so the offsets are sorted first.
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end());
    // Each send place must hold a full block. The last one starts at 2840 + 7 * 130 = 3750 and
    // ends exactly at 3880.
    for (uint32_t o : offsets) EXPECT_LE(o + 130, 3880u);

    // The ninth waits until the network confirms: here during the wait.
    int released = 0;
    // Called through escapePressed while sendBlock waits for room. After the release nothing is
    // held any more, so further looks do not raise released above 1.
    onWait = [&] {
        if (net->heldConfirmations() > 0) {
            ++released;
            net->releaseHeldConfirmations(*capi);
        }
    };
    access->sendBlock(bytesOf("y"));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(count(CapiDataB3, CapiReq), 9);
    EXPECT_EQ(net->log().back().data, block("y"));
    EXPECT_EQ(access->lineCheck(9, 0), 1);
    // The eight old confirmations are taken, while the one for "y" is held back again because the
    // reaction is still Silent.
    EXPECT_EQ(access->sendsInFlight(), 1u);

    // Esc while the window stays full ends the send.
    onWait = nullptr;
    // Seven more sends join "y" and fill the window to eight. With onWait gone nothing frees a
    // place, so the next send can end only through Esc.
    for (int i = 0; i < 7; ++i) access->sendBlock(bytesOf("z"));
    escape = true;
    access->sendBlock(bytesOf("lost"));
    // 8 + 1 + 7 = 16 requests: the text given up with Esc was never put.
    EXPECT_EQ(count(CapiDataB3, CapiReq), 16);
}

TEST_F(IsdnTest, CountersWrap) {
    dial();
    EXPECT_EQ(access->messageCounter(), 2);
    // One full round of the message numbers. Starting at 2, send 32766 gets number 0 and the last
    // send gets 1, which leaves the counter at 2 again.
    const int sends = 32768;
    for (int i = 0; i < sends; ++i) access->sendBlock(bytesOf("a"));
    ASSERT_EQ(net->log().size(), static_cast<std::size_t>(sends));
    for (int i = 0; i < sends; ++i) {
        const auto& m = net->log()[static_cast<std::size_t>(i)].message;
        ASSERT_EQ(m.number, (i + 2) % 32768) << i;
        // Byte 8 follows the NCCI (2 bytes), the length (2) and the offset (4). Send 253 has block
        // number 254 and send 254 starts again at 1, so 0 does not occur.
        ASSERT_EQ(m.params[8], i % 254 + 1) << i;  // the block number runs 1-254
    }
    EXPECT_EQ(access->messageCounter(), 2);
}

// Every step of the call where the network can refuse, clear or stay silent.
TEST_F(IsdnTest, RefusedAndClearedCalls) {
    struct Case {
        Step step;
        Reaction reaction;
        int result;
        bool hangsUp;  // a DISCONNECT_REQ clears what the failure left
    };
    // A refusal or clear gives 128; silence gives 99. A confirmation with the wrong number is not
    // accepted as an answer and so also ends in 99. A hang-up is due only when the call has been
    // confirmed and the network has not cleared it: after a silent ConnectConf there is nothing to
    // clear, after a refused ConnectB3Conf the call still stands.
    const Case cases[] = {
        {Step::ConnectConf, Reaction::Refuse, 128, false},
        {Step::ConnectConf, Reaction::Clear, 128, false},
        {Step::ConnectConf, Reaction::Silent, 99, false},
        {Step::ConnectConf, Reaction::WrongNumber, 99, false},
        {Step::ConnectActive, Reaction::Refuse, 128, false},
        {Step::ConnectActive, Reaction::Silent, 99, true},
        {Step::ConnectB3Conf, Reaction::Refuse, 128, true},
        {Step::ConnectB3Conf, Reaction::Clear, 128, false},
        {Step::ConnectB3Conf, Reaction::Silent, 99, true},
        {Step::ConnectB3Conf, Reaction::WrongNumber, 99, true},
        {Step::ConnectB3Active, Reaction::Clear, 128, false},
        {Step::ConnectB3Active, Reaction::Silent, 99, true},
    };
    for (const Case& c : cases) {
        // Packs both values into one number for the failure text: the tens give the step, the last
        // digit the reaction.
        SCOPED_TRACE(static_cast<int>(c.step) * 10 + static_cast<int>(c.reaction));
        // The framework calls SetUp once per test, so each case builds its own access here. net
        // still points at the previous controller until signOn has run init again.
        SetUp();
        signOn();
        net->react(c.step, c.reaction, CapiCauseCallRejected);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(access->connect(0, 0, "19306"), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_FALSE(access->connected());
        EXPECT_EQ(access->lineCheck(9, 0), 0);
        EXPECT_EQ(count(CapiDisconnect, CapiReq), c.hangsUp ? 1 : 0);
        // Every clear of the network was answered.
        EXPECT_EQ(count(CapiDisconnect, CapiResp) > 0, c.hangsUp || c.reaction == Reaction::Clear ||
                                                           (c.step == Step::ConnectActive && c.reaction == Reaction::Refuse));
        // A cleared call must report the cause that was given to react above. Plain refusals are
        // left out here, and the next test checks their info with a value of its own.
        if (c.result == 128 && c.reaction != Reaction::Refuse) {
            EXPECT_EQ(access->takeLastInfo(), CapiCauseCallRejected);
        }
        // A later hang-up puts nothing more.
        const std::size_t before = net->log().size();
        access->release(1, 0);
        EXPECT_EQ(net->log().size(), before);
    }
}

TEST_F(IsdnTest, ARefusalCarriesItsInfo) {
    signOn();
    net->react(Step::ConnectConf, Reaction::Refuse, 0x2001);
    EXPECT_EQ(access->connect(0, 0, "19306"), 128);
    EXPECT_EQ(access->takeLastInfo(), 0x2001);
    EXPECT_EQ(access->takeLastInfo(), 0);  // reading resets it
}

TEST_F(IsdnTest, TheActiveIndicationBeforeItsConfirmationIsNoConnection) {
    signOn();
    net->setActiveBeforeConfirmation(true);
    // An active indication that came too early is not remembered for later. connect goes on
    // waiting for one, runs into its deadline and then clears the call.
    EXPECT_EQ(access->connect(0, 0, "19306"), 99);
    EXPECT_FALSE(access->connected());
    EXPECT_EQ(count(CapiDisconnect, CapiReq), 1);
}

TEST_F(IsdnTest, EscEndsTheConnectAndClearsTheCall) {
    signOn();
    // The call is stopped at its last step, when it has already been confirmed, so Esc leaves
    // something that must be cleared. Result 1 keeps this apart from a timeout (99) and a refusal
    // (128).
    net->react(Step::ConnectB3Active, Reaction::Silent);
    escape = true;
    EXPECT_EQ(access->connect(0, 0, "19306"), 1);
    EXPECT_FALSE(access->connected());
    EXPECT_EQ(count(CapiDisconnect, CapiReq), 1);
}

TEST_F(IsdnTest, ASilentNetworkEndsWithTheDeadline) {
    signOn();
    net->react(Step::ConnectConf, Reaction::Silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(access->connect(0, 0, "19306"), 99);
    const auto took = std::chrono::steady_clock::now() - start;
    // A little under the 300 ms of connectWaitMs, to allow for timer granularity. The upper bound
    // is generous so that a busy machine does not fail the test.
    EXPECT_GE(took, std::chrono::milliseconds(280));
    EXPECT_LT(took, std::chrono::seconds(2));
    // The wait blocked between its looks at the keys (about every 50 ms).
    EXPECT_LT(escapeLooks, 30);
}

TEST_F(IsdnTest, RemoteClearWhileReading) {
    dial();
    net->remoteData(*capi, block("ab"));
    // The clear is queued behind the data, so the access meets it only after the block.
    net->remoteClear(*capi);
    // The bytes before the clear are handed out first.
    EXPECT_EQ(access->lineCheck(9, 0), 1);
    EXPECT_EQ(readAll(), bytesOf("ab"));
    EXPECT_FALSE(access->connected());
    EXPECT_EQ(access->lineCheck(9, 0), 0);
    EXPECT_EQ(count(CapiDisconnectB3, CapiResp), 1);
    EXPECT_EQ(count(CapiDisconnect, CapiResp), 1);
    // The network had cleared the call itself: nothing to request.
    EXPECT_EQ(count(CapiDisconnect, CapiReq), 0);
    // Without a connection readWait gives the same 2 as on silence; callers need lineCheck or
    // connected() to tell the two apart.
    EXPECT_EQ(access->readWait(4, 0), 2);
}

TEST_F(IsdnTest, ClearOfTheDataConnectionAloneClearsTheCall) {
    dial();
    // Only the data connection goes down and the call itself still stands. The access must answer
    // this indication and then request the DISCONNECT on its own, which brings a second indication
    // to answer.
    raw({1, CapiDisconnectB3, CapiInd, 77, CapiParams().word(kNcci).word(0x3301).byte(0).take()});
    // A single poll is enough to take the message and carry the whole hang-up through.
    EXPECT_LT(access->poll(), 0);
    EXPECT_FALSE(access->connected());
    EXPECT_EQ(count(CapiDisconnectB3, CapiResp), 1);
    EXPECT_EQ(count(CapiDisconnect, CapiReq), 1);
    EXPECT_EQ(count(CapiDisconnect, CapiResp), 1);
}

TEST_F(IsdnTest, BlocksOfAnyLength) {
    dial();
    struct Case {
        std::size_t length;
        std::size_t handedOut;
    };
    // The first two bytes of a block are its prefix; a block is at most 130 bytes.
    for (Case c : {Case{0, 0}, {1, 0}, {2, 0}, {10, 8}, {130, 128}, {200, 128}}) {
        SCOPED_TRACE(c.length);
        Bytes data(c.length);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x20 + i % 90);
        net->clearLog();
        net->remoteData(*capi, data);
        // Reading comes before the response is counted, even for empty blocks, because taking the
        // indication is what puts the answer.
        Bytes got = readAll();
        EXPECT_EQ(got.size(), c.handedOut);
        if (c.handedOut) {
            EXPECT_EQ(got, Bytes(data.begin() + 2, data.begin() + 2 + static_cast<long>(c.handedOut)));
        }
        EXPECT_EQ(count(CapiDataB3, CapiResp), 1);
    }
}

TEST_F(IsdnTest, DataIndicationsOutsideTheBufferAreAnsweredAndDropped) {
    dial();
    struct Case {
        uint16_t length;
        uint32_t offset;
        std::size_t handedOut;
    };
    // The cut is made before the prefix is taken off: at offset 3870 only 10 of the 20 bytes lie
    // inside the 3880-byte buffer, which leaves 8. Only sizes are compared, as no data was written
    // for these indications.
    const Case cases[] = {
        {200, kReceiveArea, 128},  // longer than a block: cut to one
        {20, 3870, 8},             // running past the end: cut at the end
        {10, 3880, 0},             // just past the end
        {10, 5000, 0},
        {0xFFFF, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        net->clearLog();
        raw(dataIndication(c.length, c.offset));
        EXPECT_EQ(readAll().size(), c.handedOut);
        ASSERT_EQ(count(CapiDataB3, CapiResp), 1);
        // The response has to carry the number of the indication it answers, here the 500 from
        // dataIndication.
        EXPECT_EQ(net->log()[0].message.number, 500);
    }
    // A message shorter than its fields, or with a wrong length or application.
    net->clearLog();
    // The stated length of 10 matches, but the parameters end after the NCCI, without length,
    // offset, block number or flags. The next message claims 0x30 bytes and has six.
    capi->deliverRaw({0x0A, 0x00, 0x01, 0x00, 0x86, 0x02, 0x00, 0x00, 0x11, 0x01});
    capi->deliverRaw({0x30, 0x00, 0x01, 0x00, 0x86, 0x02});
    // A DISCONNECT for application 2. Taken as our own it would end the call, so the check that
    // the access is still connected shows it was ignored.
    raw({2, CapiDisconnect, CapiInd, 1, CapiParams().word(kPlci).word(0).take()});
    EXPECT_TRUE(readAll().empty());
    EXPECT_TRUE(access->connected());
}

TEST_F(IsdnTest, AnEscapeSequenceSplitAcrossBlocks) {
    dial();
    // The access passes bytes on without interpreting them, so the ESC sequence must arrive
    // unbroken although it is spread over three blocks.
    net->remoteData(*capi, block("x\x1B"));
    net->remoteData(*capi, block("\x23\x20"));
    net->remoteData(*capi, block("\x41y"));
    std::string got;
    for (int16_t b; (b = access->readWait(4, 0)) > 7;) got.push_back(static_cast<char>(b));
    EXPECT_EQ(got, "x\x1B\x23\x20\x41y");
}

TEST_F(IsdnTest, ReadWaitAnswersTwoOnSilence) {
    dial();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(access->readWait(4, 0), 2);
    const auto took = std::chrono::steady_clock::now() - start;
    // Slightly below the 200 ms of readWaitMs, again for timer granularity.
    EXPECT_GE(took, std::chrono::milliseconds(180));
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST_F(IsdnTest, LocalEchoWhenNotConnected) {
    signOn();
    // Without a call the text goes back to the reader instead of to the network. It carries no
    // block prefix, so all three characters return.
    access->sendBlock(bytesOf("abc"));
    EXPECT_EQ(readAll(), bytesOf("abc"));
    // At most the 130 bytes of the receive buffer.
    access->sendBlock(Bytes(100, 'x'));
    access->sendBlock(Bytes(100, 'y'));
    Bytes got = readAll();
    // The first hundred bytes fit whole and only 30 of the second hundred follow; the other 70 are
    // dropped. Positions 99 and 100 are the seam between the two texts.
    EXPECT_EQ(got.size(), 130u);
    EXPECT_EQ(got[99], 'x');
    EXPECT_EQ(got[100], 'y');
    EXPECT_TRUE(net->log().empty());
}

TEST_F(IsdnTest, NoCapiPresent) {
    host.makeCapi = nullptr;
    // The access gets its host settings when it is built, so a changed makeCapi calls for a new
    // one.
    access = std::make_unique<IsdnAccess>(host);
    EXPECT_EQ(static_cast<uint16_t>(access->init(0, 0, 0, {})), IsdnCapiAbsent);
    EXPECT_LT(access->init(0, 0, 0, {}), 0);
    // Without a CAPI, connect gives the same 128 as a refused call, so only the result of init
    // tells that the interface is absent.
    EXPECT_EQ(access->connect(0, 0, "19306"), 128);
    EXPECT_LT(access->poll(), 0);

    // A CAPI without its mark counts as absent too.
    host.makeCapi = [] {
        auto c = std::make_unique<Capi>(std::make_unique<ScriptedCapiController>());
        c->setInstalled(false);
        return c;
    };
    access = std::make_unique<IsdnAccess>(host);
    EXPECT_EQ(static_cast<uint16_t>(access->init(0, 0, 0, {})), IsdnCapiAbsent);
}

TEST_F(IsdnTest, SignOnAndRelease) {
    signOn();
    // 1800 bytes, then eight receive and eight send blocks of 130 each: 1800 + 16 * 130 = 3880.
    EXPECT_EQ(capi->sizes().bufferSize(), 3880u);
    EXPECT_EQ(access->messageCounter(), 0);
    EXPECT_EQ(access->isdnRelease(), 0);
    EXPECT_FALSE(capi->signedOn());
    EXPECT_EQ(access->isdnRelease(), IsdnReleaseRefused);
    // Signed on again, the counters start over.
    signOn();
    EXPECT_EQ(access->connect(0, 0, "19306"), 0);
    EXPECT_EQ(access->messageCounter(), 2);
}

TEST_F(IsdnTest, TheInterfaceRefusesWhatItCannotTake) {
    // Declared before the Capi that is signed on with it, so the buffer outlives its user.
    std::vector<uint8_t> buffer(3880);
    Capi bare(std::make_unique<ScriptedCapiController>());
    std::vector<uint8_t> out;
    EXPECT_EQ(bare.getMessage(out), CapiInfoIllegalApplication);
    // One byte less than the 3880 needed is refused with 0, and a later sign-on with the full
    // buffer still works.
    EXPECT_EQ(bare.signOn(CapiSignOn{}, std::span(buffer).first(3879)), 0);
    ASSERT_EQ(bare.signOn(CapiSignOn{}, buffer), 1);
    EXPECT_EQ(bare.signOn(CapiSignOn{}, buffer), 0);  // once
    EXPECT_EQ(bare.getMessage(out), CapiInfoQueueEmpty);
    // The first message states 8 bytes and has 4; the second has 8 and states 9. The third is well
    // formed but names application 2, which is not signed on.
    EXPECT_EQ(bare.putMessage(Bytes{0x08, 0x00, 0x01, 0x00}), CapiInfoIllegalMessage);
    EXPECT_EQ(bare.putMessage(Bytes{0x09, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00}), CapiInfoIllegalMessage);
    EXPECT_EQ(bare.putMessage(Bytes{0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00}), CapiInfoIllegalApplication);
    // A data request pointing outside the buffer is confirmed with an error
    // and never reaches the network.
    CapiMessage req{1, CapiDataB3, CapiReq, 9, CapiParams().word(kNcci).word(10).dword(3875).byte(1).word(0).take()};
    // putMessage still reports success, since the message itself is well formed. The error travels
    // in the confirmation: NCCI 0x0111, block 1 and the info word 0x3008, low byte first.
    EXPECT_EQ(bare.putMessage(encodeCapiMessage(req)), CapiOk);
    ASSERT_EQ(bare.getMessage(out), CapiOk);
    auto conf = decodeCapiMessage(out);
    ASSERT_TRUE(conf);
    EXPECT_TRUE(conf->is(CapiDataB3, CapiConf));
    EXPECT_EQ(conf->number, 9);
    EXPECT_EQ(conf->params, (Bytes{0x11, 0x01, 0x01, 0x08, 0x30}));
    auto* net = static_cast<ScriptedCapiController*>(bare.controller());
    EXPECT_TRUE(net->log().empty());
    EXPECT_EQ(bare.release(2), CapiInfoIllegalApplication);
    EXPECT_EQ(bare.release(1), CapiOk);
}

TEST_F(IsdnTest, ReceiveBlocksWaitForTheirAnswers) {
    std::vector<uint8_t> buffer(3880);
    Capi bare(std::make_unique<ScriptedCapiController>());
    ASSERT_EQ(bare.signOn(CapiSignOn{}, buffer), 1);
    // Ten blocks for eight places: the last two stay queued in the interface until a place is
    // answered.
    for (int i = 0; i < 10; ++i) bare.deliverData(kNcci, block(std::to_string(i)));
    EXPECT_EQ(bare.blocksInUse(), 8u);
    EXPECT_EQ(bare.dataWaiting(), 2u);
    // Answering block 3 lets the ninth in, into the same place.
    CapiMessage resp{1, CapiDataB3, CapiResp, 3, CapiParams().word(kNcci).byte(3).take()};
    EXPECT_EQ(bare.putMessage(encodeCapiMessage(resp)), CapiOk);
    EXPECT_EQ(bare.dataWaiting(), 1u);
    std::vector<uint8_t> out;
    std::vector<CapiMessage> got;
    while (bare.getMessage(out) == CapiOk) got.push_back(*decodeCapiMessage(out));
    // The eight first indications and the one let in by the answer. The tenth block still waits,
    // as no second place was freed.
    ASSERT_EQ(got.size(), 9u);
    CapiReader r(got[8].params);
    r.word();
    // This 3 is the length, two prefix bytes and one digit, and not the block number. The place
    // shows in the offset: 1800 + 3 * 130 = 2190.
    EXPECT_EQ(r.word(), 3);
    EXPECT_EQ(r.dword(), kReceiveArea + 3 * 130);
    // Block texts count from "0", so the ninth block holds '8', just after its two prefix bytes.
    EXPECT_EQ(buffer[kReceiveArea + 3 * 130 + 2], '8');
}

TEST(IsdnMap, Entries) {
    struct Case {
        const char* text;
        bool ok;
        const char* number;
        const char* host;
        uint16_t port;
    };
    // The number must be digits only and the host must not be missing. A missing port becomes
    // 20000, and 0 or a value above 65535 such as 70000 is refused. Square brackets keep the
    // colons of an IPv6 address apart from the port and are not part of the host.
    const Case cases[] = {
        {"19306=127.0.0.1:2000", true, "19306", "127.0.0.1", 2000},
        {"0190=btx.example", true, "0190", "btx.example", 20000},
        {"1=[::1]:99", true, "1", "::1", 99},
        {"=host:1", false, "", "", 0},
        {"12a=host:1", false, "", "", 0},
        {"19306=", false, "", "", 0},
        {"19306=host:0", false, "", "", 0},
        {"19306=host:70000", false, "", "", 0},
        {"19306", false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IsdnRoute route;
        EXPECT_EQ(parseIsdnRoute(c.text, route), c.ok);
        // A refused entry promises nothing about the route, so its fields are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(route.number, c.number);
        EXPECT_EQ(route.host, c.host);
        EXPECT_EQ(route.port, c.port);
    }
    // A known, repeatable host option.
    CommandLine cl = parseCommandLine({"--isdn-map=1=a:1", "--isdn-map=2=b:2", "/VGA"});
    EXPECT_TRUE(cl.unknownOptions.empty());
    EXPECT_EQ(cl.hostOptions.count("isdn-map"), 2u);
    EXPECT_TRUE(isKnownHostOption("isdn-map"));

    // A number without a route goes to the fallback address.
    CapiTcpBridge bridge({{"19306", "127.0.0.1", 4000}}, [] { return std::string("10.0.0.1"); });
    std::string host;
    uint16_t port = 0;
    ASSERT_TRUE(bridge.destinationFor("19306", host, port));
    EXPECT_EQ(host + ":" + std::to_string(port), "127.0.0.1:4000");
    ASSERT_TRUE(bridge.destinationFor("0190", host, port));
    EXPECT_EQ(host + ":" + std::to_string(port), "10.0.0.1:20000");
    CapiTcpBridge none({}, [] { return std::string(); });
    // With neither a route nor a fallback there is no destination, which later shows up as an
    // unassigned number.
    EXPECT_FALSE(none.destinationFor("0190", host, port));
}

// ---------------------------------------------------------------- connection

// The connection with the real access bound: what the user sees of a call.
class IsdnConnectionTest : public ::testing::Test {
protected:
    IsdnConnectionTest() : rig(makeAccess()) {
        rig.settings.DECODERNO = AccessIsdn;
        rig.settings.ISDN = "19306";
        // driverInit is what runs makeCapi, so net and capi are set before any test body starts.
        // The tests rely on this when they script the network ahead of connect.
        EXPECT_EQ(rig.slots.driverInit(0, 0, 0, DriverExtra{}), 1);
    }
    std::unique_ptr<AccessDriver> makeAccess() {
        DriverHostConfig host;
        host.connectWaitMs = 300;
        host.readWaitMs = 100;
        host.makeCapi = [this] {
            auto controller = std::make_unique<ScriptedCapiController>();
            net = controller.get();
            auto made = std::make_unique<Capi>(std::move(controller));
            capi = made.get();
            return made;
        };
        return std::make_unique<IsdnAccess>(host);
    }

    ScriptedCapiController* net = nullptr;
    Capi* capi = nullptr;
    test::ConnectionRig rig;
};

TEST_F(IsdnConnectionTest, OnlineTheServicesBytesReachThePage) {
    ASSERT_EQ(rig.connection.connect(), 0);
    EXPECT_EQ(rig.connection.connectionState(), StateOnline);
    EXPECT_TRUE(rig.messages.shown.empty());
    net->remoteData(*capi, block("\x0C" "Willkommen"));
    // Twenty steps for the eleven bytes of the block, so there are steps to spare once it is used
    // up.
    for (int i = 0; i < 20; ++i) rig.connection.receiveStep();
    EXPECT_EQ(rig.decoder.page().rowText(0, 0, 40).substr(0, 10), "Willkommen");
    // Typed text goes out as one block.
    net->clearLog();
    rig.connection.sendText("*1#");
    ASSERT_EQ(net->log().size(), 1u);
    EXPECT_EQ(net->log()[0].data, block("*1#"));
    // The network clears the call: the periodic check finds the line gone.
    net->remoteClear(*capi);
    // Nothing is read or typed here, so only the idle work of the connection can notice that the
    // call has gone.
    rig.idleUntilOffline(50);
    EXPECT_EQ(rig.connection.connectionState(), StateOffline);
}

TEST_F(IsdnConnectionTest, FailuresEndOfflineWithTheirResults) {
    struct Case {
        Step step;
        Reaction reaction;
        int result;
        std::vector<std::pair<int, uint16_t>> shown;
    };
    // A refused or cleared call shows information box 920, while one that runs into the deadline
    // ends without a message.
    const std::vector<Case> cases = {
        {Step::ConnectConf, Reaction::Refuse, 128, {{BoxInformation, 920}}},
        {Step::ConnectB3Active, Reaction::Clear, 128, {{BoxInformation, 920}}},
        {Step::ConnectActive, Reaction::Silent, 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        net->react(c.step, c.reaction);
        rig.messages.shown.clear();
        EXPECT_EQ(rig.connection.connect(), c.result);
        EXPECT_EQ(rig.connection.connectionState(), StateOffline);
        EXPECT_EQ(rig.slots.driverLineCheck(), 0);
        EXPECT_EQ(rig.messages.shown, c.shown);
        // All cases share one controller, so the step has to be set back to normal or it would
        // also fail the next case and the final call.
        net->react(c.step, Reaction::Answer);
    }
    // And the next call goes through.
    EXPECT_EQ(rig.connection.connect(), 0);
    EXPECT_EQ(rig.connection.connectionState(), StateOnline);
    rig.connection.disconnect();
    EXPECT_EQ(rig.connection.connectionState(), StateOffline);
    // Only the command is compared: a hang-up ends with the response to the DISCONNECT indication,
    // not with the request.
    EXPECT_EQ(net->log().back().message.command, CapiDisconnect);
}

// ---------------------------------------------------------------- bridge

class IsdnBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { listener = test::listenOnLoopback(port, 4); }
    void TearDown() override {
        // The thread uses the listener, so it is joined before the descriptor is closed. A
        // std::thread still joinable when destroyed would also end the whole program.
        if (server.joinable()) server.join();
        if (listener >= 0) ::close(listener);
    }
    std::unique_ptr<IsdnAccess> accessTo(std::vector<IsdnRoute> routes, std::string fallback = {}) {
        // Much longer than in the scripted tests, because a real socket and a second thread have
        // to answer within these waits.
        host.connectWaitMs = 5000;
        host.readWaitMs = 3000;
        // Captures copies, because the function is kept in host and both parameters are gone when
        // accessTo returns.
        host.makeCapi = [routes, fallback] {
            return std::make_unique<Capi>(std::make_unique<CapiTcpBridge>(routes, [fallback] { return fallback; }));
        };
        auto a = std::make_unique<IsdnAccess>(host);
        EXPECT_EQ(a->init(0, 0, 0, {}), 1);
        return a;
    }
    // Serves one connection: sends `page`, keeps what arrives until `expect`
    // bytes came, then closes.
    void serve(std::string page, std::size_t expect) {
        // page and expect are captured by value, since serve returns while the thread still runs.
        // The thread writes received without a lock, so a test may read it only after joining.
        server = std::thread([this, page, expect] {
            pollfd p{listener, POLLIN, 0};
            // The limited wait lets the thread end, and TearDown with it, even when the test never
            // connects.
            if (::poll(&p, 1, 10000) <= 0) return;
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            ::send(fd, page.data(), page.size(), MSG_NOSIGNAL);
            char buf[512];
            // With expect 0 nothing is read and the connection closes as soon as the page is sent.
            // Otherwise a closed peer, an error or ten silent seconds ends the loop early.
            while (received.size() < expect) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 10000) <= 0) break;
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                received.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
    }

    DriverHostConfig host;
    int listener = -1;
    uint16_t port = 0;
    std::thread server;
    std::string received;
};

TEST_F(IsdnBridgeTest, CarriesThePageAndTheKeys) {
    // 300 bytes do not fit into one block of 128 characters, so the page has to arrive in at least
    // three. The values stay between 0x20 and 0x79, clear of the results up to 7 that end the
    // reading.
    std::string page(300, '\0');
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>(0x20 + i % 90);
    serve(page, 3);
    auto access = accessTo({{"19306", "127.0.0.1", port}});
    ASSERT_EQ(access->connect(0, 0, "19306"), 0);
    EXPECT_EQ(access->lineCheck(9, 0), 1);
    std::string got;
    while (got.size() < page.size()) {
        int16_t b = access->readWait(4, 0);
        if (b <= 7) break;
        got.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(got, page);
    access->sendBlock(bytesOf("*1#"));
    // Joining first makes received complete and readable from this thread.
    server.join();
    EXPECT_EQ(received, "*1#");  // without the block prefix
    // The service closed: the line goes once every byte is out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The close reaches the access at some later moment, so the state is asked for repeatedly, for
    // at most five seconds.
    while (access->lineCheck(9, 0) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(access->lineCheck(9, 0), 0);
    EXPECT_FALSE(access->connected());
    access->release(1, 0);
}

TEST_F(IsdnBridgeTest, UnmappedNumbersGoToTheFallback) {
    serve("Hallo", 0);
    // The only route is for the number "1", so "19306" must take the fallback, whose text here
    // carries its own port.
    auto access = accessTo({{"1", "127.0.0.1", 1}}, "127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(access->connect(0, 0, "19306"), 0);
    EXPECT_EQ(access->readWait(4, 0), 'H');
    // Hangs up with the rest of "Hallo" unread; the remaining bytes must not keep the call alive.
    access->release(1, 0);
    EXPECT_FALSE(access->connected());
}

TEST_F(IsdnBridgeTest, AnUnreachableServiceIsARefusal) {
    ::close(listener);  // nobody listens on the port any more
    // Keeps TearDown from closing the same descriptor number a second time.
    listener = -1;
    auto access = accessTo({{"19306", "127.0.0.1", port}});
    EXPECT_EQ(access->connect(0, 0, "19306"), 128);
    EXPECT_EQ(access->takeLastInfo(), CapiCauseCallRejected);
    EXPECT_FALSE(access->connected());
    // No route and no fallback: an unassigned number.
    auto nowhere = accessTo({});
    EXPECT_EQ(nowhere->connect(0, 0, "19306"), 128);
    EXPECT_EQ(nowhere->takeLastInfo(), CapiCauseUnassignedNumber);
}

}  // namespace
