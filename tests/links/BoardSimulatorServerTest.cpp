// The board simulator as a process of its own stays up between the commands of a program that
// runs against it, however it was started: whoever reads its output may stop reading, its
// standard input may be no pipe at all, and the program may close and open its port again.
#include "links/PacketFrame.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Waits end on what they wait for; this only ends a test that would otherwise hang.
constexpr auto kLastResort = std::chrono::seconds(120);

// The server started with its standard input from a pipe held open or from /dev/null, and its
// standard output on a pipe this side reads.
class ServerProcess {
public:
    explicit ServerProcess(bool inputFromNull) {
        int out[2], in[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(in), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inputFromNull)
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        char* argv[] = {const_cast<char*>(testpaths::boardSim), nullptr};
        EXPECT_EQ(posix_spawn(&pid_, testpaths::boardSim, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        output_ = out[0];
        input_ = in[1];
    }
    ~ServerProcess() {
        if (alive()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        closeOutput();
        closeInput();
    }
    // The first line: the device the program is to open.
    std::string readLine() {
        std::string line;
        char c = 0;
        while (waitReadable(output_) && ::read(output_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void closeOutput() {
        if (output_ >= 0)
            ::close(output_);
        output_ = -1;
    }
    void closeInput() {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }
    // Waits for the process to end; whether it did. The deadline only ends a test that would
    // otherwise hang, however loaded the machine is.
    bool ended() {
        const auto until = Clock::now() + kLastResort;
        while (alive() && Clock::now() < until)
            ::usleep(10000);
        return !alive();
    }
    bool alive() {
        if (exited_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            exitStatus_ = status;
            return false;
        }
        return true;
    }
    int exitStatus() const { return exitStatus_; }

    static bool waitReadable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 10000) > 0;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    bool exited_ = false;
    int exitStatus_ = 0;
};

// One command over the device opened afresh, as a program opening its port does; the bytes of
// the acknowledge and the reply.
QByteArray askOnce(const std::string& device, const QByteArray& command) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    const QByteArray packet = packet::frame(command);
    EXPECT_EQ(::write(fd, packet.constData(), size_t(packet.size())), packet.size());
    const QByteArray expected =
        packet::frame(command.left(1) + packet::kAcknowledge) + packet::frame(command.left(1));
    QByteArray got;
    const auto until = Clock::now() + kLastResort;
    while (got.size() < expected.size() && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
    }
    ::close(fd);
    return got;
}

struct Case {
    const char* name;
    bool inputFromNull;
    bool stopReading; // the reader of its output goes away after the device line
};

class BoardSimulatorServer : public ::testing::TestWithParam<Case> {};

TEST_P(BoardSimulatorServer, StaysUpBetweenCommandsOverAReopenedPort) {
    const Case c = GetParam();
    ServerProcess server(c.inputFromNull);
    const std::string device = server.readLine();
    ASSERT_FALSE(device.empty());
    if (c.stopReading)
        server.closeOutput();
    for (const char* command : {"Q", "C1,1", "Q", "}"}) {
        SCOPED_TRACE(command);
        const QByteArray text(command);
        EXPECT_EQ(askOnce(device, text),
                  packet::frame(text.left(1) + packet::kAcknowledge) +
                      packet::frame(text.left(1) + '\r'));
        ASSERT_TRUE(server.alive()) << "exit status " << server.exitStatus();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, BoardSimulatorServer,
                         ::testing::Values(Case{"InputPipeOutputRead", false, false},
                                           Case{"OutputReaderGone", false, true},
                                           Case{"InputFromDevNull", true, false},
                                           Case{"NoPipesAtAll", true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// A pipe on standard input that closes tells the board that whoever started it has gone.
TEST(BoardSimulatorServerEnd, EndsWhenItsInputPipeCloses) {
    ServerProcess server(false);
    ASSERT_FALSE(server.readLine().empty());
    server.closeInput();
    EXPECT_TRUE(server.ended());
    EXPECT_TRUE(WIFEXITED(server.exitStatus()));
}

} // namespace
