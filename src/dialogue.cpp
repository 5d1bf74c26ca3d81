#include "dialogue.hpp"

#include "digit_words.hpp"
#include "isbn10.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace folvane {
namespace {

// Compared in this order; case counts, and a word must match whole.
constexpr std::array<std::string_view, 6> exit_words = {"exit", "EXIT", "quit",
                                                        "QUIT", "end",  "END"};

// A result line of nine values of up to four characters ("-176") and a
// check character of up to two, then the next title line and prompt.
constexpr std::size_t longest_cycle_output =
    result_start.size() + isbn10_body_size * 4 + 2 + longest_cycle_end;
static_assert(digit_words::room <= longest_cycle_output);
static_assert(input_end_mark.size() == input_end_mark_size);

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

// The decimal text of every byte's digit value, "-176" to "79", padded to
// four bytes so that each is copied whole, and its length.
struct value_text {
    std::array<char, 4> text{};
    std::size_t size = 0;
};

constexpr auto value_texts = [] {
    std::array<value_text, 256> texts{};
    for (std::size_t code = 0; code < texts.size(); ++code) {
        value_text &t = texts[code];
        const int value = digit_value(static_cast<char>(code));
        if (value < 0)
            t.text[t.size++] = '-';
        const int magnitude = value < 0 ? -value : value;
        for (int power : {100, 10})
            if (magnitude >= power)
                t.text[t.size++] = static_cast<char>('0' + magnitude / power % 10);
        t.text[t.size++] = static_cast<char>('0' + magnitude % 10);
    }
    return texts;
}();

char *put(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The result line for any body, then the next title line and prompt.
char *put_result(char *out, isbn10_body body, const digit_words &layout)
{
    out = put(out, result_start);
    for (char c : body) {
        const value_text &value = value_texts[static_cast<unsigned char>(c)];
        std::memcpy(out, value.text.data(), value.text.size());
        out += value.size;
    }
    out = put(out, check_character(isbn10_check_value(body)));
    return put(out, layout.cycle_end());
}

class dialogue {
  public:
    dialogue(byte_source &input, byte_sink &output, dialogue_buffers &buffers)
        : input_(input), output_(output), digit_words_(output.line_end()),
          input_buffer_(buffers.input), output_buffer_(buffers.output)
    {
    }
    dialogue_outcome run();

  private:
    enum class step { more_input, exit_word, end_of_input, write_failed };

    step take(const char *p, const char *end);
    const char *take_digit_words(const char *p, const char *end);
    const char *take_into_slots(const char *p, const char *end);
    void overwrite_slots(char *first);
    step end_of_input();
    step end_word();
    const char *last_room() const;
    bool make_room();
    bool flush();
    dialogue_outcome finish(step last);

    byte_source &input_;
    byte_sink &output_;
    const digit_words digit_words_;
    entry_word word_;
    bool in_word_ = false;
    int write_error_ = 0;
    std::array<char, input_buffer_size + input_end_mark_size> &input_buffer_;
    std::array<char, output_buffer_size> &output_buffer_;
    char *out_ = output_buffer_.data(); // the end of the pending output

    // Digit words' results are written, as long as nothing else is, into
    // slots of the output buffer, each one copy of their layout, from its
    // start up to laid_out_end_: laid out once, filled in many times over.
    char *laid_out_end_ = output_buffer_.data();
    bool in_slots_ = false; // out_ is at a slot, only slots behind it
    word_shape shape_;
};

dialogue_outcome dialogue::run()
{
    out_ = put(out_, digit_words_.title_and_prompt());
    for (;;) {
        if (!flush())
            return finish(step::write_failed);
        const io_result got = input_.read(std::span(input_buffer_).first(input_buffer_size));
        if (got.error != 0)
            return {dialogue_end::read_failed, got.error};
        if (got.bytes == 0)
            return finish(end_of_input());
        char *const end = input_buffer_.data() + got.bytes;
        std::memcpy(end, input_end_mark.data(), input_end_mark.size());
        const step next = take(input_buffer_.data(), end);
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
            if (!make_room())
                return step::write_failed;
            if (const char *rest = take_digit_words(p, end); rest != p) {
                p = rest;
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

// The words from p on whose first nine bytes are digits, each converted
// where it stands in the input and the rest of it skipped, with the white
// space behind it, as far as the output buffer has room: the one loop that
// batch input spends its time in.  It stops before any other word, and
// before a word whose end has not been read yet.
const char *dialogue::take_digit_words(const char *p, const char *const end)
{
    if (in_slots_)
        return take_into_slots(p, end);
    char *out = out_;
    const char *const room_ends = last_room();
    // A copy that no output can overwrite, which the loop need not reload.
    const digit_words words = digit_words_;
    word_shape shape = shape_;
    while (out <= room_ends && words.take<false>(out, p, end, shape)) {
    }
    shape_ = shape;
    out_ = out;
    return p;
}

// Lays out more slots as it goes, a little at a time, since output other
// than digit words' results overwrites them.  Behind out there are only such
// results, each of which has the layout's shape.  Out of line, the loop has
// registers enough for its constants, which g++ otherwise makes again for
// every word: 34 instructions a word, not 36.
[[gnu::noinline]] const char *dialogue::take_into_slots(const char *p, const char *const end)
{
    constexpr std::size_t lay_out_step = 4096;
    char *out = out_;
    const char *const room_ends = last_room();
    const digit_words words = digit_words_;
    word_shape shape = shape_;
    while (out <= room_ends) {
        if (out >= laid_out_end_) {
            const auto left = static_cast<std::size_t>(output_buffer_.end() - out);
            laid_out_end_ = words.lay_out(out, std::min(lay_out_step, left));
        }
        const char *const slots_end =
            std::min<const char *>(room_ends, laid_out_end_ - words.size());
        while (out <= slots_end && words.take<true>(out, p, end, shape)) {
        }
        if (out <= slots_end)
            break; // at a word for the general path
    }
    shape_ = shape;
    out_ = out;
    return p;
}

// After output other than digit words' results from first on.
void dialogue::overwrite_slots(char *first)
{
    in_slots_ = false;
    laid_out_end_ = std::min(laid_out_end_, first);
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
    // A result as long as a slot's is a digit word's, which keeps the slot.
    char *const result = out_;
    out_ = put_result(out_, word_.body, digit_words_);
    if (static_cast<std::size_t>(out_ - result) != digit_words_.size())
        overwrite_slots(result);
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
    if (out_ != output_buffer_.data()) {
        write_error_ = output_.write_all(
            {output_buffer_.data(), static_cast<std::size_t>(out_ - output_buffer_.data())});
        out_ = output_buffer_.data();
    }
    in_slots_ = true;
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
