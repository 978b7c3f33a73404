#include "tests/support/DevsimFixture.h"
#include "tests/support/LinkHelpers.h"
#include "tests/support/UsbStandIn.h"

#include "devicelink/link/ByteTransport.h"
#include "devicelink/link/DeviceApi.h"
#include "devicelink/link/LinkOpenFailure.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace devsim::testing;
using namespace corviktest;
using devicelink::LinkOpenFailure;

constexpr int32_t kVersion = 20130913;

int OpenFailure()
{
    return DevGetOpenFailure();
}

// Another program's connection to the simulated logger, held while it lives.
class OtherHost {
public:
    explicit OtherHost(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OtherHost()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Connected() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Whichever transport the run uses, a logger that another program holds is told as in use, and
// the same logger is reached once that program lets go.
TEST(LoggerInUse, ASecondHostIsToldTheLoggerIsInUseNotThatThereIsNone)
{
    InProcessDevsim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    sim.PointDriverHere();
    {
        OtherHost other(sim.Port());
        ASSERT_TRUE(other.Connected());
        ASSERT_TRUE(WaitUntil([&] { return sim.Server().Connected(); }, 2000));
        EXPECT_EQ(DevOpen(0), 0);
        EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::InUse));
        EXPECT_GE(sim.Server().TurnedAway(), 1u);
        DevClose();
    }
    ASSERT_TRUE(WaitUntil([&] { return !sim.Server().Connected(); }, 2000));
    EXPECT_EQ(DevOpen(0), 1);
    EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::None));
    EXPECT_EQ(DevGetFirmwareVersion(), kVersion);
    DevClose();

    // Nothing listening at all is no logger.
    sim.Stop();
    EXPECT_EQ(DevOpen(0), 0);
    EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::NoLogger));
    DevClose();
}

class UsbLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OverUsbStandIn())
            GTEST_SKIP() << "runs with the USB library's stand-in preloaded (ctest -L usb)";
        ASSERT_TRUE(UsbFault("clear"));
        std::string error;
        ASSERT_TRUE(sim_.Start(error)) << error;
        sim_.PointDriverHere();
        ASSERT_TRUE(sim_.Plug(0, "temperature ramp start=10 slope=1"));
    }
    void TearDown() override
    {
        DevClose();
        UsbFault("clear");
        sim_.Stop();
    }

    void Open()
    {
        ASSERT_EQ(DevOpen(0), 1);
        ASSERT_EQ(OpenFailure(), int(LinkOpenFailure::None));
    }

    InProcessDevsim sim_;
};

TEST_F(UsbLink, RefusedOpensSayWhyAndNeverFallBackToTcp)
{
    ASSERT_TRUE(UsbFault("busy"));
    EXPECT_EQ(DevOpen(0), 0);
    EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::InUse));
    DevClose();

    ASSERT_TRUE(UsbFault("clear access"));
    EXPECT_EQ(DevOpen(0), 0);
    EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::NoPermission));
    DevClose();

    ASSERT_TRUE(UsbFault("clear absent"));
    EXPECT_EQ(DevOpen(0), 0);
    EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::NoLogger));
    DevClose();
    // The simulator listened all along: none of these went to it over TCP.
    EXPECT_EQ(sim_.Device().CommandCount(devicelink::code::kHello), 0u);

    // The text for a missing rule names the rule the README installs.
    std::ifstream strings(std::string(CORVIK_SOURCE_DIR) + "/resources/lang/strings.tsv");
    std::string line, text;
    while (std::getline(strings, line))
        if (line.rfind("3261\t", 0) == 0)
            text = line;
    EXPECT_NE(text.find("60-corvik-logger.rules"), std::string::npos) << text;
    EXPECT_TRUE(std::ifstream(std::string(CORVIK_SOURCE_DIR) + "/resources/udev/60-corvik-logger.rules").good());
}

TEST_F(UsbLink, TheDeviceGoneMidTransferLosesTheLinkAsAPulledCable)
{
    Open();
    BoundRequest r(4096);
    StopOnExit stop;
    r.Channel(0, 0x48, 128, 2, 1, 0, 0xFFFF);
    r.request.block.kind = devicelink::kind::kTimed;
    r.request.block.interval = 20000;
    ASSERT_EQ(DevSubmitRead(&r.request), 1);
    ASSERT_TRUE(WaitUntil([&] { return r.Count(0) > 2; }, 3000));
    ASSERT_TRUE(UsbFault("unplug"));
    EXPECT_TRUE(WaitUntil([] { return DevGetDriverState() == 0; }, 3000));
    int last = 0;
    for (int i = 0; i < 6; ++i)
        last = DevPollStatusWord();
    EXPECT_EQ(last, -1);
    EXPECT_TRUE(WaitUntil([&] { return !sim_.Server().Connected(); }, 2000));
}

TEST_F(UsbLink, StalledEndpointsAreClearedAndTheNextCommandIsAnswered)
{
    Open();
    const long cleared = UsbCount("halts-cleared");
    ASSERT_TRUE(UsbFault("stall-in"));
    EXPECT_EQ(DevGetFirmwareVersion(), kVersion);
    EXPECT_GT(UsbCount("halts-cleared"), cleared);
    ASSERT_TRUE(UsbFault("stall-out"));
    EXPECT_EQ(DevPollStatusWord(), 0x00010001);
    EXPECT_GT(UsbCount("halts-cleared"), cleared + 1);
    EXPECT_EQ(DevGetDriverState(), 1);
}

TEST_F(UsbLink, ShortAndSplitBulkReadsAreReassembled)
{
    Open();
    ASSERT_TRUE(UsbFault("split 7"));
    EXPECT_EQ(DevGetFirmwareVersion(), kVersion);
    BoundRequest r(4096);
    StopOnExit stop;
    r.Channel(0, 0x48, 128, 2, 1, 0, 0xFFFF);
    r.request.block.kind = devicelink::kind::kTimed;
    r.request.block.interval = 20000;
    r.request.block.count = 25;
    ASSERT_EQ(DevSubmitRead(&r.request), 1);
    ASSERT_TRUE(WaitUntil([&] { return r.Count(0) >= 25; }, 5000)) << "got " << r.Count(0);
    EXPECT_EQ(r.times[0][24], 24 * 20);
    EXPECT_EQ(DevStop(), 1);
}

TEST_F(UsbLink, ABurstOfBusErrorsKeepsTheLinkAndAStartFaultUnplugIsNoLogger)
{
    Open();
    // Eleven failed reads at once are a glitch, not a pulled cable; each clears the endpoint.
    const long cleared = UsbCount("halts-cleared");
    ASSERT_TRUE(UsbFault("io 11"));
    ASSERT_TRUE(WaitUntil([] { return UsbCount("bulk-io-errors") == 11; }, 3000));
    EXPECT_GE(UsbCount("halts-cleared"), cleared + 11);
    EXPECT_EQ(DevGetFirmwareVersion(), kVersion);
    EXPECT_EQ(DevGetDriverState(), 1);
    DevClose();

    // A cable pulled before the program starts: no logger, and nothing goes to the peer over TCP.
    ::setenv("CORVIK_USB_STANDIN_FAULTS", "unplug", 1);
    EXPECT_EQ(DevOpen(0), 0);
    ::unsetenv("CORVIK_USB_STANDIN_FAULTS");
    EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::NoLogger));
    DevClose();
    EXPECT_EQ(sim_.Device().CommandCount(devicelink::code::kHello), 1u);
}

TEST_F(UsbLink, ASendTheLoggerNeverTakesGivesUpInFourShortTries)
{
    Open();
    ASSERT_EQ(DevPollStatusWord(), 0x00010001);
    // Half a frame leaves and the rest times out: the repeat sends only the rest.
    ASSERT_TRUE(UsbFault("out-partial 1"));
    EXPECT_EQ(DevGetFirmwareVersion(), kVersion);
    const long before = UsbCount("out-timeouts");
    ASSERT_TRUE(UsbFault("out-hang"));
    // The poll comes back (with the last good status) after at most four half-second tries.
    EXPECT_EQ(DevPollStatusWord(), 0x00010001);
    EXPECT_GE(UsbCount("out-timeouts"), before + 1);
    EXPECT_LE(UsbCount("out-timeouts"), before + 4);
    EXPECT_LE(UsbCount("bulk-out-timeout-ms"), 500);
    ASSERT_TRUE(UsbFault("clear"));
    EXPECT_EQ(DevPollStatusWord(), 0x00010001);
    EXPECT_EQ(DevGetDriverState(), 1);
}

TEST_F(UsbLink, AStreamThatCannotBeSetUpSaysSoInsteadOfNoLogger)
{
    for (const char* fault : {"iso-size 256", "no-iso-alt"}) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(UsbFault(std::string("clear ") + fault));
        EXPECT_EQ(DevOpen(0), 0);
        EXPECT_EQ(OpenFailure(), int(LinkOpenFailure::StreamSetup));
        DevClose();
    }
}

TEST_F(UsbLink, TimeOutsInARowKeepTheLink)
{
    Open();
    // Twelve empty reads: more than the ten failures that end a link, but time-outs do not count.
    const long before = UsbCount("bulk-timeouts");
    ASSERT_TRUE(UsbFault("timeouts 12"));
    // Asked during the run, the version comes once it ends (the wait is 3 s; the run 2.4 s).
    EXPECT_EQ(DevGetFirmwareVersion(), kVersion);
    ASSERT_TRUE(WaitUntil([&] { return UsbCount("bulk-timeouts") == before + 12; }, 4000));
    EXPECT_EQ(DevGetDriverState(), 1);
    EXPECT_EQ(DevPollStatusWord(), 0x00010001);
}

// A gap-mode stream's points, from the isochronous pipe to the consumer's arrays.
class UsbStream : public UsbLink {
protected:
    void Start(BoundRequest& r, int32_t kind)
    {
        r.request.block.kind = kind;
        r.request.block.enabled[1] = 1;
        DevSubmitRead(&r.request);  // streams report through their event, not the result
        ASSERT_TRUE(WaitUntil([&] { return sim_.Device().Streaming(); }, 2000));
    }
    // The points below the newest one are in time order.
    static bool InTimeOrder(const BoundRequest& r, int points)
    {
        for (int i = 1; i < points; ++i)
            if (r.times[1][size_t(i)] < r.times[1][size_t(i - 1)])
                return false;
        return true;
    }
};

TEST_F(UsbStream, BadLostAndRepeatedPacketsCostOnlyThemselves)
{
    ASSERT_TRUE(sim_.Plug(1, "gate pulses period=0.02 width=0.01 high=1 offset=0"));
    Open();
    BoundRequest r(0x10000);
    StopOnExit stop;
    Start(r, devicelink::kind::kStreamGap);
    ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > 10; }, 5000)) << "got " << r.Count(1);
    ASSERT_TRUE(UsbFault("iso-error 20 iso-lost 20 iso-repeat 20"));
    ASSERT_TRUE(WaitUntil([] { return UsbCount("iso-repeated") >= 20 && UsbCount("iso-errors") >= 20; }, 5000));
    const int32_t after = r.Count(1);
    ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > after + 20; }, 5000)) << "got " << r.Count(1);
    EXPECT_GE(UsbCount("iso-lost"), 20);
    const int points = r.Count(1) - 1;
    EXPECT_TRUE(InTimeOrder(r, points)) << "a repeated packet was taken twice";
    for (int i = 0; i < points; ++i)
        ASSERT_TRUE(r.values[1][size_t(i)] == 0 || r.values[1][size_t(i)] == 4095) << r.values[1][size_t(i)];
    EXPECT_EQ(DevStop(), 1);
    EXPECT_EQ(DevGetDriverState(), 1);
}

// What the driver's stream reports through the device API.
DevStreamState StreamState()
{
    DevStreamState state{};
    EXPECT_EQ(DevGetStreamState(&state), 1);
    return state;
}

// Drops the right to real-time priority for this thread and those it starts, as an ordinary user
// has none; true when a raise is then refused.
bool AtNormalPriority()
{
    const rlimit none{0, 0};
    (void)::setrlimit(RLIMIT_RTPRIO, &none);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    if (::syscall(SYS_capget, &header, caps) == 0) {
        caps[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
        (void)::syscall(SYS_capset, &header, caps);
    }
    sched_param p{};
    p.sched_priority = sched_get_priority_min(SCHED_RR);
    return ::pthread_setschedparam(::pthread_self(), SCHED_RR, &p) != 0;
}

TEST_F(UsbStream, FifteenSecondsAtFullRateLoseNoPacketThoughTheThreadIsHeldUp)
{
    ASSERT_TRUE(AtNormalPriority());
    ASSERT_TRUE(sim_.Plug(1, "photogate constant value=0"));
    // The thread that handles the stream's events is held up 8 ms twice a second.
    ASSERT_TRUE(UsbFault("hiccup 8 500"));
    Open();
    BoundRequest r(0x10000);
    StopOnExit stop;
    const long dropped = UsbCount("iso-dropped");
    const long hiccups = UsbCount("hiccups");
    const long empty = UsbCount("iso-zero-length");
    Start(r, devicelink::kind::kStreamGap);
    // A steady signal gives a point every millisecond of the logger's clock: 15,000 in 15 s.
    ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > 15000; }, 40000)) << "got " << r.Count(1);
    const int points = r.Count(1) - 1;
    int holes = 0;
    for (int i = 1; i < points; ++i)
        holes += r.times[1][size_t(i)] - r.times[1][size_t(i - 1)] > 2500 ? 1 : 0;
    EXPECT_EQ(holes, 0);
    const DevStreamState state = StreamState();
    EXPECT_EQ(state.failure, 0);
    EXPECT_EQ(state.lost, 0);
    EXPECT_EQ(state.bad, 0);
    EXPECT_GE(state.packets, 7000);
    EXPECT_EQ(UsbCount("iso-dropped"), dropped);
    // Frame pacing was at work: the logger had nothing to send in about every other frame.
    EXPECT_GT(UsbCount("iso-zero-length"), empty + 5000);
    EXPECT_GE(UsbCount("hiccups"), hiccups + 20);
    EXPECT_EQ(DevStop(), 1);
}

TEST_F(UsbStream, RefusedSubmissionsEndTheStreamWithAnErrorTheCallerSees)
{
    Open();
    EXPECT_GE(UsbCount("alt-settings"), 1);
    ASSERT_TRUE(UsbFault("iso-refuse"));
    BoundRequest r(0x10000);
    StopOnExit stop;
    Start(r, devicelink::kind::kStreamGap);
    ASSERT_TRUE(WaitUntil([] { return StreamState().failure != 0; }, 5000));
    EXPECT_EQ(StreamState().failure, int(devicelink::StreamFailure::Refused));
    EXPECT_GT(UsbCount("iso-refused"), 0);
    EXPECT_EQ(r.Count(1), 0);
    // The link itself is sound, and the logger is told to stop.
    EXPECT_EQ(DevGetDriverState(), 1);
    EXPECT_EQ(DevStop(), 1);
    EXPECT_FALSE(sim_.Device().Streaming());
}

TEST_F(UsbStream, ClosingOrUnpluggingDuringAStreamFreesNothingInFlight)
{
    Open();
    {
        BoundRequest r(0x10000);
        Start(r, devicelink::kind::kStreamGap);
        ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > 100; }, 5000));
        // Interrupted event handling is no failure of the stream.
        ASSERT_TRUE(UsbFault("interrupts 5"));
        const int32_t before = r.Count(1);
        ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > before + 100; }, 5000));
        DevClose();
    }
    EXPECT_EQ(UsbCount("freed-active"), 0);
    EXPECT_EQ(UsbCount("closed-active"), 0);

    Open();
    BoundRequest r(0x10000);
    StopOnExit stop;
    Start(r, devicelink::kind::kStreamGap);
    ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > 100; }, 5000));
    ASSERT_TRUE(UsbFault("unplug"));
    ASSERT_TRUE(WaitUntil([] { return StreamState().failure != 0; }, 5000));
    EXPECT_EQ(StreamState().failure, int(devicelink::StreamFailure::DeviceGone));
    EXPECT_TRUE(WaitUntil([] { return DevGetDriverState() == 0; }, 3000));
    DevClose();
    EXPECT_EQ(UsbCount("freed-active"), 0);
    EXPECT_EQ(UsbCount("closed-active"), 0);
}

TEST_F(UsbStream, TheTraceTellsOpenClaimSettingAndEachSecondOfTheStream)
{
    ::setenv("CORVIK_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    Open();
    {
        BoundRequest r(0x10000);
        StopOnExit stop;
        Start(r, devicelink::kind::kStreamGap);
        ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > 1500; }, 8000));
    }
    DevClose();
    ::unsetenv("CORVIK_TRACE");
    const std::string trace = ::testing::internal::GetCapturedStderr();
    for (const char* line : {"corvik-link: open: logger 1483:7799 found", "claim: interface 0: LIBUSB_SUCCESS",
                             "alternate setting 1 of interface 0", "stream: start", "stream last second: ",
                             " empty, ", "stream stop: "})
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
}

TEST_F(UsbStream, ATriggeredStreamKeepsElevenPointsUntilTheFirstJump)
{
    ASSERT_TRUE(sim_.Plug(1, "gate constant value=0"));
    Open();
    BoundRequest r(0x10000);
    StopOnExit stop;
    const long packets = UsbCount("iso-packets");
    Start(r, devicelink::kind::kStreamTrigger);
    // Well past the warm-up rounds, a steady signal keeps only the pre-trigger window.
    ASSERT_TRUE(WaitUntil([&] { return UsbCount("iso-packets") > packets + 200; }, 5000));
    EXPECT_GT(r.Count(1), 0);
    EXPECT_LE(r.Count(1), 11);
    sim_.Command("signal 1 pulses period=0.02 width=0.01 high=1 offset=0");
    ASSERT_TRUE(WaitUntil([&] { return r.Count(1) > 30; }, 5000)) << "got " << r.Count(1);
    EXPECT_TRUE(InTimeOrder(r, r.Count(1) - 1));
    EXPECT_EQ(DevStop(), 1);
}

}  // namespace
