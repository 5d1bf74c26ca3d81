// The console over a scripted system: writes and reads retried after
// signals and short counts, waits on descriptors left non-blocking, failures
// reported, and byte 26 where the platform ends the input with it.
#include "console.hpp"
#include "support/stub_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The system as the console sees it, one scripted step per read or write: a
// count moves at most that many bytes, a negative value fails with that
// errno, and a call beyond the script fails as no call that the console makes
// may.  Waits are noted, and succeed unless a failure is scripted for them,
// in the same way.
class fake_system final : public folvane::testing::system_stub {
  public:
    fake_system(std::deque<long> steps, std::string readable, std::deque<int> wait_failures)
        : steps_(std::move(steps)), readable_(std::move(readable)),
          wait_failures_(std::move(wait_failures))
    {
    }

    folvane::io_count read(int, void *buffer, std::size_t size) override
    {
        const long step = next_step();
        if (step < 0)
            return fail(step);
        const std::size_t count =
            std::min({size, static_cast<std::size_t>(step), readable_.size()});
        std::memcpy(buffer, readable_.data(), count);
        readable_.erase(0, count);
        return static_cast<folvane::io_count>(count);
    }

    folvane::io_count write(int, const void *buffer, std::size_t size) override
    {
        const long step = next_step();
        if (step < 0)
            return fail(step);
        const std::size_t count = std::min(size, static_cast<std::size_t>(step));
        written.append(static_cast<const char *>(buffer), count);
        return static_cast<folvane::io_count>(count);
    }

    int wait(int, bool for_writing) override
    {
        waits.push_back(for_writing);
        if (wait_failures_.empty())
            return 0;
        errno = wait_failures_.front();
        wait_failures_.pop_front();
        return -1;
    }

    [[nodiscard]] std::size_t steps_left() const { return steps_.size(); }

    std::string written;
    std::vector<bool> waits; // for writing or not, in order

  private:
    long next_step()
    {
        if (steps_.empty())
            return -ENOTRECOVERABLE;
        const long step = steps_.front();
        steps_.pop_front();
        return step;
    }

    static folvane::io_count fail(long step)
    {
        errno = static_cast<int>(-step);
        return -1;
    }

    std::deque<long> steps_;
    std::string readable_;
    std::deque<int> wait_failures_;
};

constexpr folvane::text_conventions posix_text = {"\n", false};
constexpr folvane::text_conventions windows_text = {"\r\n", true};

// What the console must never do, whatever the calls answer: call again after
// a failure, or after EAGAIN without a wait; and it sets its descriptor to
// binary mode, once.
void expect_calls_kept_to_the_rules(const fake_system &calls, int fd, std::string_view what)
{
    EXPECT_EQ(calls.stray_calls, 0u) << what;
    EXPECT_EQ(calls.retries_without_wait, 0u) << what;
    EXPECT_EQ(calls.set_to_binary, std::vector<int>{fd}) << what;
}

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
    {"a wait that fails for too few descriptors allowed", {-EAGAIN}, {EINVAL}, EINVAL, "", {true}},
    {"a wait that fails for want of memory", {2, -EAGAIN}, {ENOMEM}, ENOMEM, "IS", {true}},
    {"a write that takes no byte", {3, 0}, {}, ENOSPC, "ISB", {}},
};

TEST(fd_sink, writes_every_byte_or_reports_why_not)
{
    for (const write_case &c : write_cases) {
        fake_system calls(c.steps, "", c.wait_failures);
        folvane::fd_sink sink(1, fake_system::calls, posix_text);
        EXPECT_EQ(sink.write_all(result), c.error) << c.what;
        EXPECT_EQ(calls.written, c.written) << c.what;
        EXPECT_EQ(calls.waits, c.waits) << c.what;
        EXPECT_EQ(calls.steps_left(), 0u) << c.what;
        expect_calls_kept_to_the_rules(calls, 1, c.what);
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
    // As poll fails when the limit on open descriptors has been lowered
    // below the one waited on, or the kernel has no memory for the wait:
    // the read fails for good, and the failure stays the wait's.
    {"a wait that fails for too few descriptors allowed",
     {-EAGAIN},
     {EINVAL},
     posix_text,
     line,
     {{"", EINVAL}},
     {false}},
    {"a wait that fails for want of memory, after an interrupted one",
     {-EAGAIN, -EAGAIN},
     {EINTR, ENOMEM},
     posix_text,
     line,
     {{"", ENOMEM}},
     {false, false}},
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
        fake_system calls(c.steps, std::string(c.readable), c.wait_failures);
        folvane::fd_source source(0, fake_system::calls, c.text);
        std::array<char, 64> buffer{};
        for (const auto &[bytes, error] : c.reads) {
            const folvane::io_result got = source.read(buffer);
            EXPECT_EQ(std::string_view(buffer.data(), got.bytes), bytes) << c.what;
            EXPECT_EQ(got.error, error) << c.what;
        }
        EXPECT_EQ(calls.waits, c.waits) << c.what;
        EXPECT_EQ(calls.steps_left(), c.steps_left) << c.what;
        expect_calls_kept_to_the_rules(calls, 0, c.what);
    }
}

} // namespace
