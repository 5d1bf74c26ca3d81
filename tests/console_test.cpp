#include "console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

namespace {

// The system as the console sees it, one scripted step per call: a count
// moves at most that many bytes, a negative value fails with that errno.
struct fake_system {
    std::deque<long> steps;
    std::string readable;
    std::string written;
};

fake_system fake;

long next_step()
{
    const long step = fake.steps.front();
    fake.steps.pop_front();
    return step;
}

ssize_t fake_read(int, void *buffer, std::size_t size)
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
    return static_cast<ssize_t>(count);
}

ssize_t fake_write(int, const void *buffer, std::size_t size)
{
    const long step = next_step();
    if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
    }
    const std::size_t count = std::min(size, static_cast<std::size_t>(step));
    fake.written.append(static_cast<const char *>(buffer), count);
    return static_cast<ssize_t>(count);
}

constexpr folvane::system_calls fake_calls = {fake_read, fake_write};

TEST(fd_sink, retries_interrupted_and_short_writes)
{
    fake = {{-EINTR, 3, -EINTR, 2, 1000}, "", ""};
    folvane::fd_sink sink(1, fake_calls);
    EXPECT_EQ(sink.write_all(std::string_view("ISBN=0306406152\n\n")), 0);
    EXPECT_EQ(fake.written, "ISBN=0306406152\n\n");
    EXPECT_TRUE(fake.steps.empty());
}

TEST(fd_sink, reports_the_error_of_a_failed_write)
{
    fake = {{4, -EPIPE}, "", ""};
    folvane::fd_sink sink(1, fake_calls);
    EXPECT_EQ(sink.write_all(std::string_view("ISBN=0306406152")), EPIPE);
    EXPECT_EQ(fake.written, "ISBN");
}

TEST(fd_source, retries_interrupted_reads_and_reports_end_and_failure)
{
    fake = {{-EINTR, -EINTR, 1000, 1000, -EISDIR}, "030640615\n", ""};
    folvane::fd_source source(0, fake_calls);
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

} // namespace
