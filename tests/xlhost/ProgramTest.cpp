// The xlhost program as a person runs it: the example script against the simulated logger.
#include "tests/support/DevsimFixture.h"
#include "tests/support/UsbStandIn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a command line; its standard output and exit status.
std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string output;
    // popen runs the line through the shell, so callers may use cd, env and quoting; only standard
    // output is read, which is why callers end their lines with 2>&1.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"", -1};
    std::array<char, 4096> buffer{};
    // fread returns 0 at end of output or on error, which ends the loop; each chunk is appended by
    // its byte count, so no terminator is needed.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    // pclose gives a wait status: a normal exit yields its code, while a child ended by a signal
    // is reported as -1.
    const int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(XlhostProgram, ExampleSessionFillsTheSheet)
{
    devsim::testing::InProcessDevsim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    ASSERT_TRUE(sim.Plug(0, "N2H constant value=21.5"));
    const std::string share = std::string(CORVIK_BINARY_DIR) + "/share";
    // Paths are wrapped in single quotes for the shell; the driver is pointed at the simulator on
    // loopback, and the registry directory does not exist.
    const std::string command = "cd '" + share + "' && CORVIK_TRANSPORT=" + corviktest::TestTransport() + " CORVIK_DEVICE_HOST=127.0.0.1 CORVIK_DEVICE_PORT=" +
                                std::to_string(sim.Port()) + " CORVIK_REGISTRY_DIR=/nonexistent-corvik-registry '" +
                                CORVIK_XLHOST_PROGRAM + "' --script '" + CORVIK_SOURCE_DIR +
                                "/tools/xlhost/examples/measure.txt' 2>&1";
    const auto [output, status] = RunCommand(command);
    EXPECT_EQ(status, 0) << output;
    // "R23C0  2\n" includes the newline so that a longer value starting with 2, such as 21, cannot
    // satisfy it.
    for (const char* expected : {"PvExcelInit -> 1", "alert(2): 연결되었습니다.", "PvExcelReadStart -> 1",
                                 "PVAnalyzeData -> 1", "R2C2  \"Temperature(°C)\"", "R23C0  2\n", "xlAutoClose -> 1"})
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
    sim.Stop();

    // Run with no arguments, the program must print its usage and exit with status 2.
    const auto [usage, usageStatus] = RunCommand(std::string("'") + CORVIK_XLHOST_PROGRAM + "' 2>&1");
    EXPECT_EQ(usageStatus, 2);
    EXPECT_NE(usage.find("usage: xlhost --script FILE"), std::string::npos);
}

// xlhost without a display against the simulated logger, running the script text; its output
// and exit status. A host that hangs is ended after a minute.
std::pair<std::string, int> RunScript(devsim::testing::InProcessDevsim& sim, const std::string& script)
{
    // The process id keeps files from separate test processes apart; tests in one process run one
    // after another and each removes its file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("xlhost-script-" + std::to_string(getpid()) + ".txt");
    // The temporary stream is flushed and closed at the end of this statement, before the program
    // reads the file.
    std::ofstream(file) << script;
    const std::string share = std::string(CORVIK_BINARY_DIR) + "/share";
    // env -u drops both display variables so windows have nowhere to show; if timeout ends the
    // host after 60 s, coreutils timeout exits with 124, which fails the status check.
    const auto result = RunCommand("cd '" + share + "' && env -u DISPLAY -u WAYLAND_DISPLAY CORVIK_TRANSPORT=" +
                                   corviktest::TestTransport() + " CORVIK_DEVICE_HOST=127.0.0.1 CORVIK_DEVICE_PORT=" +
                                   std::to_string(sim.Port()) +
                                   " CORVIK_REGISTRY_DIR=/nonexistent-corvik-registry timeout 60 '" +
                                   CORVIK_XLHOST_PROGRAM + "' --script '" + file.string() + "' 2>&1");
    std::filesystem::remove(file);
    return result;
}

class XlhostWithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim_.Start(error)) << error;
        ASSERT_TRUE(sim_.Plug(0, "N2H constant value=21.5"));
    }
    void TearDown() override { sim_.Stop(); }
    devsim::testing::InProcessDevsim sim_;
};

// The snapshot window closed by PvExcelSnapshotToCell leaves nothing of the add-in behind for the
// host's own end.
TEST_F(XlhostWithoutDisplay, SnapshotWindowClosedByACallEndsCleanly)
{
    // The call made after the 3 s wait is what closes the window that PVSnapshotDialog opened.
    const auto [output, status] = RunScript(sim_,
                                            "call xlAutoOpen\n"
                                            "call PVSnapshotDialog 0\n"
                                            "wait 3000\n"
                                            "call PvExcelSnapshotToCell\n");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("PvExcelSnapshotToCell -> 1"), std::string::npos) << output;
}

// With no one to answer them the option windows answer "cancelled" at once, as the measurement
// window does.
TEST_F(XlhostWithoutDisplay, ModalWindowsAnswerCancelledAtOnce)
{
    std::string script = "call xlAutoOpen\n";
    // Rows 3 to 22 give 20 points, with column 0 holding the row and column 1 twice it; for
    // example, R3C0 is 3 and R3C1 is 6.
    for (int row = 3; row < 23; ++row)
        script += "cell R" + std::to_string(row) + "C0 " + std::to_string(row) + "\ncell R" + std::to_string(row) +
                  "C1 " + std::to_string(2 * row) + "\n";
    // Kinds 4, 9 and 10 each open an option window over the same 20 rows, and each must answer 0.
    for (const int kind : {4, 9, 10})
        script += "call PVAnalyzeData 1 15 20 " + std::to_string(kind) + " 5 R3C0:R22C0 R3C1:R22C1\n";
    script += "call PVMeasureDialog 0\n";
    const auto [output, status] = RunScript(sim_, script);
    EXPECT_EQ(status, 0) << output;
    size_t answers = 0;
    // Searching again from at + 1 counts each answer once; three are expected, one for each kind.
    for (size_t at = output.find("PVAnalyzeData -> 0"); at != std::string::npos; at = output.find("PVAnalyzeData -> 0", at + 1))
        ++answers;
    EXPECT_EQ(answers, 3u) << output;
    EXPECT_NE(output.find("PVMeasureDialog -> 0"), std::string::npos) << output;
}

}  // namespace
