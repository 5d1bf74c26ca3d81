// The Windows system calls of the console: the console's answers given by
// the test, since wine has no console to ask, and the C runtime's own
// descriptors, which wine has.
#include "console.hpp"
#include "console_windows.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <io.h>
#include <string_view>
#include <utility>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

int answer = 0;

int answering_isatty(int)
{
    return answer;
}

// _isatty says that a descriptor is a character device, the console among
// them, with any nonzero value (64, say), and no with zero.
TEST(windows_calls, take_any_nonzero_answer_of_isatty_for_a_terminal)
{
    int (*const runtime_isatty)(int) = folvane::runtime_isatty;
    folvane::runtime_isatty = answering_isatty;
    for (const int value : {64, 1, -1, 0}) {
        answer = value;
        EXPECT_EQ(folvane::platform_calls.is_terminal(0), value != 0) << value;
        EXPECT_EQ(folvane::platform_calls.same_terminal(0, 1), value != 0) << value;
    }
    folvane::runtime_isatty = runtime_isatty;
}

struct console_answer {
    bool is_console;
    unsigned long mode;
};

console_answer console;

bool answering_console_mode(int, unsigned long &mode)
{
    mode = console.mode;
    return console.is_console;
}

// The console shows keys as they are typed where its echo bit is set,
// with line input or without; with line input alone, as a prompt for a
// password has it, it shows none.  A descriptor that is no console echoes
// nothing, whatever bits were left in the mode.
TEST(windows_calls, tell_the_echo_by_its_own_bit)
{
    bool (*const console_mode)(int, unsigned long &) = folvane::console_mode;
    folvane::console_mode = answering_console_mode;
    constexpr unsigned long line = ENABLE_LINE_INPUT;
    constexpr unsigned long echo = ENABLE_ECHO_INPUT;
    constexpr unsigned long others = ENABLE_PROCESSED_INPUT | ENABLE_INSERT_MODE;
    for (const auto &[given, echoes] :
         {std::pair{console_answer{true, line | echo | others}, true},
          std::pair{console_answer{true, echo}, true},
          std::pair{console_answer{true, line | others}, false},
          std::pair{console_answer{true, 0}, false},
          std::pair{console_answer{false, line | echo | others}, false}}) {
        console = given;
        EXPECT_EQ(folvane::platform_calls.echoes(0), echoes)
            << "mode " << given.mode << (given.is_console ? "" : ", no console");
    }
    folvane::console_mode = console_mode;
}

// The C runtime's descriptors come in text mode, where a read turns CR LF
// into LF and waits after a CR for the byte that follows it, and a write
// turns LF into CR LF.  The source and the sink set theirs to binary mode,
// so that the bytes are the dialogue's own and a line that ends in CR is
// answered before the next comes: _setmode says which mode it replaces.
TEST(windows_calls, set_the_descriptors_of_the_source_and_the_sink_to_binary_mode)
{
    std::array<int, 2> pipe_fds{};
    ASSERT_EQ(::_pipe(pipe_fds.data(), 4096, _O_TEXT), 0);
    ASSERT_EQ(::_setmode(pipe_fds[0], _O_TEXT), _O_TEXT);
    ASSERT_EQ(::_setmode(pipe_fds[1], _O_TEXT), _O_TEXT);
    {
        const folvane::fd_source source(pipe_fds[0]);
        const folvane::fd_sink sink(pipe_fds[1]);
    }
    EXPECT_EQ(::_setmode(pipe_fds[1], _O_BINARY), _O_BINARY) << "the sink's";
    ASSERT_EQ(::_setmode(pipe_fds[0], _O_BINARY), _O_BINARY) << "the source's";

    // In binary mode, a line that ends in CR is read at once, as it is.
    ASSERT_EQ(::_write(pipe_fds[1], "030640615\r", 10), 10);
    folvane::fd_source source(pipe_fds[0]);
    std::array<char, 64> buffer{};
    const folvane::io_result got = source.read(buffer);
    EXPECT_EQ(std::string_view(buffer.data(), got.bytes), "030640615\r");
    ::_close(pipe_fds[0]);
    ::_close(pipe_fds[1]);
}

} // namespace
