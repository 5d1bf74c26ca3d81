// The output collected before it is written, and the slots in it that digit
// words' results are written into.
#pragma once

#include "byte_stream.hpp"
#include "chunk.hpp"
#include "dialogue_text.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace folvane {

// Output collected before it is written, unless a read comes first.  A Linux
// pipe holds 64 KiB: more makes a write block halfway, less costs more
// system calls (doc/speed.md).
inline constexpr std::size_t output_buffer_size = std::size_t{64} * 1024;

// The output, and behind it what the last word's output may store beyond
// itself (word_output_reach), which is never written out.
using output_buffer =
    std::array<char, output_buffer_size + word_output_reach - longest_word_output>;

// How a result is written into its slot.
enum class slot_fill {
    // The slot holds a copy of the layout, or an earlier result: only the
    // digits, the check character and the bytes behind it are written.
    into_copy,
    // The slot holds only the layout's first bytes, which the result before
    // it wrote: the rest of the result is written, and the next slot's
    // first bytes behind it.
    chained,
    // As chained, where other text has given the block's slots up already:
    // the one kind of writer that goes on behind other text, which then
    // leaves the block as it is.
    chained_after_text,
};

class output_block;

// The layout's bytes that a result stores, made once for every result.
struct slot_bytes {
    // The bytes of a chained result that the stores of the word and of the
    // bytes behind the check character do not reach: the layout's from
    // tail_at on, and the sixteen that end with the next slot's first bytes.
    static constexpr std::size_t tail_at = result_layout::check_at + 1 + sizeof(chunk16);
    static constexpr std::size_t end_before = sizeof(chunk16) - result_layout::digits_at;
    // The two reach the longest result's trailer, and even the shortest's,
    // with no line end at all, starts behind its digits.
    static_assert(tail_at + sizeof(chunk16) + end_before >=
                  result_layout::check_at + 1 + longest_result_trailer);
    static_assert(result_layout::check_at + 1 + title.size() + prompt.size() - end_before >=
                  result_layout::check_at);

    explicit slot_bytes(const result_layout &layout);

    std::size_t size = 0;
    chunk16 after_check{};
    chunk16 tail{};
    chunk16 into_next{};
};

// Writes digit words' results one behind the other into the output block's
// next slots.  A loop is handed one by value and keeps it in locals, so that
// its pointers and the layout's bytes that it stores stay in registers; the
// block alone makes one, and learns from it where the results end.
template <slot_fill fill>
class slot_writer {
  public:
    // Whether results can go on behind other text with a writer of this
    // kind, through put_text: only where other text has given the slots up
    // already, since a text gives them up.  Where it has not, the first text
    // ends the pass, and the dialogue puts it; so a pass need not test, at
    // every text, whether the block still has slots to give up.
    static constexpr bool goes_on_after_text = fill == slot_fill::chained_after_text;

    // Whether the next result has room, and whether the next two have.
    [[nodiscard]] bool has_room() const { return next_ <= last_; }
    [[nodiscard]] bool has_room_for_two() const
    {
        return reinterpret_cast<std::uintptr_t>(next_) + size_ <=
               reinterpret_cast<std::uintptr_t>(last_);
    }

    // Writes the result of a word whose first nine bytes are digits, given
    // its first sixteen bytes, into the next slot: the sixteen bytes over
    // the digits, the layout's sixteen behind the check character over the
    // seven of them that do not belong there, then the check character,
    // which check_of gives for the sixteen bytes and the digits where they
    // now lie.  Fewer stores than the nine digits alone, which take two and
    // a merge.  check_of reads the ninth digit back from the slot: one load,
    // where both compilers, knowing what they stored there, would take it
    // out of the vector register through the stack (an empty asm hides that
    // here), and where a read from the input would cost a copy of the
    // input's pointer, which the loop has moved on by then.
    template <class Check>
    [[gnu::always_inline]] void put(chunk16 first_sixteen, Check check_of)
    {
        store_sixteen(next_ + result_layout::digits_at, first_sixteen);
        __asm__("" : "+r"(next_));
        const char check = check_of(first_sixteen, next_ + result_layout::digits_at);
        store_sixteen(next_ + result_layout::check_at + 1, after_check_);
        if constexpr (fill != slot_fill::into_copy) {
            store_sixteen(next_ + slot_bytes::tail_at, tail_);
            store_sixteen(next_ + size_ - slot_bytes::end_before, into_next_);
        }
        next_[result_layout::check_at] = check;
        next_ += size_;
    }

    // Writes any text but a digit word's result at the next slot's place,
    // as the block's compose_text does, and goes on with chained results
    // behind it, in a block whose slots are given up.  There is room for
    // one word's output, and write finds a result's start there already
    // (result_start), which the last result, text or the writer's start
    // wrote as the next slot's first bytes; it stores the next one behind
    // its text in turn, as the general path's results do, within
    // word_output_reach.
    template <class Write>
    void put_text(Write write);

    // Gives the block back the end of the results written.
    void hand_back(output_block &output) const;

  private:
    friend class output_block;

    slot_writer(char *next, const char *last, const slot_bytes &bytes)
        : next_(next), last_(last), size_(bytes.size), after_check_(bytes.after_check),
          tail_(bytes.tail), into_next_(bytes.into_next)
    {
    }

    char *next_;
    const char *last_;
    std::size_t size_;
    chunk16 after_check_;
    chunk16 tail_{};
    chunk16 into_next_{};
};

// The pending output, its write to the sink, and its slots.  Digit words'
// results are written into slots, which lie one behind the other from the
// buffer's start on and are filled in many times over: up to laid_out_end_
// each already holds a copy of the layout or a result, and beyond it each
// result is chained.  Any other output gives the slots from where it starts
// up, and the results behind it are chained, as far as the next flush, which
// empties the buffer.
class output_block {
  public:
    output_block(byte_sink &sink, output_buffer &buffer, const result_layout &layout);

    // Makes room for the longest output of one word, writing out what is
    // pending when there is too little; false when that write failed.
    [[nodiscard]] bool make_room();

    // Writes any text but a digit word's result, put together where it
    // goes: write is given where it starts and returns where it ends.  There
    // must be room for it: no more than one word's output since make_room.
    template <class Writer>
    void compose_text(Writer write)
    {
        give_up_slots();
        out_ = write(out_);
        check_slots();
    }
    void put_text(std::string_view text);

    // Calls take_results with a writer of the next slots, as far as the room
    // goes: first of the copies laid out, if the next slot is one, then, if
    // take_results used them all, of chained slots, with a writer of its
    // own where other text has given the slots up.  take_results puts
    // results until the writer has no room or it meets a word of another
    // kind, then hands the writer back.
    template <class Loop>
    void write_results(Loop take_results)
    {
        if (in_slots_ && out_ < laid_out_end_) {
            const char *const last =
                std::min<const char *>(last_room(), laid_out_end_ - layout_.size());
            take_results(slot_writer<slot_fill::into_copy>(out_, last, bytes_));
            if (out_ <= last)
                return; // at a word of another kind
        }
        if (out_ > last_room())
            return;
        if (in_slots_)
            take_results(start_chain<slot_fill::chained>(last_room()));
        else
            take_results(start_chain<slot_fill::chained_after_text>(last_room()));
    }

    // Writes the result of one word whose first nine bytes are digits,
    // given its first sixteen bytes and its check character, into the next
    // slot.  There must be room for one word's output.  The bytes come by
    // reference: by value, out of line, the 32-bit x86 build lost them.
    void put_digit_result(const chunk16 &first_sixteen, char check);

    // Writes out what is pending; false when the write failed.
    [[nodiscard]] bool flush();

    // The errno value of the failed write, once one has failed.
    [[nodiscard]] int write_error() const { return write_error_; }

  private:
    template <slot_fill>
    friend class slot_writer;

    [[nodiscard]] const char *last_room() const;
    template <slot_fill fill>
    [[nodiscard]] slot_writer<fill> start_chain(const char *last);
    void filled_to(char *end);
    void give_up_slots();
    void check_slots() const;

    byte_sink &sink_;
    output_buffer &buffer_;
    const result_layout &layout_;
    const slot_bytes bytes_;
    char *out_ = buffer_.data(); // the end of the pending output
    // The buffer holds whole copies of the layout, or results, from its start
    // up to here.
    char *laid_out_end_ = buffer_.data();
    bool in_slots_ = true; // out_ is at a slot, with only slots behind it
    int write_error_ = 0;
};

template <slot_fill fill>
void slot_writer<fill>::hand_back(output_block &output) const
{
    output.filled_to(next_);
}

// A chained result writes all of its slot but the result's start, which
// the result before it writes, or start_chain; behind the text, the text's
// own writer writes it, in the copy that ends the text, where a store of
// its own here took a test of the room and two stores more.
template <slot_fill fill>
template <class Write>
void slot_writer<fill>::put_text(Write write)
{
    static_assert(goes_on_after_text);
    static_assert(result_layout::digits_at == result_start.size());
    next_ = write(next_);
}

inline bool output_block::make_room()
{
    return out_ <= last_room() || flush();
}

// The furthest that pending output may reach with room left behind it for
// the longest output of a word; what that output stores beyond itself lies
// behind the output's size.
inline const char *output_block::last_room() const
{
    return buffer_.data() + output_buffer_size - longest_word_output;
}

// A chained result writes the next slot's first bytes; the first slot's
// are written here.
template <slot_fill fill>
inline slot_writer<fill> output_block::start_chain(const char *last)
{
    static_assert(fill != slot_fill::into_copy);
    assert(fill == slot_fill::chained || !in_slots_);
    store_sixteen(out_, layout_.sixteen_at(0));
    return {out_, last, bytes_};
}

// Chained results in the slots' places make slots of them.
inline void output_block::filled_to(char *end)
{
    assert(end >= out_ && end <= buffer_.data() + buffer_.size());
    if (in_slots_ && out_ == laid_out_end_)
        laid_out_end_ = end;
    out_ = end;
    check_slots();
}

// The slot rules, checked in debug builds: slots lie one behind the other
// from the buffer's start, and a result in slots ends on a slot's end; and
// what the output stored beyond its end lies within the buffer.
inline void output_block::check_slots() const
{
    [[maybe_unused]] const auto slot_offset = [this](const char *p) {
        return static_cast<std::size_t>(p - buffer_.data()) % layout_.size();
    };
    assert(out_ + (word_output_reach - longest_word_output) <= buffer_.data() + buffer_.size());
    assert(laid_out_end_ <= buffer_.data() + buffer_.size());
    assert(slot_offset(laid_out_end_) == 0);
    assert(!in_slots_ || (out_ <= laid_out_end_ && slot_offset(out_) == 0));
}

inline void output_block::give_up_slots()
{
    in_slots_ = false;
    laid_out_end_ = std::min(laid_out_end_, out_);
}

} // namespace folvane
