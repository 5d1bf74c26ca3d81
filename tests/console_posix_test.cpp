// The POSIX system calls of the console, on real descriptors: a pipe left
// non-blocking, and terminals.
#include "console.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> reads{0};

folvane::io_count counted_read(int fd, void *buffer, std::size_t size)
{
    ++reads;
    return folvane::platform_calls.read(fd, buffer, size);
}

// A wait that returned at once would spin on a non-blocking input that has
// nothing in it, a read and a wait after another until the bytes come.  The
// bytes come a while after the first read, and the wait must have blocked
// until then.
TEST(posix_calls, wait_until_a_non_blocking_input_has_bytes)
{
    std::array<int, 2> pipe_fds{};
    ASSERT_EQ(::pipe(pipe_fds.data()), 0);
    const int status = ::fcntl(pipe_fds[0], F_GETFL);
    ASSERT_EQ(::fcntl(pipe_fds[0], F_SETFL, status | O_NONBLOCK), 0);
    folvane::system_calls calls = folvane::platform_calls;
    calls.read = counted_read;
    reads = 0;
    std::thread writer([&pipe_fds] {
        while (reads == 0)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(::write(pipe_fds[1], "030640615\n", 10), 10);
        ::close(pipe_fds[1]);
    });
    folvane::fd_source source(pipe_fds[0], calls);
    std::array<char, 64> buffer{};
    const folvane::io_result got = source.read(buffer);
    writer.join();
    ::close(pipe_fds[0]);
    EXPECT_EQ(std::string_view(buffer.data(), got.bytes), "030640615\n");
    EXPECT_LE(reads, 3) << "reads until the bytes came";
}

// With the limit on open descriptors lowered below the one waited on, as
// another program may do to a running one, poll fails with EINVAL: the wait
// fails, at once, and a read that waits on an empty non-blocking input fails
// with it rather than try again for ever.  In a child of its own, whose limit
// goes down and which an alarm ends should the wait block or the read spin.
TEST(posix_calls, fail_a_wait_that_poll_refuses_and_the_read_that_waits)
{
    std::array<int, 2> pipe_fds{};
    ASSERT_EQ(::pipe(pipe_fds.data()), 0);
    const int status = ::fcntl(pipe_fds[0], F_GETFL);
    ASSERT_EQ(::fcntl(pipe_fds[0], F_SETFL, status | O_NONBLOCK), 0);
    const auto refused_wait_and_read = [&pipe_fds] {
        ::alarm(10);
        // Made, and a member read, while descriptors can still be opened:
        // the sanitizer build checks an object's type through a pipe of its
        // own the first time, and would find none with the limit at 0.
        folvane::fd_source source(pipe_fds[0]);
        if (source.bytes_last_read() != 0)
            std::_Exit(5);
        rlimit none{};
        ::getrlimit(RLIMIT_NOFILE, &none);
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0)
            std::_Exit(2);
        errno = 0;
        if (folvane::platform_calls.wait(pipe_fds[0], false) != -1 || errno != EINVAL)
            std::_Exit(3);
        std::array<char, 64> buffer{};
        const folvane::io_result got = source.read(buffer);
        std::_Exit(got.bytes == 0 && got.error == EINVAL ? 0 : 4);
    };
    EXPECT_EXIT(refused_wait_and_read(), ::testing::ExitedWithCode(0), "");
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

// A new pseudo-terminal: its controlling side and the terminal's own.
struct terminal {
    int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    int own = -1;
    terminal()
    {
        if (controller >= 0 && ::grantpt(controller) == 0 && ::unlockpt(controller) == 0)
            own = ::open(::ptsname(controller), O_RDWR | O_NOCTTY);
    }
    terminal(const terminal &) = delete;
    terminal &operator=(const terminal &) = delete;
    ~terminal()
    {
        ::close(own);
        ::close(controller);
    }
};

TEST(posix_calls, tell_one_terminal_from_another_and_from_a_pipe)
{
    const terminal one;
    const terminal other;
    ASSERT_GE(one.own, 0);
    ASSERT_GE(other.own, 0);
    const int again = ::dup(one.own);
    std::array<int, 2> pipe_fds{};
    ASSERT_EQ(::pipe(pipe_fds.data()), 0);
    const folvane::system_calls &calls = folvane::platform_calls;
    EXPECT_TRUE(calls.is_terminal(one.own));
    EXPECT_FALSE(calls.is_terminal(pipe_fds[0]));
    EXPECT_TRUE(calls.same_terminal(one.own, again));
    EXPECT_FALSE(calls.same_terminal(one.own, other.own));
    EXPECT_FALSE(calls.same_terminal(one.own, pipe_fds[0]));
    EXPECT_FALSE(calls.same_terminal(pipe_fds[0], pipe_fds[0]));
    for (const int fd : {again, pipe_fds[0], pipe_fds[1]})
        ::close(fd);
}

// A terminal that gathers lines has the bytes of the lines ended waiting,
// not those of a line still being typed; it echoes keys until told not to.
TEST(posix_calls, tell_the_keys_waiting_at_a_terminal_and_whether_it_echoes_them)
{
    const terminal keys;
    ASSERT_GE(keys.own, 0);
    const folvane::system_calls &calls = folvane::platform_calls;
    EXPECT_EQ(calls.bytes_waiting(keys.own), 0u);
    ASSERT_EQ(::write(keys.controller, "abc\n\nde", 7), 7);
    ::tcdrain(keys.controller);
    for (int tries = 0; calls.bytes_waiting(keys.own) == 0 && tries < 1000; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(calls.bytes_waiting(keys.own), 5u);

    EXPECT_TRUE(calls.echoes(keys.own));
    termios settings{};
    ASSERT_EQ(::tcgetattr(keys.own, &settings), 0);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ASSERT_EQ(::tcsetattr(keys.own, TCSANOW, &settings), 0);
    EXPECT_FALSE(calls.echoes(keys.own));
}

} // namespace
