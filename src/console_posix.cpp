// The console's system calls on POSIX systems, where text is bytes: lines
// end in a line feed, and no byte ends the input.

#include "console.hpp"

#include <poll.h>
#include <unistd.h>

namespace folvane {
namespace {

io_count read_fd(int fd, void *buffer, std::size_t size)
{
    return ::read(fd, buffer, size);
}

io_count write_fd(int fd, const void *buffer, std::size_t size)
{
    return ::write(fd, buffer, size);
}

int wait_fd(int fd, bool for_writing)
{
    pollfd ready{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    return ::poll(&ready, 1, -1) < 0 ? -1 : 0;
}

bool is_terminal_fd(int fd)
{
    return ::isatty(fd) == 1;
}

void set_binary_fd(int) {}

} // namespace

const system_calls platform_calls = {read_fd, write_fd, wait_fd, is_terminal_fd, set_binary_fd};
const text_conventions platform_text = {"\n", false};

} // namespace folvane
