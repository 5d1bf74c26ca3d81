// The output collected before it is written, and the slots in it that digit
// words' results are filled into.
#pragma once

#include "byte_stream.hpp"
#include "dialogue_text.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <span>
#include <string_view>

namespace folvane {

// Output collected before it is written, unless a read comes first.  A Linux
// pipe holds 64 KiB: more makes a write block halfway, less costs more
// system calls (doc/speed.md).
inline constexpr std::size_t output_buffer_size = std::size_t{64} * 1024;

using output_buffer = std::array<char, output_buffer_size>;

// Where digit words' results go next, one right behind the other from first,
// each begun no later than last; empty when first is beyond last.  When
// laid_out, each place already holds a copy of the result layout and takes
// only a result's digits and check character; otherwise a result is written
// whole, with the layout's padding behind it.
struct result_slots {
    char *first = nullptr;
    const char *last = nullptr;
    bool laid_out = false;
};

// The pending output, its write to the sink, and its slots.  Digit words'
// results are written, as long as nothing else is, into slots: copies of the
// result layout from the buffer's start on, laid out once, a little at a
// time, and filled in many times over.  Any other output gives the slots up
// from where it starts; they come back at the next flush, which empties the
// buffer.
class output_block {
  public:
    output_block(byte_sink &sink, output_buffer &buffer, const result_layout &layout);

    // Makes room for the longest output of one cycle, writing out what is
    // pending when there is too little; false when that write failed.
    [[nodiscard]] bool make_room();

    // Writes any text but a digit word's result into a slot, put together
    // where it goes: write is given where it starts and returns where it
    // ends.  There must be
    // room for it: no more than one cycle's output since make_room.
    template <class Writer>
    void compose_text(Writer write)
    {
        give_up_slots();
        out_ = write(out_);
        check_slots();
    }
    void put_text(std::string_view text);

    // The slots that results may be filled into now, as far as the room
    // goes; then filled_to says where the results that were written end.
    [[nodiscard]] result_slots free_slots();
    void filled_to(char *end);

    // Writes out what is pending; false when the write failed.
    [[nodiscard]] bool flush();

    // The errno value of the failed write, once one has failed.
    [[nodiscard]] int write_error() const { return write_error_; }

  private:
    [[nodiscard]] const char *last_room() const;
    void give_up_slots();
    void check_slots() const;

    byte_sink &sink_;
    output_buffer &buffer_;
    const result_layout &layout_;
    char *out_ = buffer_.data(); // the end of the pending output
    // The buffer holds whole copies of the layout from its start up to here.
    char *laid_out_end_ = buffer_.data();
    bool in_slots_ = true; // out_ is at a slot, with only slots behind it
    int write_error_ = 0;
};

inline bool output_block::make_room()
{
    return out_ <= last_room() || flush();
}

// The furthest that pending output may reach with room left behind it for
// the longest output of a cycle.
inline const char *output_block::last_room() const
{
    return buffer_.data() + buffer_.size() - longest_cycle_output;
}

// Lays out more slots when the pending output has reached the last, 4 KiB at
// a time, since other output may soon overwrite them.
inline result_slots output_block::free_slots()
{
    if (!in_slots_)
        return {out_, last_room(), false};
    if (out_ == laid_out_end_) {
        constexpr std::size_t lay_out_step = 4096;
        const auto left = static_cast<std::size_t>(buffer_.data() + buffer_.size() - out_);
        laid_out_end_ = layout_.lay_out(out_, std::min(lay_out_step, left));
    }
    return {out_, std::min<const char *>(last_room(), laid_out_end_ - layout_.size()), true};
}

inline void output_block::filled_to(char *end)
{
    assert(end >= out_ && end <= buffer_.data() + buffer_.size());
    out_ = end;
    check_slots();
}

// The slot rules, checked in debug builds: slots are whole copies from the
// buffer's start, and a result filled into slots ends on a slot's end.
inline void output_block::check_slots() const
{
    [[maybe_unused]] const auto slot_offset = [this](const char *p) {
        return static_cast<std::size_t>(p - buffer_.data()) % layout_.size();
    };
    assert(out_ <= buffer_.data() + buffer_.size());
    assert(slot_offset(laid_out_end_) == 0);
    assert(!in_slots_ || (out_ <= laid_out_end_ && slot_offset(out_) == 0));
}

inline void output_block::give_up_slots()
{
    in_slots_ = false;
    laid_out_end_ = std::min(laid_out_end_, out_);
}

} // namespace folvane
