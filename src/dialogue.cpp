#include "dialogue.hpp"

#include "isbn10.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace folvane
{
namespace
{

constexpr std::string_view title_and_prompt = "Folvane\nEnter Upper Range: 978";
constexpr std::string_view result_start = "ISBN=";
constexpr std::string_view result_end = "\n\n";

// Compared in this order; case counts, and a word must match whole.
constexpr std::array<std::string_view, 6> exit_words = {"exit", "EXIT", "quit",
                                                        "QUIT", "end",  "END"};

// A result line of nine values of up to four characters ("-176") and a
// check character of up to two, then the next title line and prompt.
constexpr std::size_t longest_cycle_output =
    result_start.size() + isbn10_body_size * 4 + 2 + result_end.size() + title_and_prompt.size();

constexpr bool is_white_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Nine digits and the white space that ends them: the word almost every
// input is made of, converted without copying it first.
bool starts_with_digit_word(const char *p)
{
    return std::all_of(p, p + isbn10_body_size, is_digit) && is_white_space(p[isbn10_body_size]);
}

// All that the dialogue needs of a word, however long: its first nine bytes,
// with zero bytes behind a shorter word, and its length.
struct entry_word {
    std::array<char, isbn10_body_size> body{};
    std::uint64_t length = 0;

    void add(const char *first, const char *last)
    {
        if (length < body.size()) {
            const auto room = body.size() - length;
            const auto count = std::min(room, static_cast<std::size_t>(last - first));
            std::memcpy(body.data() + length, first, count);
        }
        length += static_cast<std::uint64_t>(last - first);
    }

    bool is_exit_word() const
    {
        if (length > body.size())
            return false;
        const std::string_view word(body.data(), length);
        return std::ranges::find(exit_words, word) != exit_words.end();
    }
};

char *put(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char *put_result(char *out, isbn10_body body)
{
    out = put(out, result_start);
    for (char c : body)
        out = std::to_chars(out, out + 4, digit_value(c)).ptr;
    out = put(out, check_character(isbn10_check_value(body)));
    out = put(out, result_end);
    return put(out, title_and_prompt);
}

class dialogue
{
  public:
    dialogue(byte_source &input, byte_sink &output) : input_(input), output_(output) {}
    dialogue_outcome run();

  private:
    enum class step { more_input, exit_word, end_of_input, write_failed };

    step take(const char *p, const char *end);
    step end_of_input();
    step end_word();
    bool make_room();
    bool flush();
    dialogue_outcome finish(step last);

    byte_source &input_;
    byte_sink &output_;
    entry_word word_;
    bool in_word_ = false;
    int write_error_ = 0;
    std::size_t pending_ = 0;
    std::array<char, input_buffer_size> input_buffer_;
    std::array<char, output_buffer_size> output_buffer_;
};

dialogue_outcome dialogue::run()
{
    pending_ = static_cast<std::size_t>(put(output_buffer_.data(), title_and_prompt) -
                                        output_buffer_.data());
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

// Words run on from one chunk into the next: a word that reaches the end of
// the chunk stays in word_ until white space or the end of input ends it.
dialogue::step dialogue::take(const char *p, const char *const end)
{
    while (p != end) {
        if (!in_word_) {
            p = std::find_if_not(p, end, is_white_space);
            if (p == end)
                break;
            if (end - p > static_cast<std::ptrdiff_t>(isbn10_body_size) &&
                starts_with_digit_word(p)) {
                if (!make_room())
                    return step::write_failed;
                pending_ = static_cast<std::size_t>(
                    put_result(output_buffer_.data() + pending_, isbn10_body(p, isbn10_body_size)) -
                    output_buffer_.data());
                p += isbn10_body_size + 1;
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
    pending_ = static_cast<std::size_t>(put_result(output_buffer_.data() + pending_, word_.body) -
                                        output_buffer_.data());
    return step::more_input;
}

bool dialogue::make_room()
{
    return output_buffer_.size() - pending_ >= longest_cycle_output || flush();
}

bool dialogue::flush()
{
    if (pending_ == 0)
        return true;
    write_error_ = output_.write_all({output_buffer_.data(), pending_});
    pending_ = 0;
    return write_error_ == 0;
}

dialogue_outcome dialogue::finish(step last)
{
    if (last == step::write_failed || !flush())
        return {dialogue_end::write_failed, write_error_};
    return {last == step::exit_word ? dialogue_end::exit_word : dialogue_end::end_of_input};
}

} // namespace

dialogue_outcome run_dialogue(byte_source &input, byte_sink &output)
{
    dialogue session(input, output);
    return session.run();
}

} // namespace folvane
