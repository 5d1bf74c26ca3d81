#include "dialogue.hpp"

#include "dialogue_text.hpp"
#include "digit_run.hpp"
#include "isbn10.hpp"
#include "swar.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace folvane {
namespace {

// Compared in this order; case counts, and a word must match whole.
constexpr std::array<std::string_view, 6> exit_words = {"exit", "EXIT", "quit",
                                                        "QUIT", "end",  "END"};

static_assert(std::ranges::all_of(exit_words, [](std::string_view exit_word) {
    return exit_word.size() <= sizeof(std::uint64_t);
}));

// An exit word's bytes as the number that its first eight bytes make in the
// machine's order, zeros behind it, worked out by the compiler for each, so
// that each comparison takes its number as it is, not made again on the
// stack.
constexpr auto exit_words_first_eight = [] {
    std::array<std::uint64_t, exit_words.size()> numbers{};
    std::ranges::transform(exit_words, numbers.begin(), [](std::string_view exit_word) {
        std::array<char, sizeof(std::uint64_t)> bytes{};
        std::ranges::copy(exit_word, bytes.begin());
        return std::bit_cast<std::uint64_t>(bytes);
    });
    return numbers;
}();

// All that the dialogue needs of a word, however long: its first nine bytes,
// with zero bytes behind a shorter word, and its length.
struct entry_word {
    std::array<char, isbn10_body_size> body{};
    std::uint64_t length = 0;

    // Adds the bytes from first to last; the sixteen bytes at first must be
    // readable.  A word's first bytes are copied whole, those behind it
    // zeroed, since a copy of the word's own length takes a call.
    void add(const char *first, const char *last)
    {
        static_assert(marked_input::mark_size >= sizeof(chunk16), "a word's chunk is loaded");
        const auto count = static_cast<std::size_t>(last - first);
        if (length == 0) {
            const chunk16 bytes = first_bytes_of(load_sixteen(first), count);
            std::memcpy(body.data(), &bytes, body.size());
        } else if (length < body.size()) {
            const auto filled = static_cast<std::size_t>(length);
            std::memcpy(body.data() + filled, first, std::min(count, body.size() - filled));
        }
        length += count;
    }

    // Compared as numbers: a word's first eight bytes, zeros behind a
    // shorter one, against each exit word's, and the lengths.
    [[nodiscard]] bool is_exit_word() const
    {
        const std::uint64_t first_eight = load_eight_in_machine_order(body.data());
        for (std::size_t i = 0; i < exit_words.size(); ++i)
            if (length == exit_words[i].size() && first_eight == exit_words_first_eight[i])
                return true;
        return false;
    }
};

// The decimal text of every byte's digit value, "-176" to "79", padded to
// four bytes so that each is copied whole, and its length: eight bytes in
// all, which an index reaches in one scaled address, with the value itself,
// which the weighted sum takes from the same entry.
struct value_text {
    std::array<char, 4> text{};
    std::uint16_t size = 0;
    std::int16_t value = 0;
};

static_assert(sizeof(value_text) == 8);

constexpr auto value_texts = [] {
    std::array<value_text, 256> texts{};
    for (std::size_t code = 0; code < texts.size(); ++code) {
        value_text &t = texts[code];
        const int value = digit_value(static_cast<char>(code));
        t.value = static_cast<std::int16_t>(value);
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

// The result line for any body, then the next title line and prompt: no
// more than longest_word_output bytes.  In line in end_word, where the
// general path's words come to it.
[[gnu::always_inline]] inline char *put_general_result(char *out, isbn10_body body,
                                                       const result_layout &layout)
{
    out = put(out, result_start);
    // The weighted sum as isbn10_check_value works it out, weights 10 down
    // to 2, with each value taken from the entry that its text is copied
    // from: fewer instructions than the sum apart.
    int weighted_sum = 0;
    int weight = static_cast<int>(isbn10_body_size) + 1;
    for (char c : body) {
        const value_text &value = value_texts[static_cast<unsigned char>(c)];
        std::memcpy(out, value.text.data(), value.text.size());
        out += value.size;
        weighted_sum += value.value * weight--;
    }
    // Both bytes of the check character's room are written, and the result's
    // end written over the second when it is one byte.
    const std::string_view check = check_character(isbn10_check_value_of_sum(weighted_sum));
    std::memcpy(out, check.data(), 2);
    return layout.put_result_end(out + check.size());
}

// The same, out of line, for the words that the digit run hands over, so
// that the dialogue's own copy stays in line.
[[gnu::noinline]] char *put_general_result_out_of_line(char *out, isbn10_body body,
                                                       const result_layout &layout)
{
    return put_general_result(out, body, layout);
}

class dialogue final : private other_words {
  public:
    dialogue(byte_source &source, byte_sink &sink, dialogue_buffers &buffers)
        : source_(source), input_(buffers.input), layout_(sink.line_end()),
          output_(sink, buffers.output, layout_)
    {
    }
    [[nodiscard]] dialogue_outcome run();

  private:
    // Each step says whether the dialogue goes on; one that ends it sets
    // end_ to how it ended.
    [[nodiscard]] bool take(const char *p, const char *end);
    void end_of_input();
    [[nodiscard]] bool end_word();
    [[nodiscard]] bool take_other(const char *word, const char *word_end) override;
    [[nodiscard]] bool stop(dialogue_end end)
    {
        end_ = end;
        return false;
    }
    [[nodiscard]] dialogue_outcome finish();

    byte_source &source_;
    marked_input &input_;
    const result_layout layout_;
    output_block output_;
    digit_run digit_words_;
    entry_word word_;
    bool in_word_ = false; // word_ has reached the end of the input read so far
    dialogue_end end_ = dialogue_end::end_of_input; // how the dialogue ended, once it has
};

dialogue_outcome dialogue::run()
{
    output_.put_text(layout_.title_and_prompt());
    for (;;) {
        if (!output_.flush()) {
            end_ = dialogue_end::write_failed;
            return finish();
        }
        const io_result got = input_.fill(source_);
        if (got.error != 0)
            return {dialogue_end::read_failed, got.error};
        if (got.bytes == 0) {
            end_of_input();
            return finish();
        }
        if (!take(input_.begin(), input_.end()))
            return finish();
    }
}

// The searches of white space load sixteen bytes at a time from anywhere
// before the input's end, and rely on the mark to end a run of white space.
static_assert(marked_input::mark_size >= sizeof(chunk16));

// The end of a word longer than sixteen bytes, from its seventeenth on: out
// of line, since few words are that long, so that the loop of words keeps
// its registers.
[[gnu::noinline]] const char *find_end_of_long_word(const char *p, const char *end)
{
    return find_white_space(p, end);
}

// A run of white space, out of line for the same reason.
[[gnu::noinline]] const char *skip_run_of_white_space(const char *p, const char *end)
{
    return skip_white_space(p, end);
}

// The first white space from p on, or end if none comes before it: most
// often among the sixteen bytes at p, which the mark behind the input makes
// readable and holds no white space.
const char *find_word_end(const char *p, const char *end)
{
    if (const std::size_t at = first_white_space_at(load_sixteen(p)); at < sizeof(chunk16))
        return p + at;
    return find_end_of_long_word(std::min(p + sizeof(chunk16), end), end);
}

// Words run on from one read into the next: a word that reaches the end of
// the input read so far stays in word_ until white space or the end of input
// ends it.
bool dialogue::take(const char *p, const char *const end)
{
    while (p != end) {
        if (!in_word_) {
            // Most often what ended the last word was all the white space
            // there is; the mark ends any run at the latest.
            if (is_white_space(*p))
                p = skip_run_of_white_space(p, end);
            if (p == end)
                break;
            if (!output_.make_room())
                return stop(dialogue_end::write_failed);
            if (const char *rest = digit_words_.take(p, input_, output_, *this); rest != p) {
                p = rest;
                continue;
            }
            word_ = entry_word{};
            in_word_ = true;
        }
        const char *const word_end = find_word_end(p, end);
        word_.add(p, word_end);
        if (word_end == end)
            break;
        p = word_end + 1; // past the white space that ended the word
        in_word_ = false;
        if (!end_word())
            return false;
    }
    return true;
}

void dialogue::end_of_input()
{
    if (in_word_) {
        in_word_ = false;
        if (!end_word())
            return;
    }
    end_ = dialogue_end::end_of_input;
}

bool dialogue::end_word()
{
    if (word_.is_exit_word())
        return stop(dialogue_end::exit_word);
    if (!output_.make_room())
        return stop(dialogue_end::write_failed);
    if (!digit_run::put_if_digit_word(word_.body, output_))
        output_.compose_text(
            [this](char *out) { return put_general_result(out, word_.body, layout_); });
    return true;
}

// A word that the digit run hands over, whole where it stands: the same as
// end_word, but that an exit word stops the run before it, to end here.
bool dialogue::take_other(const char *word, const char *word_end)
{
    entry_word other;
    other.add(word, word_end);
    if (other.is_exit_word())
        return false;
    output_.compose_text(
        [&](char *out) { return put_general_result_out_of_line(out, other.body, layout_); });
    return true;
}

dialogue_outcome dialogue::finish()
{
    if (end_ == dialogue_end::write_failed || !output_.flush())
        return {dialogue_end::write_failed, output_.write_error()};
    return {end_};
}

} // namespace

dialogue_outcome run_dialogue(byte_source &input, byte_sink &output, dialogue_buffers &buffers)
{
    dialogue session(input, output, buffers);
    return session.run();
}

} // namespace folvane
