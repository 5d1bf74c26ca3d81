// The slots' writer: how a digit word's result is written into the output
// block's next slot, into a copy of the layout or chained, and the layout's
// bytes that it stores.
#pragma once

#include "chunk.hpp"
#include "dialogue_text.hpp"

#include <cstddef>
#include <cstdint>

namespace folvane {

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
    // The two reach the longest result's trailer, and the next slot's first
    // bytes, even behind the shortest, with no line end at all, start behind
    // the check character, which is stored before them.
    static_assert(tail_at + sizeof(chunk16) + end_before >=
                  result_layout::check_at + 1 + longest_result_trailer);
    static_assert(result_layout::check_at + 1 + title.size() + prompt.size() - end_before >=
                  result_layout::check_at + 1);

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
        if constexpr (fill != slot_fill::into_copy)
            store_sixteen(next_ + slot_bytes::tail_at, tail_);
        next_[result_layout::check_at] = check;
        next_ += size_;
        // The next slot's first bytes are stored from the next slot's place,
        // where g++ made their place from the size again at every entry to
        // a loop of puts.
        if constexpr (fill != slot_fill::into_copy)
            store_sixteen(next_ - slot_bytes::end_before, into_next_);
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

} // namespace folvane
