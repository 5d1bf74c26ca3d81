#include "dialogue.hpp"

#include "isbn10.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace folvane {
namespace {

constexpr std::string_view title = "Folvane";
constexpr std::string_view prompt = "Enter Upper Range: 978";
constexpr std::string_view result_start = "ISBN=";
constexpr std::size_t longest_line_end = 2; // CR LF

// Compared in this order; case counts, and a word must match whole.
constexpr std::array<std::string_view, 6> exit_words = {"exit", "EXIT", "quit",
                                                        "QUIT", "end",  "END"};

// The end of a result line, its empty line and the next title line and prompt.
constexpr std::size_t longest_cycle_end = 3 * longest_line_end + title.size() + prompt.size();

// A result line of nine values of up to four characters ("-176") and a
// check character of up to two, then the next title line and prompt.
constexpr std::size_t longest_cycle_output =
    result_start.size() + isbn10_body_size * 4 + 2 + longest_cycle_end;

constexpr bool is_white_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Nine digits and the white space behind them: the word that almost every
// input is made of, converted without first being copied.  A byte is a digit
// when its high nibble is 3 and adding 6 carries nothing out of its low
// nibble; neither step can carry into the next byte.
bool starts_with_digit_word(const char *p, const char *end)
{
    if (end - p <= static_cast<std::ptrdiff_t>(isbn10_body_size))
        return false;
    constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t threes = 0x3030303030303030;
    constexpr std::uint64_t sixes = 0x0606060606060606;
    std::uint64_t first_eight;
    std::memcpy(&first_eight, p, sizeof first_eight);
    return (first_eight & high_nibbles) == threes &&
           ((first_eight + sixes) & high_nibbles) == threes && p[8] >= '0' && p[8] <= '9' &&
           is_white_space(p[9]);
}

// All that the dialogue needs of a word, however long: its first nine bytes,
// with zero bytes behind a shorter word, and its length.
struct entry_word {
    std::array<char, isbn10_body_size> body{};
    std::uint64_t length = 0;

    void add(const char *first, const char *last)
    {
        const auto count = static_cast<std::size_t>(last - first);
        if (length < body.size()) {
            const auto filled = static_cast<std::size_t>(length);
            std::memcpy(body.data() + filled, first, std::min(count, body.size() - filled));
        }
        length += count;
    }

    bool is_exit_word() const
    {
        if (length > body.size())
            return false;
        const std::string_view word(body.data(), static_cast<std::size_t>(length));
        return std::ranges::find(exit_words, word) != exit_words.end();
    }
};

char *put(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The output of a nine-digit word, "ISBN=", the digits and a one-byte check
// character, then the cycle's end in the output's line ends: laid out once,
// so that a result is a copy and two stores.  The title line and prompt and
// the cycle's end are read from the same text.
class result_layout {
  public:
    static constexpr std::size_t digits_at = result_start.size();
    static constexpr std::size_t check_at = digits_at + isbn10_body_size;
    static constexpr std::size_t capacity = check_at + 1 + longest_cycle_end;

    explicit result_layout(std::string_view line_end)
    {
        char *out = put(text_.data(), result_start) + isbn10_body_size + 1;
        for (std::string_view part : {line_end, line_end, title, line_end, prompt})
            out = put(out, part);
        size_ = static_cast<std::size_t>(out - text_.data());
        title_at_ = check_at + 1 + 2 * line_end.size();
    }

    // Writes a nine-digit result.  It copies the whole capacity, whatever the
    // line end, so that the copy is of a fixed size.
    char *put_digit_result(char *out, isbn10_body digits) const
    {
        std::memcpy(out, text_.data(), capacity);
        std::memcpy(out + digits_at, digits.data(), digits.size());
        out[check_at] = check_character(isbn10_digit_check_value(digits)).front();
        return out + size_;
    }

    std::string_view cycle_end() const
    {
        return {text_.data() + check_at + 1, size_ - check_at - 1};
    }
    std::string_view title_and_prompt() const
    {
        return {text_.data() + title_at_, size_ - title_at_};
    }

  private:
    std::array<char, capacity> text_{};
    std::size_t size_;
    std::size_t title_at_;
};

// The result line for any body, then the next title line and prompt.
char *put_result(char *out, isbn10_body body, const result_layout &layout)
{
    out = put(out, result_start);
    for (char c : body)
        out = std::to_chars(out, out + 4, digit_value(c)).ptr;
    out = put(out, check_character(isbn10_check_value(body)));
    return put(out, layout.cycle_end());
}

class dialogue {
  public:
    dialogue(byte_source &input, byte_sink &output, dialogue_buffers &buffers)
        : input_(input), output_(output), layout_(output.line_end()), input_buffer_(buffers.input),
          output_buffer_(buffers.output)
    {
    }
    dialogue_outcome run();

  private:
    enum class step { more_input, exit_word, end_of_input, write_failed };

    step take(const char *p, const char *end);
    const char *take_digit_words(const char *p, const char *end);
    step end_of_input();
    step end_word();
    const char *last_room() const;
    bool make_room();
    bool flush();
    dialogue_outcome finish(step last);

    byte_source &input_;
    byte_sink &output_;
    const result_layout layout_;
    entry_word word_;
    bool in_word_ = false;
    int write_error_ = 0;
    std::array<char, input_buffer_size> &input_buffer_;
    std::array<char, output_buffer_size> &output_buffer_;
    char *out_ = output_buffer_.data(); // the end of the pending output
};

dialogue_outcome dialogue::run()
{
    out_ = put(out_, layout_.title_and_prompt());
    for (;;) {
        if (!flush())
            return finish(step::write_failed);
        const io_result got = input_.read(input_buffer_);
        if (got.error != 0)
            return {dialogue_end::read_failed, got.error};
        if (got.bytes == 0)
            return finish(end_of_input());
        const step next = take(input_buffer_.data(), input_buffer_.data() + got.bytes);
        if (next != step::more_input)
            return finish(next);
    }
}

// Words run on from one read into the next: a word that reaches the end of
// the input read so far stays in word_ until white space or the end of input
// ends it.
dialogue::step dialogue::take(const char *p, const char *const end)
{
    while (p != end) {
        if (!in_word_) {
            p = std::find_if_not(p, end, is_white_space);
            if (p == end)
                break;
            if (starts_with_digit_word(p, end)) {
                if (!make_room())
                    return step::write_failed;
                p = take_digit_words(p, end);
                continue;
            }
            word_ = entry_word{};
            in_word_ = true;
        }
        const char *const word_end = std::find_if(p, end, is_white_space);
        word_.add(p, word_end);
        p = word_end;
        if (p == end)
            break;
        in_word_ = false;
        const step next = end_word();
        if (next != step::more_input)
            return next;
    }
    return step::more_input;
}

// The run of nine-digit words from p on, each with one white-space byte
// behind it, as far as the output buffer has room: the one loop that batch
// input spends its time in.
const char *dialogue::take_digit_words(const char *p, const char *const end)
{
    char *out = out_;
    const char *const room_ends = last_room();
    // A copy that no output can overwrite, which the loop need not reload.
    const result_layout layout = layout_;
    do {
        out = layout.put_digit_result(out, isbn10_body(p, isbn10_body_size));
        p += isbn10_body_size + 1;
    } while (out <= room_ends && starts_with_digit_word(p, end));
    out_ = out;
    return p;
}

dialogue::step dialogue::end_of_input()
{
    if (!in_word_)
        return step::end_of_input;
    in_word_ = false;
    const step last = end_word();
    return last == step::more_input ? step::end_of_input : last;
}

dialogue::step dialogue::end_word()
{
    if (word_.is_exit_word())
        return step::exit_word;
    if (!make_room())
        return step::write_failed;
    out_ = put_result(out_, word_.body, layout_);
    return step::more_input;
}

// The furthest that pending output may reach with room left behind it for
// the longest output of a cycle.
const char *dialogue::last_room() const
{
    return output_buffer_.data() + output_buffer_.size() - longest_cycle_output;
}

bool dialogue::make_room()
{
    return out_ <= last_room() || flush();
}

bool dialogue::flush()
{
    if (out_ == output_buffer_.data())
        return true;
    write_error_ = output_.write_all(
        {output_buffer_.data(), static_cast<std::size_t>(out_ - output_buffer_.data())});
    out_ = output_buffer_.data();
    return write_error_ == 0;
}

dialogue_outcome dialogue::finish(step last)
{
    if (last == step::write_failed || !flush())
        return {dialogue_end::write_failed, write_error_};
    return {last == step::exit_word ? dialogue_end::exit_word : dialogue_end::end_of_input};
}

} // namespace

dialogue_outcome run_dialogue(byte_source &input, byte_sink &output, dialogue_buffers &buffers)
{
    dialogue session(input, output, buffers);
    return session.run();
}

} // namespace folvane
