// The cursor at a terminal, as the program follows it to leave the shell's
// prompt, and a diagnostic, a line of their own.
#include "console.hpp"
#include "support/memory_streams.hpp"
#include "support/stub_system.hpp"
#include "terminal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using folvane::testing::memory_sink;
using namespace std::string_view_literals;
using folvane::testing::memory_source;

constexpr std::string_view prompt = "Enter Upper Range: 978";
constexpr std::string_view result_and_prompt = "ISBN=0306406152\n\nFolvane\nEnter Upper Range: 978";

// One thing that the terminal shows: output, behind typed_ahead bytes typed
// before it and still to be read; or keys read, echoed or not.
struct event {
    bool output;
    std::string_view bytes;
    std::size_t typed_ahead = 0;
    bool echoed = true;
};

event shown(std::string_view bytes, std::size_t typed_ahead = 0)
{
    return {true, bytes, typed_ahead};
}

event typed(std::string_view bytes, bool echoed = true)
{
    return {false, bytes, 0, echoed};
}

struct cursor_case {
    std::string_view what;
    std::vector<event> events;
    bool at_line_start;
};

// The cursor stands where the last byte that the terminal showed left it:
// the keys typed ahead of an output were shown before it, and keys typed
// with the echo off not at all.
const cursor_case cursor_cases[] = {
    {"nothing shown yet", {}, true},
    {"the prompt", {shown(prompt)}, false},
    {"a line typed after the prompt", {shown(prompt), typed("exit\n")}, true},
    {"a word, then Ctrl-D", {shown(prompt), typed("exit")}, false},
    {"a line in reads of a few bytes",
     {shown(prompt), typed("ab"), typed("c\ne"), typed("xit\n")},
     true},
    {"a carriage return alone", {shown(prompt), typed("abc\r")}, false},
    {"a carriage return and a line feed", {shown(prompt), typed("abc\r\n")}, true},
    {"a result and a prompt behind the line",
     {typed("030640615\n"), shown(result_and_prompt)},
     false},
    // As when Enter sends CR LF and the terminal turns the CR into a line feed.
    {"a blank line typed ahead of the prompt",
     {typed("030640615\n"), shown(result_and_prompt, 1), typed("\n")},
     false},
    {"lines typed ahead, read one at a time",
     {shown(prompt, 5), typed("\n"), typed("abc\n")},
     false},
    {"lines typed ahead, then one after the prompt",
     {shown(prompt, 5), typed("\n"), typed("abc\n"), typed("\n")},
     true},
    {"a read of lines typed ahead and after", {shown(prompt, 4), typed("abc\nexit\n")}, true},
    {"a read of a line typed ahead and a word after",
     {shown(prompt, 4), typed("abc\nexit")},
     false},
    {"a later output, with nothing typed ahead of it",
     {shown(prompt, 4), shown(prompt), typed("abc\n")},
     true},
    {"no output at all leaves the count", {shown(prompt, 1), shown(""), typed("\n")}, false},
    {"a line with the echo off", {shown(prompt), typed("exit\n", false)}, false},
    {"output behind lines typed with the echo off",
     {typed("exit\n", false), shown("ISBN=0306406152\n")},
     true},
};

TEST(terminal_cursor, stands_where_the_last_byte_that_the_terminal_showed_left_it)
{
    for (const cursor_case &c : cursor_cases) {
        folvane::terminal_cursor cursor;
        for (const event &e : c.events) {
            if (e.output)
                cursor.output_shown(e.bytes, e.typed_ahead);
            else
                cursor.keys_read(e.bytes, e.echoed);
        }
        EXPECT_EQ(cursor.at_line_start(), c.at_line_start) << c.what;
    }
}

// Keys typed at a terminal, read from text, which wait and echo as a test
// says; a key typed while an output goes out waits once it is written.
class typed_keys final : public folvane::byte_source, public folvane::keyboard {
  public:
    explicit typed_keys(std::string_view text, std::size_t read_size = std::string::npos)
        : source_(text, read_size)
    {
    }
    [[nodiscard]] folvane::io_result read(std::span<char> buffer) override
    {
        const folvane::io_result got = source_.read(buffer);
        last_read_ = got.bytes;
        return got;
    }
    [[nodiscard]] std::size_t bytes_waiting() const override { return waiting; }
    [[nodiscard]] bool echoes() const override { return echo; }
    [[nodiscard]] std::size_t bytes_last_read() const override { return last_read_; }

    std::size_t waiting = 0;
    std::size_t typed_during_output = 0;
    bool echo = true;

  private:
    memory_source source_;
    std::size_t last_read_ = 0;
};

class typing_sink final : public folvane::byte_sink {
  public:
    typing_sink(memory_sink &screen, typed_keys &keys) : screen_(screen), keys_(keys) {}
    [[nodiscard]] int write_all(std::span<const char> bytes) override
    {
        keys_.waiting += keys_.typed_during_output;
        return screen_.write_all(bytes);
    }

  private:
    memory_sink &screen_;
    typed_keys &keys_;
};

void read_all(folvane::byte_source &input)
{
    std::array<char, 64> buffer{};
    while (input.read(buffer).bytes != 0) {
    }
}

// The keys waiting are counted before the output goes out: a key typed
// while it does is shown after it.  A write that fails has shown nothing.
TEST(shown_sink, counts_the_keys_typed_ahead_of_what_it_writes)
{
    memory_sink screen;
    typed_keys keys("\n\n", 1);
    keys.waiting = 1;
    keys.typed_during_output = 1;
    typing_sink typing(screen, keys);
    folvane::terminal_cursor cursor;
    folvane::shown_sink output(typing, &keys, cursor);
    ASSERT_EQ(output.write_all(result_and_prompt), 0);
    folvane::echoed_source input(keys, &keys, cursor);
    std::array<char, 1> key{};
    ASSERT_EQ(input.read(key).bytes, 1u);
    EXPECT_FALSE(cursor.at_line_start()) << "the key typed ahead";
    ASSERT_EQ(input.read(key).bytes, 1u);
    EXPECT_TRUE(cursor.at_line_start()) << "the key typed during the output";

    screen.capacity = screen.text.size();
    EXPECT_EQ(output.write_all(prompt), ENOSPC);
    EXPECT_TRUE(cursor.at_line_start());
}

// The source asks the keyboard whether it echoes; with no keyboard, the
// input is not typed at the output's terminal, and moves no cursor.
TEST(echoed_source, moves_the_cursor_by_keys_that_the_terminal_echoes)
{
    for (const bool echo : {true, false}) {
        typed_keys keys("exit\n");
        keys.echo = echo;
        folvane::terminal_cursor cursor;
        memory_sink screen;
        folvane::shown_sink output(screen, &keys, cursor);
        ASSERT_EQ(output.write_all(prompt), 0);
        folvane::echoed_source input(keys, &keys, cursor);
        read_all(input);
        EXPECT_EQ(cursor.at_line_start(), echo);
    }
    folvane::terminal_cursor cursor;
    memory_sink screen;
    folvane::shown_sink output(screen, nullptr, cursor);
    ASSERT_EQ(output.write_all(prompt), 0);
    memory_source piped("exit\n");
    folvane::echoed_source input(piped, nullptr, cursor);
    read_all(input);
    EXPECT_FALSE(cursor.at_line_start());
}

struct answer_case {
    std::string_view what;
    std::string_view typed; // read after the prompt
    bool echo;
    std::size_t typed_ahead; // of the answer, still to be read
    bool on_a_line_of_its_own;
};

// An answer whose output would stand right behind the keys in the cursor's
// line starts a line of its own: not behind a line typed, nor behind keys
// that the terminal did not show, nor where keys typed ahead of the answer
// were shown last.
const answer_case answer_cases[] = {
    {"a word, then Ctrl-D", "030640615", true, 0, true},
    {"a word and part of the next, then Ctrl-D", "030640615 0804", true, 0, true},
    {"a line", "030640615\n", true, 0, false},
    {"a line ended by CR LF", "030640615\r\n", true, 0, false},
    {"a word ended by CR alone", "030640615\r", true, 0, true},
    {"a word with the echo off", "030640615", false, 0, false},
    {"a word, then keys typed ahead of the answer", "030640615", true, 4, false},
};

TEST(shown_sink, starts_an_answer_behind_the_keys_in_its_line_on_a_line_of_its_own)
{
    for (const answer_case &c : answer_cases) {
        for (std::string_view line_end : {"\n", "\r\n"}) {
            memory_sink screen(line_end);
            typed_keys keys(c.typed);
            keys.echo = c.echo;
            folvane::terminal_cursor cursor;
            folvane::shown_sink output(screen, &keys, cursor);
            ASSERT_EQ(output.write_all(prompt), 0);
            folvane::echoed_source input(keys, &keys, cursor);
            read_all(input);
            keys.waiting = c.typed_ahead;
            ASSERT_EQ(output.write_all(result_and_prompt), 0);
            ASSERT_EQ(output.write_all(result_and_prompt), 0);
            const std::string before = c.on_a_line_of_its_own ? std::string(line_end) : "";
            EXPECT_EQ(screen.text, std::string(prompt) + before + std::string(result_and_prompt) +
                                       std::string(result_and_prompt))
                << c.what;
            EXPECT_FALSE(cursor.at_line_start()) << c.what;
        }
    }
}

// Keys read from another terminal or a pipe move no cursor here, and the
// answer follows the prompt as it does in a file; a failed line end is the
// answer's failure, and shows nothing.
TEST(shown_sink, adds_no_line_end_without_keys_and_reports_a_failed_one)
{
    memory_sink screen;
    folvane::terminal_cursor cursor;
    folvane::shown_sink piped_output(screen, nullptr, cursor);
    ASSERT_EQ(piped_output.write_all(prompt), 0);
    memory_source piped("030640615");
    folvane::echoed_source piped_input(piped, nullptr, cursor);
    read_all(piped_input);
    ASSERT_EQ(piped_output.write_all(result_and_prompt), 0);
    EXPECT_EQ(screen.text, std::string(prompt) + std::string(result_and_prompt));

    memory_sink full;
    typed_keys keys("030640615");
    folvane::terminal_cursor typed_cursor;
    folvane::shown_sink output(full, &keys, typed_cursor);
    ASSERT_EQ(output.write_all(prompt), 0);
    folvane::echoed_source input(keys, &keys, typed_cursor);
    read_all(input);
    full.capacity = full.text.size();
    EXPECT_EQ(output.write_all(result_and_prompt), ENOSPC);
    EXPECT_EQ(full.text, prompt);
    EXPECT_TRUE(typed_cursor.behind_typed_keys(0));
}

// A console that shows what is typed, and whose reads hand out a text whole.
class typing_console final : public folvane::testing::system_stub {
  public:
    explicit typing_console(std::string_view typed) : typed_(typed) {}
    folvane::io_count read(int, void *buffer, std::size_t size) override
    {
        const std::size_t count = std::min(size, typed_.size());
        std::memcpy(buffer, typed_.data(), count);
        typed_.remove_prefix(count);
        return static_cast<folvane::io_count>(count);
    }
    folvane::io_count write(int, const void *, std::size_t size) override
    {
        return static_cast<folvane::io_count>(size);
    }
    [[nodiscard]] bool is_terminal(int) const override { return true; }
    [[nodiscard]] bool echoes(int) const override { return true; }

  private:
    std::string_view typed_;
};

// Where a byte 26 ends the input, as on Windows, the console showed the
// bytes behind it too, the Enter that ended the line among them: the
// cursor follows what the read took, not what it handed on, and the answer
// needs no line end of its own.  Behind a Ctrl-Z and no Enter, as the last
// bytes of a read, the cursor is still in the typed line.
TEST(echoed_source, follows_the_bytes_that_a_byte_26_cut_off)
{
    constexpr folvane::text_conventions windows_text = {"\r\n", true};
    for (const auto &[typed, at_line_start] :
         {std::pair{"030640615\x1a\r\n"sv, true}, std::pair{"030640615\x1a"sv, false}}) {
        const typing_console console(typed);
        folvane::fd_source keys(0, folvane::testing::system_stub::calls, windows_text);
        folvane::terminal_cursor cursor;
        memory_sink screen("\r\n");
        folvane::shown_sink output(screen, &keys, cursor);
        ASSERT_EQ(output.write_all(prompt), 0);
        folvane::echoed_source input(keys, &keys, cursor);
        std::array<char, 64> buffer{};
        EXPECT_EQ(std::string_view(buffer.data(), input.read(buffer).bytes), "030640615");
        EXPECT_EQ(cursor.at_line_start(), at_line_start) << typed;
        EXPECT_EQ(cursor.behind_typed_keys(0), !at_line_start) << typed;
        EXPECT_EQ(input.read(buffer).bytes, 0u) << "after the byte 26";
        EXPECT_EQ(keys.bytes_last_read(), 0u) << "after the byte 26";
    }
}

TEST(leave_line_start, ends_the_line_only_where_the_cursor_is_in_one_and_reports_a_failure)
{
    for (std::string_view line_end : {"\n", "\r\n"}) {
        memory_sink screen(line_end);
        folvane::terminal_cursor cursor;
        EXPECT_EQ(folvane::leave_line_start(screen, cursor), 0);
        EXPECT_EQ(screen.text, "");
        cursor.output_shown(prompt, 0);
        EXPECT_EQ(folvane::leave_line_start(screen, cursor), 0);
        EXPECT_EQ(screen.text, line_end);

        memory_sink full(line_end);
        full.capacity = 0;
        EXPECT_EQ(folvane::leave_line_start(full, cursor), ENOSPC);
    }
}

} // namespace
