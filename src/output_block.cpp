// The output block's set-up of the slots' bytes, its result of a word
// across reads, its text and its flush.

#include "output_block.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace folvane {

// A chained result writes the next slot's first bytes too, which must lie in
// the room kept for a word's output.
static_assert(result_layout::check_at + 1 + longest_result_trailer + result_layout::digits_at <=
              longest_word_output);

slot_bytes::slot_bytes(const result_layout &layout)
    : size(layout.size()), after_check(layout.sixteen_at(result_layout::check_at + 1)),
      tail(layout.sixteen_at(tail_at))
{
    std::array<char, sizeof(chunk16)> bytes{};
    store_sixteen(bytes.data(), layout.sixteen_at(size - end_before));
    std::memcpy(bytes.data() + end_before, result_start.data(), result_start.size());
    into_next = load_sixteen(bytes.data());
}

output_block::output_block(byte_sink &sink, output_buffer &buffer, const result_layout &layout)
    : sink_(sink), buffer_(buffer), layout_(layout), bytes_(layout)
{
}

// Out of line: only a word that ran across reads takes it.
void output_block::put_digit_result(const chunk16 &first_sixteen, char check)
{
    assert(out_ <= last_room());
    const auto given = [check](chunk16, const char *) { return check; };
    if (in_slots_ && out_ < laid_out_end_) {
        slot_writer<slot_fill::into_copy> writer(out_, out_, bytes_);
        writer.put(first_sixteen, given);
        writer.hand_back(*this);
    } else {
        slot_writer<slot_fill::chained> writer = start_chain<slot_fill::chained>(out_);
        writer.put(first_sixteen, given);
        writer.hand_back(*this);
    }
}

void output_block::put_text(std::string_view text)
{
    compose_text([text](char *out) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    });
}

bool output_block::flush()
{
    // With nothing pending, no write is tried, and an earlier failure still returns false.
    if (out_ != buffer_.data()) {
        write_error_ =
            sink_.write_all({buffer_.data(), static_cast<std::size_t>(out_ - buffer_.data())});
        // Emptied after a failed write too: that output is dropped, not retried.
        out_ = buffer_.data();
    }
    // laid_out_end_ stays, so slots below it are refilled as copies.
    in_slots_ = true;
    check_slots();
    return write_error_ == 0;
}

} // namespace folvane
