#include "console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// The system as the console sees it, one scripted step per read or write: a
// count moves at most that many bytes, a negative value fails with that
// errno.  Waits are counted, and succeed unless a failure is scripted for
// them, in the same way.
struct fake_system {
    std::deque<long> steps;
    std::string readable;
    std::string written;
    std::vector<bool> waits; // for writing or not, in order
    std::deque<int> wait_failures = {};
};

fake_system fake;

long next_step()
{
    const long step = fake.steps.front();
    fake.steps.pop_front();
    return step;
}

folvane::io_count fake_read(int, void *buffer, std::size_t size)
{
    const long step = next_step();
    if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
    }
    const std::size_t count =
        std::min({size, static_cast<std::size_t>(step), fake.readable.size()});
    std::memcpy(buffer, fake.readable.data(), count);
    fake.readable.erase(0, count);
    return static_cast<folvane::io_count>(count);
}

folvane::io_count fake_write(int, const void *buffer, std::size_t size)
{
    const long step = next_step();
    if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
    }
    const std::size_t count = std::min(size, static_cast<std::size_t>(step));
    fake.written.append(static_cast<const char *>(buffer), count);
    return static_cast<folvane::io_count>(count);
}

int fake_wait(int, bool for_writing)
{
    fake.waits.push_back(for_writing);
    if (fake.wait_failures.empty())
        return 0;
    errno = fake.wait_failures.front();
    fake.wait_failures.pop_front();
    return -1;
}

bool fake_is_terminal(int)
{
    return false;
}

void fake_set_binary(int) {}

constexpr folvane::system_calls fake_calls = {fake_read, fake_write, fake_wait, fake_is_terminal,
                                              fake_set_binary};
constexpr folvane::text_conventions posix_text = {"\n", false};
constexpr folvane::text_conventions windows_text = {"\r\n", true};

std::string read_all(folvane::fd_source &source)
{
    std::string text;
    std::array<char, 64> buffer{};
    for (folvane::io_result got; (got = source.read(buffer)).bytes != 0;)
        text.append(buffer.data(), got.bytes);
    return text;
}

TEST(fd_sink, retries_interrupted_and_short_writes)
{
    fake = {{-EINTR, 3, -EINTR, 2, 1000}, "", "", {}};
    folvane::fd_sink sink(1, fake_calls, posix_text);
    EXPECT_EQ(sink.write_all(std::string_view("ISBN=0306406152\n\n")), 0);
    EXPECT_EQ(fake.written, "ISBN=0306406152\n\n");
    EXPECT_TRUE(fake.steps.empty());
}

TEST(fd_sink, reports_the_error_of_a_failed_write)
{
    fake = {{4, -EPIPE}, "", "", {}};
    folvane::fd_sink sink(1, fake_calls, posix_text);
    EXPECT_EQ(sink.write_all(std::string_view("ISBN=0306406152")), EPIPE);
    EXPECT_EQ(fake.written, "ISBN");
}

TEST(fd_source, retries_interrupted_reads_and_reports_end_and_failure)
{
    fake = {{-EINTR, -EINTR, 1000, 1000, -EISDIR}, "030640615\n", "", {}};
    folvane::fd_source source(0, fake_calls, posix_text);
    std::array<char, 64> buffer{};

    const folvane::io_result first = source.read(buffer);
    EXPECT_EQ(first.bytes, 10u);
    EXPECT_EQ(first.error, 0);
    EXPECT_EQ(std::string_view(buffer.data(), first.bytes), "030640615\n");

    const folvane::io_result at_end = source.read(buffer);
    EXPECT_EQ(at_end.bytes, 0u);
    EXPECT_EQ(at_end.error, 0);

    EXPECT_EQ(source.read(buffer).error, EISDIR);
}

// A descriptor left non-blocking says that a call would block; the console
// waits until it is ready, the way it needs, and goes on.
TEST(fd_source_and_sink, wait_on_a_descriptor_that_would_block)
{
    fake = {{-EAGAIN, 1000, -EWOULDBLOCK, 1000}, "030640615\n", "", {}};
    folvane::fd_source source(0, fake_calls, posix_text);
    EXPECT_EQ(read_all(source), "030640615\n");
    EXPECT_EQ(fake.waits, (std::vector<bool>{false, false}));

    fake = {{5, -EAGAIN, -EAGAIN, 1000}, "", "", {}};
    folvane::fd_sink sink(1, fake_calls, posix_text);
    EXPECT_EQ(sink.write_all(std::string_view("ISBN=0306406152")), 0);
    EXPECT_EQ(fake.written, "ISBN=0306406152");
    EXPECT_EQ(fake.waits, (std::vector<bool>{true, true}));
}

// A signal that interrupts the wait is no failure: the call is made again.
// Any other failure of the wait is the call's.
TEST(fd_source_and_sink, retry_a_wait_that_a_signal_interrupted)
{
    fake = {{-EAGAIN, 1000}, "030640615\n", "", {}, {EINTR}};
    folvane::fd_source source(0, fake_calls, posix_text);
    EXPECT_EQ(read_all(source), "030640615\n");

    fake = {{-EAGAIN, 1000}, "", "", {}, {EINTR}};
    folvane::fd_sink sink(1, fake_calls, posix_text);
    EXPECT_EQ(sink.write_all(std::string_view("ISBN=0306406152")), 0);
    EXPECT_EQ(fake.written, "ISBN=0306406152");

    fake = {{-EAGAIN}, "", "", {}, {EBADF}};
    folvane::fd_sink failing(1, fake_calls, posix_text);
    EXPECT_EQ(failing.write_all(std::string_view("ISBN")), EBADF);
}

// A write that takes nothing fails as a full disk does, rather than being
// tried for ever.
TEST(fd_sink, reports_a_write_that_takes_no_byte_as_no_space)
{
    fake = {{3, 0}, "", "", {}};
    folvane::fd_sink sink(1, fake_calls, posix_text);
    EXPECT_EQ(sink.write_all(std::string_view("ISBN=0306406152")), ENOSPC);
    EXPECT_EQ(fake.written, "ISB");
    EXPECT_TRUE(fake.steps.empty());
}

TEST(fd_source, ends_the_input_at_byte_26_only_where_the_platform_says_so)
{
    const std::string input = "030640615\r\n\x1a"
                              "080442957\r\n";
    fake = {{1000, 1000, 1000}, input, "", {}};
    folvane::fd_source posix(0, fake_calls, posix_text);
    EXPECT_EQ(read_all(posix), input);

    // Byte 26 at the start of a read, and in the middle of one; nothing is
    // read after it.
    for (long first_read : {11L, 1000L}) {
        fake = {{first_read, 1000, 1000}, input, "", {}};
        folvane::fd_source windows(0, fake_calls, windows_text);
        EXPECT_EQ(read_all(windows), "030640615\r\n") << first_read;
        EXPECT_EQ(fake.steps.size(), first_read == 11 ? 1u : 2u) << first_read;
    }
}

TEST(fd_sink, ends_lines_as_the_platform_does)
{
    EXPECT_EQ(folvane::fd_sink(1, fake_calls, posix_text).line_end(), "\n");
    EXPECT_EQ(folvane::fd_sink(1, fake_calls, windows_text).line_end(), "\r\n");
}

} // namespace
