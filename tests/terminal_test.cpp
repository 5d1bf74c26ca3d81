// The cursor at a terminal, as the program follows it to leave the shell's
// prompt a line of its own.
#include "support/memory_streams.hpp"
#include "terminal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

namespace {

using folvane::testing::memory_sink;
using folvane::testing::memory_source;

// What the terminal shows of one dialogue, typed in reads of the given
// sizes, and whether the cursor is then at a line's start.
bool ends_at_line_start(std::string_view typed, std::size_t read_size, std::string_view written)
{
    folvane::terminal_cursor cursor;
    memory_source keys(typed, read_size);
    memory_sink screen;
    folvane::echoed_source input(keys, &cursor);
    folvane::shown_sink output(screen, cursor);
    EXPECT_EQ(output.write_all(written), 0);
    std::array<char, 64> buffer{};
    while (input.read(buffer).bytes != 0) {
    }
    return cursor.at_line_start();
}

TEST(terminal_cursor, follows_the_last_bytes_that_passed_over_it)
{
    // A line typed after the prompt and ended with Enter leaves the cursor
    // at a line's start; a prompt written after it, or Ctrl-D before Enter,
    // does not.
    EXPECT_TRUE(ends_at_line_start("exit\n", 64, "Enter Upper Range: 978"));
    EXPECT_FALSE(ends_at_line_start("", 64, "Enter Upper Range: 978"));
    EXPECT_FALSE(ends_at_line_start("exit", 64, "Enter Upper Range: 978"));
    EXPECT_TRUE(ends_at_line_start("abc\nexit\n", 3, "Enter Upper Range: 978"));

    folvane::terminal_cursor cursor;
    memory_sink screen;
    folvane::shown_sink output(screen, cursor);
    ASSERT_EQ(output.write_all(std::string_view("ISBN=0306406152\n\n")), 0);
    EXPECT_TRUE(cursor.at_line_start());
    ASSERT_EQ(output.write_all(std::string_view("Enter Upper Range: 978")), 0);
    EXPECT_FALSE(cursor.at_line_start());
    // A write that fails has shown nothing.
    screen.capacity = screen.text.size();
    EXPECT_EQ(output.write_all(std::string_view("\n")), ENOSPC);
    EXPECT_FALSE(cursor.at_line_start());
}

// Input that is not typed at a terminal is not echoed, and moves no cursor.
TEST(terminal_cursor, ignores_input_that_no_terminal_echoes)
{
    folvane::terminal_cursor cursor;
    memory_source keys("exit\n");
    memory_sink screen;
    folvane::echoed_source input(keys, nullptr);
    folvane::shown_sink output(screen, cursor);
    ASSERT_EQ(output.write_all(std::string_view("Enter Upper Range: 978")), 0);
    std::array<char, 64> buffer{};
    EXPECT_EQ(input.read(buffer).bytes, 5u);
    EXPECT_FALSE(cursor.at_line_start());
}

TEST(leave_line_start, ends_the_line_only_where_the_cursor_is_in_one_and_reports_a_failure)
{
    for (std::string_view line_end : {"\n", "\r\n"}) {
        memory_sink screen(line_end);
        folvane::terminal_cursor cursor;
        EXPECT_EQ(folvane::leave_line_start(screen, cursor), 0);
        EXPECT_EQ(screen.text, "");
        cursor.passed_over(std::string_view("Enter Upper Range: 978"));
        EXPECT_EQ(folvane::leave_line_start(screen, cursor), 0);
        EXPECT_EQ(screen.text, line_end);

        memory_sink full(line_end);
        full.capacity = 0;
        EXPECT_EQ(folvane::leave_line_start(full, cursor), ENOSPC);
    }
}

} // namespace
