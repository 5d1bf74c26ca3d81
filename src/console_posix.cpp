// The console's system calls on POSIX systems, where text is bytes: lines
// end in a line feed, and no byte ends the input.

#include "console.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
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

// Two descriptors of one terminal are of one device, however each was opened.
bool same_terminal_fd(int fd, int other)
{
    struct stat one {};
    struct stat two {};
    return is_terminal_fd(fd) && is_terminal_fd(other) && ::fstat(fd, &one) == 0 &&
           ::fstat(other, &two) == 0 && one.st_rdev == two.st_rdev;
}

// At a terminal that gathers lines, the bytes of the lines that were ended.
std::size_t bytes_waiting_fd(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool echoes_fd(int fd)
{
    termios settings{};
    return ::tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

void set_binary_fd(int) {}

} // namespace

const system_calls platform_calls = {read_fd,          write_fd,         wait_fd,   is_terminal_fd,
                                     same_terminal_fd, bytes_waiting_fd, echoes_fd, set_binary_fd};
const text_conventions platform_text = {"\n", false};

} // namespace folvane
