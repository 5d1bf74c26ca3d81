// The console over a scripted system: writes and reads retried after
// signals and short counts, waits on descriptors left non-blocking, failures
// reported, and byte 26 where the platform ends the input with it.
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

bool fake_same_terminal(int, int)
{
    return false;
}

std::size_t fake_bytes_waiting(int)
{
    return 0;
}

bool fake_echoes(int)
{
    return false;
}

void fake_set_binary(int) {}

constexpr folvane::system_calls fake_calls = {
    fake_read,          fake_write,         fake_wait,   fake_is_terminal,
    fake_same_terminal, fake_bytes_waiting, fake_echoes, fake_set_binary};
constexpr folvane::text_conventions posix_text = {"\n", false};
constexpr folvane::text_conventions windows_text = {"\r\n", true};

struct write_case {
    std::string_view what;
    std::deque<long> steps;
    std::deque<int> wait_failures;
    int error;
    std::string_view written;
    std::vector<bool> waits;
};

constexpr std::string_view result = "ISBN=0306406152";

// A descriptor left non-blocking says that a write would block; the sink
// waits until it is ready, and goes on.  A signal that interrupts the wait
// is no failure; any other failure of the wait is the write's.  A write that
// takes nothing fails as a full disk does, rather than being tried for ever.
const write_case write_cases[] = {
    {"interrupted and short writes", {-EINTR, 3, -EINTR, 2, 1000}, {}, 0, result, {}},
    {"a failed write", {4, -EPIPE}, {}, EPIPE, "ISBN", {}},
    {"writes that would block", {5, -EAGAIN, -EAGAIN, 1000}, {}, 0, result, {true, true}},
    {"an interrupted wait", {-EAGAIN, 1000}, {EINTR}, 0, result, {true}},
    {"a failed wait", {-EAGAIN}, {EBADF}, EBADF, "", {true}},
    {"a write that takes no byte", {3, 0}, {}, ENOSPC, "ISB", {}},
};

TEST(fd_sink, writes_every_byte_or_reports_why_not)
{
    for (const write_case &c : write_cases) {
        fake = {c.steps, "", "", {}, c.wait_failures};
        folvane::fd_sink sink(1, fake_calls, posix_text);
        EXPECT_EQ(sink.write_all(result), c.error) << c.what;
        EXPECT_EQ(fake.written, c.written) << c.what;
        EXPECT_EQ(fake.waits, c.waits) << c.what;
        EXPECT_TRUE(fake.steps.empty()) << c.what;
    }
}

struct read_case {
    std::string_view what;
    std::deque<long> steps;
    std::deque<int> wait_failures;
    const folvane::text_conventions &text;
    std::string_view readable;
    std::vector<std::pair<std::string_view, int>> reads; // bytes and error of each
    std::vector<bool> waits;
    std::size_t steps_left = 0;
};

constexpr std::string_view line = "030640615\n";
constexpr std::string_view ended_by_byte_26 = "030640615\r\n\x1a"
                                              "080442957\r\n";

// Reads are made again after a signal, and after a wait where the
// descriptor would block, as writes are.  Byte 26 ends the input where the
// platform says so, at the start of a read or in the middle of one, and
// nothing is read after it.
const read_case read_cases[] = {
    {"interrupted reads, the end, a failure",
     {-EINTR, -EINTR, 1000, 1000, -EISDIR},
     {},
     posix_text,
     line,
     {{line, 0}, {"", 0}, {"", EISDIR}},
     {}},
    {"reads that would block",
     {-EAGAIN, 1000, -EWOULDBLOCK, 1000},
     {},
     posix_text,
     line,
     {{line, 0}, {"", 0}},
     {false, false}},
    {"an interrupted wait",
     {-EAGAIN, 1000, 1000},
     {EINTR},
     posix_text,
     line,
     {{line, 0}, {"", 0}},
     {false}},
    {"a failed wait", {-EAGAIN}, {EBADF}, posix_text, line, {{"", EBADF}}, {false}},
    {"byte 26 on POSIX",
     {1000, 1000},
     {},
     posix_text,
     ended_by_byte_26,
     {{ended_by_byte_26, 0}, {"", 0}},
     {}},
    {"byte 26 at a read's start on Windows",
     {11, 1000, 1000},
     {},
     windows_text,
     ended_by_byte_26,
     {{"030640615\r\n", 0}, {"", 0}},
     {},
     1},
    {"byte 26 in a read on Windows",
     {1000, 1000, 1000},
     {},
     windows_text,
     ended_by_byte_26,
     {{"030640615\r\n", 0}, {"", 0}},
     {},
     2},
};

TEST(fd_source, reads_what_there_is_until_the_end_or_a_failure)
{
    for (const read_case &c : read_cases) {
        fake = {c.steps, std::string(c.readable), "", {}, c.wait_failures};
        folvane::fd_source source(0, fake_calls, c.text);
        std::array<char, 64> buffer{};
        for (const auto &[bytes, error] : c.reads) {
            const folvane::io_result got = source.read(buffer);
            EXPECT_EQ(std::string_view(buffer.data(), got.bytes), bytes) << c.what;
            EXPECT_EQ(got.error, error) << c.what;
        }
        EXPECT_EQ(fake.waits, c.waits) << c.what;
        EXPECT_EQ(fake.steps.size(), c.steps_left) << c.what;
    }
}

} // namespace
