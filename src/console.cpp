// The console's source and sink over file descriptors, common to every
// platform: the retries, the short writes and byte 26.

#include "console.hpp"

#include <cerrno>
#include <cstring>

namespace folvane {
namespace {

// Whether a call that failed is to be made again: after a signal, or once a
// descriptor left non-blocking is ready.  Otherwise errno says why not.
bool retry(const system_calls &calls, int fd, bool for_writing)
{
    if (errno == EINTR)
        return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    return calls.wait(fd, for_writing) == 0 || errno == EINTR;
}

} // namespace

fd_source::fd_source(int fd, const system_calls &calls, const text_conventions &text)
    : fd_(fd), calls_(calls), ctrl_z_ends_input_(text.ctrl_z_ends_input)
{
    calls_.set_binary(fd_);
}

io_result fd_source::read(std::span<char> buffer)
{
    last_read_ = 0;
    if (ended_by_ctrl_z_)
        return {0, 0};
    io_count got;
    while ((got = calls_.read(fd_, buffer.data(), buffer.size())) < 0)
        if (!retry(calls_, fd_, false))
            return {0, errno};
    auto count = static_cast<std::size_t>(got);
    last_read_ = count;
    if (ctrl_z_ends_input_) {
        if (const void *z = std::memchr(buffer.data(), '\x1a', count)) {
            count = static_cast<std::size_t>(static_cast<const char *>(z) - buffer.data());
            ended_by_ctrl_z_ = true;
        }
    }
    return {count, 0};
}

fd_sink::fd_sink(int fd, const system_calls &calls, const text_conventions &text)
    : fd_(fd), calls_(calls), line_end_(text.line_end)
{
    calls_.set_binary(fd_);
}

// A write that takes nothing of what it is given would be tried for ever:
// like a full disk, it is no space left on the device.
int fd_sink::write_all(std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const io_count put = calls_.write(fd_, bytes.data(), bytes.size());
        if (put > 0)
            bytes = bytes.subspan(static_cast<std::size_t>(put));
        else if (put == 0)
            return ENOSPC;
        else if (!retry(calls_, fd_, true))
            return errno;
    }
    return 0;
}

} // namespace folvane
