// The dialogue: its buffers laid out in the place that the caller gives, the
// entry word across reads, and the order of prompt, read and result.

#include "dialogue.hpp"

#include "dialogue_text.hpp"
#include "digit_words.hpp"
#include "general_path.hpp"
#include "isbn10.hpp"
#include "marked_input.hpp"
#include "other_words.hpp"
#include "output_block.hpp"
#include "white_space_search.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace folvane {
namespace {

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

// What the place of dialogue_buffers holds.
struct buffers_in_place {
    marked_input input;
    alignas(64) output_buffer output;
};

static_assert(sizeof(buffers_in_place) <= dialogue_buffers::size &&
              alignof(buffers_in_place) <= alignof(dialogue_buffers));

class dialogue {
  public:
    dialogue(byte_source &source, byte_sink &sink, buffers_in_place &buffers)
        : source_(source), input_(buffers.input), layout_(sink.line_end()),
          output_(sink, buffers.output, layout_)
    {
    }
    [[nodiscard]] dialogue_outcome converse();

  private:
    // Each step says whether the dialogue goes on; one that ends it sets
    // end_ to how it ended.
    [[nodiscard]] bool take(const char *p, marked_end input);
    void end_of_input();
    [[nodiscard]] bool take_word();
    [[nodiscard]] bool take_word_in_read(const char *word, const char *word_end);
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
    bool in_word_ = false; // word_ has reached the end of the input read so far
    dialogue_end end_ = dialogue_end::end_of_input; // how the dialogue ended, once it has
    // The general path of the words that digit_words hands over, and the
    // check characters and trailers of every word's result there and here.
    other_words others_{layout_};
};

dialogue_outcome dialogue::converse()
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

// A run of white space: out of line, since few runs are longer than the
// white space that ended the last word, so that the loop of words keeps its
// registers.
[[gnu::noinline]] const char *skip_run_of_white_space(const char *p, marked_end input)
{
    return skip_white_space(p, input);
}

// A word kept in word_, which a read cut short or the end of input ended:
// in line where such words end, since a call of its own would save and
// restore registers for the calls that it makes only when the output is
// full or the word is a digit word.
[[gnu::always_inline]] inline bool dialogue::take_word()
{
    if (is_exit_word(word_.start, word_.length))
        return stop(dialogue_end::exit_word);
    if (!output_.make_room())
        return stop(dialogue_end::write_failed);
    if (!digit_words::put_if_digit_word(word_.body(), output_))
        output_.compose_text(
            [this](char *out) { return put_general_result(out, word_.start, others_.checks()); });
    return true;
}

// A word whose end the read holds.  digit_words has taken every digit word
// whose end the read holds, as far as there is room, and room was made for
// one: this is none.  One of nine bytes or more is no exit word, and its
// result is written from its bytes where they stand, with no start made; a
// shorter one's from its start, with the zeros' texts written at once.
[[gnu::always_inline]] inline bool dialogue::take_word_in_read(const char *word,
                                                               const char *word_end)
{
    static_assert(longest_exit_word < isbn10_body_size);
    const auto length = static_cast<std::size_t>(word_end - word);
    const bool is_short = length < isbn10_body_size;
    if (is_short) {
        word_.start_with(word, word_end);
        if (is_exit_word(word_.start, length))
            return stop(dialogue_end::exit_word);
    }
    if (!output_.make_room())
        return stop(dialogue_end::write_failed);
    output_.compose_text([this, word, length, is_short](char *out) {
        if (is_short)
            return put_short_general_result(out, word_.start, length, others_.checks());
        return put_general_result(out, isbn10_body(word, isbn10_body_size), others_.checks());
    });
    return true;
}

// Words go on from one read into the next: a word that reaches the end of
// the input read so far stays in word_ until white space or the end of input
// ends it.
bool dialogue::take(const char *p, marked_end input)
{
    const char *const end = input.get();
    if (in_word_) {
        const char *const word_end = find_white_space(p, input);
        word_.add(p, word_end);
        if (word_end == end)
            return true;
        p = word_end + 1; // past the white space that ended the word
        in_word_ = false;
        if (!take_word())
            return false;
    }
    while (p != end) {
        // Most often what ended the last word was all the white space there
        // is; the mark ends any run at the latest, and only a run can reach
        // the end.
        if (is_white_space(*p)) {
            p = skip_run_of_white_space(p, input);
            if (p == end)
                break;
        }
        // Only a digit starts a digit word: one byte's test spares the
        // others digit_words' own.  Their output waits for room in
        // take_word_in_read.
        if (is_digit(*p)) {
            if (!output_.make_room())
                return stop(dialogue_end::write_failed);
            if (const char *rest = digit_words_.take(p, input, output_, others_); rest != p) {
                p = rest;
                continue;
            }
        }
        const char *const word = p;
        const char *const word_end = find_white_space(p, input);
        if (word_end == end) {
            word_.start_with(word, word_end);
            in_word_ = true;
            break;
        }
        p = word_end + 1;
        if (!take_word_in_read(word, word_end))
            return false;
    }
    return true;
}

void dialogue::end_of_input()
{
    if (in_word_) {
        in_word_ = false;
        if (!take_word())
            return;
    }
    end_ = dialogue_end::end_of_input;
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
    // Made in place, and left there: nothing in it needs destroying.
    auto *const in_place = ::new (static_cast<void *>(buffers.bytes.data())) buffers_in_place;
    dialogue session(input, output, *in_place);
    return session.converse();
}

} // namespace folvane
