// What the README and the user guide tell a user to type to the simulated logger works as
// written: every command line option the README names starts the program, and every console
// command either shows is taken, the plugged sensor identified as the measurement program would.
#include "tests/support/DevsimFixture.h"
#include "tests/support/SensorDetection.h"
#include "tests/support/TestCatalogue.h"

#include "devicelink/sensor/CNI2CSensor.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

namespace {

using corviktest::WaitUntil;

// The code spans of a document's section on the simulated logger, up to its next heading.
std::vector<std::string> SimulatorSpans(const char* file = "README.md", const char* heading = "## The simulated logger")
{
    std::ifstream in(std::string(CORVIK_SOURCE_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t start = all.find(heading);
    if (start == std::string::npos)
        return {};
    const size_t end = all.find("\n#", start + 1);
    const std::string section = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> spans;
    const std::regex span("`([^`\\n]+)`");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), span); it != std::sregex_iterator(); ++it)
        spans.push_back((*it)[1]);
    return spans;
}

bool IsConsoleCommand(const std::string& span)
{
    static const std::vector<std::string> verbs = {"plug", "pull", "replug", "signal", "disconnect", "hello",
                                                   "stop", "fault", "status", "quit", "delivery", "read-reply"};
    const std::string verb = span.substr(0, span.find(' '));
    return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
}

TEST(ReadmeSimulator, EveryOptionItNamesStartsTheProgram)
{
    std::vector<std::vector<std::string>> runs = {{"--scenario", std::string(CORVIK_SOURCE_DIR) + "/resources/devsim/classroom.ini"}};
    for (const std::string& span : SimulatorSpans()) {
        if (span.rfind("-", 0) != 0)
            continue;
        std::istringstream words(span);
        std::string option, value;
        words >> option >> value;
        if (option == "--port")
            continue;   // every run here is on --port 0
        if (value.empty()) {
            runs.push_back({option});
            continue;
        }
        for (size_t from = 0; from <= value.size();) {
            const size_t bar = std::min(value.find('|', from), value.size());
            runs.push_back({option, value.substr(from, bar - from)});
            from = bar + 1;
        }
    }
    ASSERT_GE(runs.size(), 7u) << "the README names --fast, -v and the four delivery shapes";
    for (const auto& args : runs) {
        devsim::testing::DevsimProcess sim;
        std::string error;
        EXPECT_TRUE(sim.Start(CORVIK_DEVSIM_PROGRAM, args, error)) << args[0] << ": " << error;
        EXPECT_EQ(sim.Stop(), 0) << args[0];
    }
    EXPECT_EQ(std::system((std::string(CORVIK_DEVSIM_PROGRAM) + " --help >/dev/null").c_str()), 0);
}

// Runs `commands` in order on a fresh simulated logger of `scenario` (a file of resources/devsim,
// empty for none) with the program's sensor object beside it: each must be taken, and each
// plugged sensor identified.
void RunConsoleCommands(const std::vector<std::string>& commands, const std::string& scenario)
{
    std::string error;
    const auto devsim = devsim::testing::ScenarioDevsim(scenario, error);
    ASSERT_TRUE(devsim) << error;
    devsim::testing::InProcessDevsim& sim = *devsim;
    std::mutex mutex;
    std::vector<std::string> log;
    sim.Server().SetLogger([&](const std::string& line) {
        std::lock_guard lock(mutex);
        log.push_back(line);
    });
    ASSERT_TRUE(sim.Start(error)) << error;
    sim.PointDriverHere();
    auto sensor = std::make_unique<devicelink::CNI2CSensor>();
    ASSERT_EQ(sensor->LoadSensorXml(corviktest::ProjectCataloguePath()), 1);
    ASSERT_EQ(sensor->LoadCatalogue(), 1);

    // Each command, then "status" as a marker that the server has run it.
    size_t statusLines = 0;
    const auto run = [&](const std::string& command) {
        sim.Command(command);
        sim.Command("status");
        ++statusLines;
        return WaitUntil([&] {
            std::lock_guard lock(mutex);
            return size_t(std::count_if(log.begin(), log.end(), [](const std::string& l) {
                       return l.rfind("status word", 0) == 0;
                   })) >= statusLines;
        }, 2000);
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        if (command == "quit")
            continue;   // last, below
        ASSERT_TRUE(run(command));
        if (command.rfind("plug ", 0) == 0) {
            const int channel = command[5] - '0';
            ASSERT_TRUE(corviktest::DetectPluggedSensors(*sensor, 1u << channel)) << "the program identifies it";
            EXPECT_EQ(sensor->connected(channel), 1);
        }
    }
    {
        std::lock_guard lock(mutex);
        for (const std::string& line : log) {
            // A refused command is logged as "<verb>: why".
            const std::string head = line.substr(0, line.find(':'));
            const bool refused = head.find(' ') == std::string::npos && IsConsoleCommand(head);
            EXPECT_FALSE(refused || line.rfind("unknown command", 0) == 0) << line;
        }
    }
    sensor.reset();
    sim.Command("quit");
    sim.Stop();
}

TEST(ReadmeSimulator, EveryConsoleCommandItShowsIsTakenAndThePluggedSensorIdentified)
{
    std::vector<std::string> readme = SimulatorSpans();
    std::erase_if(readme, [](const std::string& span) { return !IsConsoleCommand(span); });
    ASSERT_GE(readme.size(), 10u);
    ASSERT_EQ(readme.front().rfind("plug ", 0), 0u);
    {
        SCOPED_TRACE("README.md");
        RunConsoleCommands(readme, "");
    }
    std::vector<std::string> guide = SimulatorSpans("docs/USER_GUIDE.md", "## Trying it without a logger");
    std::erase_if(guide, [](const std::string& span) { return !IsConsoleCommand(span); });
    ASSERT_GE(guide.size(), 7u);
    SCOPED_TRACE("docs/USER_GUIDE.md");
    RunConsoleCommands(guide, "classroom.ini");
}

}  // namespace
