// The Windows system calls of the console, with the C runtime's answers
// given by the test: wine has no console to ask.
#include "console.hpp"
#include "console_windows.hpp"

#include <gtest/gtest.h>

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

} // namespace
