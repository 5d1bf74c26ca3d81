// The console's system calls on Windows, through the C runtime.  Descriptors
// are set to binary mode, so that the bytes are the dialogue's own; the
// platform's text conventions are kept all the same: lines end in CR LF,
// and a Ctrl-Z (byte 26) ends the input, as it did on DOS.

#include "console_windows.hpp"
#include "console.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace folvane {
namespace {

bool console_mode_of(int fd, unsigned long &mode)
{
    DWORD got = 0;
    const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (::GetConsoleMode(console, &got) == 0)
        return false;
    mode = got;
    return true;
}

} // namespace

int (*runtime_isatty)(int fd) = ::_isatty;
bool (*console_mode)(int fd, unsigned long &mode) = console_mode_of;

namespace {

// The C runtime counts in int.
unsigned int clamp(std::size_t size)
{
    return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

io_count read_fd(int fd, void *buffer, std::size_t size)
{
    return ::_read(fd, buffer, clamp(size));
}

io_count write_fd(int fd, const void *buffer, std::size_t size)
{
    return ::_write(fd, buffer, clamp(size));
}

// The C runtime's descriptors always block, so nothing ever waits here.
int wait_fd(int, bool)
{
    errno = EAGAIN;
    return -1;
}

// A character device, the console above all, answers with any nonzero value.
bool is_terminal_fd(int fd)
{
    return runtime_isatty(fd) != 0;
}

// A process has one console at most.
bool same_terminal_fd(int fd, int other)
{
    return is_terminal_fd(fd) && is_terminal_fd(other);
}

// The console shows the keys typed at it only as a read takes them, so none
// that wait to be read has been shown yet.
std::size_t bytes_waiting_fd(int)
{
    return 0;
}

// The echo has a bit of its own in the mode, which a console may clear
// while it still gathers lines: line input alone says nothing of what is
// shown.
bool echoes_fd(int fd)
{
    unsigned long mode = 0;
    return console_mode(fd, mode) && (mode & ENABLE_ECHO_INPUT) != 0;
}

void set_binary_fd(int fd)
{
    ::_setmode(fd, _O_BINARY);
}

} // namespace

const system_calls platform_calls = {read_fd,          write_fd,         wait_fd,   is_terminal_fd,
                                     same_terminal_fd, bytes_waiting_fd, echoes_fd, set_binary_fd};
const text_conventions platform_text = {"\r\n", true};

} // namespace folvane
