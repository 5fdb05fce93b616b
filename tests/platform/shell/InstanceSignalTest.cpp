/*
 * Tests named signals that travel over Unix stream sockets kept in a runtime folder. The fixture
 * points XDG_RUNTIME_DIR at a temporary folder, so a test can inspect the socket files, plant a
 * stale one or connect by hand. The pointer from Listen holds the listener: while it lives,
 * RequestRaise reaches it, and dropping it removes the socket. The callback runs from the message
 * pump, so a test that counts raises has to pump or drain before it looks at the counter.
 */
#include "platform/shell/InstanceSignal.h"

#include "TestSupport.h"
#include "platform/shell/ShellTestSupport.h"
#include "support/ThreadedSuites.h"

#include <filesystem>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

KV_THREADED_SUITE(InstanceSignalTest);

namespace {

namespace fs = std::filesystem;

class InstanceSignalTest : public kvtest::ShellTest {
protected:
    InstanceSignalTest() : runtime_("signal"), env_("XDG_RUNTIME_DIR", runtime_.path()) {}

    // Directory order is unspecified, so callers use the count, and look at entry 0 only after
    // checking that it is the sole one.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(runtime_.path())) names.push_back(entry.path().filename());
        return names;
    }

    // A socket file at the path with nobody listening, as a copy that died
    // leaves behind.
    static void MakeStaleSocket(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // A failed ASSERT here returns from this helper only; the calling test carries on.
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, because copy() writes no terminator: the last byte has to stay zero from
        // the initializer.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        // bind() creates the file, and closing the descriptor does not remove it. Without
        // listen(), a later connect is refused.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    // Declared before env_, whose initializer needs this folder's path. Destruction runs the other
    // way, so the variable's scope ends before the folder's.
    kvtest::TempFolder runtime_;
    kvtest::ScopedEnv env_;
};

TEST_F(InstanceSignalTest, RaiseRunsTheCallbackThroughThePump) {
    int raised = 0;
    auto signal = shell::InstanceSignal::Listen("Kelvoria-Guard", [&] { ++raised; });
    ASSERT_NE(signal, nullptr);
    EXPECT_TRUE(shell::InstanceSignal::IsListening("Kelvoria-Guard"));

    EXPECT_TRUE(shell::InstanceSignal::RequestRaise("Kelvoria-Guard"));
    EXPECT_EQ(raised, 0); // not before the pump runs it
    // One pump is enough: the raise is already queued when RequestRaise returns.
    EXPECT_TRUE(shell::PumpMessage());
    EXPECT_EQ(raised, 1);

    EXPECT_TRUE(shell::InstanceSignal::RequestRaise("Kelvoria-Guard"));
    EXPECT_TRUE(shell::PumpMessage());
    EXPECT_EQ(raised, 2);

    // Another name is another signal.
    EXPECT_FALSE(shell::InstanceSignal::RequestRaise("kelvoria-guard"));
}

TEST_F(InstanceSignalTest, SocketIsPrivateAndGoesWithTheListener) {
    auto signal = shell::InstanceSignal::Listen("Guard", [] {});
    ASSERT_NE(signal, nullptr);
    const std::string path = runtime_.File("signal-Guard.sock");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask drops the file type bits. 0600 leaves read and write to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    signal.reset();
    EXPECT_NE(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(shell::InstanceSignal::IsListening("Guard"));
    EXPECT_FALSE(shell::InstanceSignal::RequestRaise("Guard"));
}

TEST_F(InstanceSignalTest, NobodyListening) {
    EXPECT_FALSE(shell::InstanceSignal::IsListening("Nobody"));
    EXPECT_FALSE(shell::InstanceSignal::RequestRaise("Nobody"));
    // An empty name is refused on both sides, and none of these failed requests may leave a
    // message behind.
    EXPECT_FALSE(shell::InstanceSignal::RequestRaise(""));
    EXPECT_EQ(shell::InstanceSignal::Listen("", [] {}), nullptr);
    EXPECT_FALSE(shell::PeekMessage());
}

TEST_F(InstanceSignalTest, SecondListenerUnderTheSameNameIsRefused) {
    auto first = shell::InstanceSignal::Listen("Guard", [] {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shell::InstanceSignal::Listen("Guard", [] {}), nullptr);
    // The refused one did not take the first one's socket away.
    EXPECT_TRUE(shell::InstanceSignal::RequestRaise("Guard"));
    Drain();
}

TEST_F(InstanceSignalTest, StaleSocketIsReplaced) {
    MakeStaleSocket(runtime_.File("signal-Guard.sock"));
    EXPECT_FALSE(shell::InstanceSignal::IsListening("Guard"));
    int raised = 0;
    auto signal = shell::InstanceSignal::Listen("Guard", [&] { ++raised; });
    ASSERT_NE(signal, nullptr);
    EXPECT_TRUE(shell::InstanceSignal::RequestRaise("Guard"));
    Drain();
    EXPECT_EQ(raised, 1);
}

TEST_F(InstanceSignalTest, SomethingElseAtThePathIsLeftAlone) {
    const std::string path = runtime_.File("signal-Guard.sock");
    ASSERT_TRUE(kvtest::WriteFile(path, "data"));
    EXPECT_EQ(shell::InstanceSignal::Listen("Guard", [] {}), nullptr);
    EXPECT_EQ(kvtest::ReadFileText(path), "data");
}

TEST_F(InstanceSignalTest, NamesStayInsideTheFolder) {
    // The 300-character name exceeds sun_path, so it cannot be used unchanged. The others would
    // leave the folder or need a subfolder if pasted into a path.
    const std::string names[] = {"../outside", "a/b", "..", "/tmp/x", std::string(300, 'n')};
    for (const std::string& name : names) {
        int raised = 0;
        auto signal = shell::InstanceSignal::Listen(name, [&] { ++raised; });
        ASSERT_NE(signal, nullptr) << name;
        const auto entries = Entries();
        ASSERT_EQ(entries.size(), 1u) << name;
        EXPECT_EQ(entries[0].find('/'), std::string::npos);
        EXPECT_EQ(entries[0].rfind("signal-", 0), 0u) << entries[0];
        EXPECT_TRUE(shell::InstanceSignal::RequestRaise(name)) << name;
        Drain();
        EXPECT_EQ(raised, 1) << name;
        // Dropped by hand, since the folder must be seen empty before the iteration ends.
        signal.reset();
        // The one socket it made was in the folder, and it went with it.
        EXPECT_TRUE(Entries().empty()) << name;
    }
}

TEST_F(InstanceSignalTest, DistinctNamesGetDistinctSockets) {
    auto a = shell::InstanceSignal::Listen("a/b", [] {});
    // If the slash became %2F and the percent sign stayed as it is, both names would give one
    // file, and this Listen would return null while the first is alive.
    auto b = shell::InstanceSignal::Listen("a%2Fb", [] {});
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
}

TEST_F(InstanceSignalTest, WrongRequestIsNotARaise) {
    int raised = 0;
    auto signal = shell::InstanceSignal::Listen("Guard", [&] { ++raised; });
    ASSERT_NE(signal, nullptr);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = runtime_.File("signal-Guard.sock");
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that ends the
    // test program.
    ASSERT_EQ(::send(fd, "RAISX\n", 6, MSG_NOSIGNAL), 6);
    char answer[4] = {};
    EXPECT_EQ(::recv(fd, answer, sizeof answer, 0), 0); // closed without an answer
    ::close(fd);
    // A proper request afterwards is still served.
    EXPECT_TRUE(shell::InstanceSignal::RequestRaise("Guard"));
    Drain();
    // One, not two: only the proper request counted.
    EXPECT_EQ(raised, 1);
}

} // namespace
