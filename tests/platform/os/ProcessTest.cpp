/*
 * Runs real child programs, mostly /bin/sh with a short script, and checks the status reported for
 * them. os::RunProgram starts a program and hands back its final status in one call; tests that
 * must look at the child in between drive an os::Process through Start, Poll and Wait. The fixture
 * gives each test its own temporary folder, which holds the scripts, output files and flag files
 * that test and child share.
 */
#include "platform/os/Process.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return tmp_.File(name); }
    // The "#!/bin/sh" line lets the system run the file directly, and the permissions call adds
    // the execute right that a start needs. A file without that right fails with EACCES, as
    // plain.txt does below.
    void writeScript(const std::string& name, const std::string& body) const {
        kvtest::WriteFile(path(name), "#!/bin/sh\n" + body + "\n");
        fs::permissions(path(name), fs::perms::owner_all);
    }

    kvtest::TempFolder tmp_{"proc"};
    // Members are initialized in declaration order, so tmp_ has to stay above dir_.
    const std::string dir_ = tmp_.path();
};

using Args = std::vector<std::string>;

TEST_F(ProcessTest, ReportsTheExitCode) {
    EXPECT_TRUE(os::RunProgram("/bin/sh", Args{"-c", "exit 0"}).exitedWith(0));
    const os::ProcessStatus s = os::RunProgram("/bin/sh", Args{"-c", "exit 7"});
    EXPECT_EQ(s.outcome, os::ProcessOutcome::Exited);
    EXPECT_EQ(s.exitCode, 7);
}

// With -c, the shell takes the word after the script as $0 and the rest as $@. printf repeats its
// format for each argument, so out.txt receives its own path first and then one line per argument.
TEST_F(ProcessTest, PassesEveryArgumentVerbatim) {
    // The arguments carry what a shell would split, expand or run; the
    // program must receive them unchanged, one by one.
    const Args args = {"-c", "printf '%s\\n' \"$0\" \"$@\" > \"$0\"", path("out.txt"), "/R", "a b",
        "$(touch " + path("pwned") + ")", "*", "semi;colon", ""};
    ASSERT_TRUE(os::RunProgram("/bin/sh", args).exitedWith(0));
    std::istringstream in(kvtest::ReadFileText(path("out.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Skips "-c" and the script. The last argument is empty and prints a bare line end, which
    // getline still returns as an empty line, so a dropped empty argument would be noticed.
    const std::vector<std::string> expected(args.begin() + 2, args.end());
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(fs::exists(path("pwned")));
}

TEST_F(ProcessTest, ProgramPathIsResolvedCaseInsensitively) {
    // The two exit codes prove both that this script ran and that its argument arrived: 3 for /U,
    // 4 for anything else.
    writeScript("RegPlugin.sh", "[ \"$1\" = /U ] && exit 3; exit 4");
    EXPECT_TRUE(os::RunProgram(dir_ + "\\regplugin.SH", Args{"/U"}).exitedWith(3));
    EXPECT_TRUE(os::RunProgram(dir_ + "/RegPlugin.sh", Args{"/R"}).exitedWith(4));
}

TEST_F(ProcessTest, FailureToStartIsToldApartFromAnExitCode) {
    os::Process p;
    EXPECT_FALSE(p.Start(path("missing"), Args{}));
    EXPECT_EQ(p.status().outcome, os::ProcessOutcome::NotStarted);
    EXPECT_EQ(p.status().error, ENOENT);
    // Waiting on a process that never started returns at once with the same outcome.
    EXPECT_EQ(p.Wait().outcome, os::ProcessOutcome::NotStarted);

    kvtest::WriteFile(path("plain.txt"), "not a program\n");
    const os::ProcessStatus s = os::RunProgram(path("plain.txt"), Args{});
    EXPECT_EQ(s.outcome, os::ProcessOutcome::NotStarted);
    EXPECT_EQ(s.error, EACCES);

    EXPECT_EQ(os::RunProgram(dir_ + "/../x", Args{}).outcome, os::ProcessOutcome::NotStarted);
}

TEST_F(ProcessTest, ReportsADeathBySignal) {
    // $$ is the shell's own process id, so the shell ends itself.
    const os::ProcessStatus s = os::RunProgram("/bin/sh", Args{"-c", "kill -TERM $$"});
    EXPECT_EQ(s.outcome, os::ProcessOutcome::Signaled);
    EXPECT_EQ(s.signal, SIGTERM);
}

TEST_F(ProcessTest, PollSeesARunningProgramUntilItEnds) {
    // The child waits for a flag file, so it is certainly running at the poll.
    os::Process p;
    ASSERT_TRUE(p.Start("/bin/sh", Args{"-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exit 5", path("go")}));
    EXPECT_GT(p.pid(), 0);
    EXPECT_EQ(p.Poll().outcome, os::ProcessOutcome::Running);
    // The refused start must leave the first child alone: the Wait below still collects its exit
    // code 5.
    EXPECT_FALSE(p.Start("/bin/true", Args{})); // one program at a time
    kvtest::WriteFile(path("go"), "");
    EXPECT_TRUE(p.Wait().exitedWith(5));
    // The final status is kept after the child is collected, while the pid goes back to -1.
    EXPECT_TRUE(p.Poll().exitedWith(5));
    EXPECT_EQ(p.pid(), -1);

    // The object can start the next program once the first has ended.
    ASSERT_TRUE(p.Start("/bin/sh", Args{"-c", "exit 1"}));
    EXPECT_TRUE(p.Wait().exitedWith(1));
}

TEST_F(ProcessTest, MovedProcessKeepsTheChild) {
    os::Process a;
    ASSERT_TRUE(a.Start("/bin/sh", Args{"-c", "exit 9"}));
    os::Process b(std::move(a));
    // Reading the moved-from object is intended here: it must have given up the child, so that
    // only b waits for it.
    EXPECT_EQ(a.pid(), -1);
    EXPECT_EQ(a.Wait().outcome, os::ProcessOutcome::NotStarted);
    EXPECT_TRUE(b.Wait().exitedWith(9));
}

} // namespace
