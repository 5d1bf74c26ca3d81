#include "dialogue.hpp"

#include "dialogue_text.hpp"
#include "digit_words.hpp"
#include "isbn10.hpp"
#include "white_space_search.hpp"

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

// A word's first nine bytes, zeros behind a shorter word, in sixteen: stored
// in one store, and the first eight loaded as one number.
using word_start = std::array<char, sizeof(chunk16)>;

// The sixteen bytes at word, which must be readable, with those from
// length on zeroed: the bytes masked by sixteen of a table of 0xFF bytes
// then zeros, which takes fewer instructions than a comparison of each
// byte's place with the length.
chunk16 start_of_word(const char *word, std::size_t length)
{
    static constexpr auto ones_then_zeros = [] {
        std::array<char, 2 * sizeof(chunk16)> bytes{};
        std::fill_n(bytes.begin(), sizeof(chunk16), '\xFF');
        return bytes;
    }();
    const std::size_t kept = std::min(length, sizeof(chunk16));
    const chunk16 mask = load_sixteen(ones_then_zeros.data() + sizeof(chunk16) - kept);
    return load_sixteen(word) & mask;
}

// Compared as numbers: a word's first eight bytes, zeros behind a shorter
// one, against each exit word's, and the lengths.
bool is_exit_word(const word_start &start, std::uint64_t length)
{
    const std::uint64_t first_eight = load_eight_in_machine_order(start.data());
    for (std::size_t i = 0; i < exit_words.size(); ++i)
        if (length == exit_words[i].size() && first_eight == exit_words_first_eight[i])
            return true;
    return false;
}

// All that the dialogue needs of a word, however long: its start and its
// length.
struct entry_word {
    word_start start{};
    std::uint64_t length = 0;

    // Starts with the bytes from first to last; the sixteen bytes at first
    // must be readable.  They are copied whole, those behind the word
    // zeroed, since a copy of the word's own length takes a call.
    void start_with(const char *first, const char *last)
    {
        const auto count = static_cast<std::size_t>(last - first);
        length = count;
        store_sixteen(start.data(), start_of_word(first, count));
    }

    // Adds the bytes from first to last, which the last read brought.
    void add(const char *first, const char *last)
    {
        const auto count = static_cast<std::size_t>(last - first);
        if (length < isbn10_body_size) {
            const auto filled = static_cast<std::size_t>(length);
            std::memcpy(start.data() + filled, first, std::min(count, isbn10_body_size - filled));
        }
        length += count;
    }

    [[nodiscard]] isbn10_body body() const { return isbn10_body(start.data(), isbn10_body_size); }
};

// The decimal text of every byte's digit value, "-176" to "79", padded to
// four bytes so that each is copied whole, and apart from them their
// lengths, as wide as an offset into the output, so that each is added to
// one straight from the table: one instruction, where a narrower length
// in the text's entry takes g++ two.
struct value_texts_by_code {
    std::array<std::array<char, 4>, 256> texts{};
    std::array<std::size_t, 256> sizes{};
};

constexpr auto value_texts = [] {
    value_texts_by_code table;
    for (std::size_t code = 0; code < table.texts.size(); ++code) {
        std::array<char, 4> &text = table.texts[code];
        std::size_t &size = table.sizes[code];
        const int value = digit_value(static_cast<char>(code));
        if (value < 0)
            text[size++] = '-';
        const int magnitude = value < 0 ? -value : value;
        for (int power : {100, 10})
            if (magnitude >= power)
                text[size++] = static_cast<char>('0' + magnitude / power % 10);
        text[size++] = static_cast<char>('0' + magnitude % 10);
    }
    return table;
}();

// The check character's text, padded to two bytes so that it is copied
// whole, and its length, at each check class.
struct check_text {
    std::array<char, 2> text{};
    std::uint16_t size = 0;
};

// Eleven negative sums in a row and eleven that are not have every
// remainder on division by 11, and so find every class; all the sums of a
// class have its check value (isbn10_check_class).
constexpr auto check_texts = [] {
    std::array<check_text, isbn10_check_classes> texts{};
    for (int sum = -11; sum <= 10; ++sum) {
        const std::string_view check = check_character(isbn10_check_value_of_sum(sum));
        check_text &t = texts[isbn10_check_class(sum)];
        std::ranges::copy(check, t.text.begin());
        t.size = static_cast<std::uint16_t>(check.size());
    }
    return texts;
}();

char *put(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The result line for any word's start, then the next title line and prompt:
// no more than longest_word_output bytes.  In line both in end_word and in
// take_other, where the general path's words come to it: a call costs more
// than its body's copy.
[[gnu::always_inline]] inline char *put_general_result(char *out, const word_start &start,
                                                       const result_layout &layout)
{
    out = put(out, result_start);
    std::size_t at = 0; // behind out, where the next text goes
    for (std::size_t i = 0; i < isbn10_body_size; ++i) {
        const auto code = static_cast<unsigned char>(start[i]);
        std::memcpy(out + at, value_texts.texts[code].data(), value_texts.texts[code].size());
        at += value_texts.sizes[code];
    }
    out += at;
    // Both bytes of the check character's room are written, and the result's
    // end written over the second when it is one byte.
    const int sum = isbn10_weighted_sum(first_eight_in_text_order(load_sixteen(start.data())),
                                        start[isbn10_body_size - 1]);
    const check_text &check = check_texts[isbn10_check_class(sum)];
    std::memcpy(out, check.text.data(), check.text.size());
    return layout.put_result_end(out + check.size);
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
    [[nodiscard]] bool take(const char *p, marked_end input);
    void end_of_input();
    [[nodiscard]] bool end_word(bool may_be_digit_word = true);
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
    digit_words digit_words_;
    entry_word word_;
    // The start of a word that the loop of digit words hands over: a member, not a
    // local, which would cost a stack guard.
    word_start other_{};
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
        if (!take(input_.begin(), input_.marked()))
            return finish();
    }
}

// The end of a word longer than sixteen bytes, from its seventeenth on: out
// of line, since few words are that long, so that the loop of words keeps
// its registers.
[[gnu::noinline]] const char *find_end_of_long_word(const char *p, marked_end input)
{
    return find_white_space(p, input);
}

// A run of white space, out of line for the same reason.
[[gnu::noinline]] const char *skip_run_of_white_space(const char *p, marked_end input)
{
    return skip_white_space(p, input);
}

// The first white space from p on, or end if none comes before it: most
// often among the sixteen bytes at p, which the mark behind the input makes
// readable and holds no white space.
const char *find_word_end(const char *p, marked_end input)
{
    if (const std::size_t at = first_white_space_at(load_sixteen(p)); at < sizeof(chunk16))
        return p + at;
    return find_end_of_long_word(std::min(p + sizeof(chunk16), input.get()), input);
}

// In line where the words end: a call of its own would save and restore
// registers for the calls that it makes only when the output is full or
// the word is a digit word.  A word whose first byte is known to be no
// digit is no digit word, and is spared the test (may_be_digit_word).
[[gnu::always_inline]] inline bool dialogue::end_word(bool may_be_digit_word)
{
    if (is_exit_word(word_.start, word_.length))
        return stop(dialogue_end::exit_word);
    if (!output_.make_room())
        return stop(dialogue_end::write_failed);
    if (!may_be_digit_word || !digit_words::put_if_digit_word(word_.body(), output_))
        output_.compose_text(
            [this](char *out) { return put_general_result(out, word_.start, layout_); });
    return true;
}

// Words run on from one read into the next: a word that reaches the end of
// the input read so far stays in word_ until white space or the end of input
// ends it.
bool dialogue::take(const char *p, marked_end input)
{
    const char *const end = input.get();
    if (in_word_) {
        const char *const word_end = find_word_end(p, input);
        word_.add(p, word_end);
        if (word_end == end)
            return true;
        p = word_end + 1; // past the white space that ended the word
        in_word_ = false;
        if (!end_word())
            return false;
    }
    while (p != end) {
        // Most often what ended the last word was all the white space there
        // is; the mark ends any run at the latest.
        if (is_white_space(*p))
            p = skip_run_of_white_space(p, input);
        if (p == end)
            break;
        // Only a digit starts a digit word: one byte's test spares the
        // others the run's own.  Their output waits for room in end_word.
        const bool may_be_digit_word = is_digit(*p);
        if (may_be_digit_word) {
            if (!output_.make_room())
                return stop(dialogue_end::write_failed);
            if (const char *rest = digit_words_.take(p, input, output_, *this); rest != p) {
                p = rest;
                continue;
            }
        }
        const char *const word_end = find_word_end(p, input);
        word_.start_with(p, word_end);
        if (word_end == end) {
            in_word_ = true;
            break;
        }
        p = word_end + 1;
        if (!end_word(may_be_digit_word))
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

// A word that the loop of digit words hands over, whole where it stands: the same as
// end_word, but that an exit word stops the run before it, to end here.
bool dialogue::take_other(const char *word, const char *word_end)
{
    const auto length = static_cast<std::size_t>(word_end - word);
    store_sixteen(other_.data(), start_of_word(word, length));
    if (is_exit_word(other_, length))
        return false;
    output_.compose_text([this](char *out) { return put_general_result(out, other_, layout_); });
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
