// The output collected before it is written, and the slots in it that digit
// words' results are written into.
#pragma once

#include "byte_stream.hpp"
#include "chunk.hpp"
#include "dialogue_text.hpp"
#include "slot_writer.hpp"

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
