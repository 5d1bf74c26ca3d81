// The terminal's cursor, followed through the output and the echo of what
// is typed, and the line end that brings it to a line's start.

#include "terminal.hpp"

#include <algorithm>

namespace folvane {

void terminal_cursor::output_shown(std::span<const char> bytes, std::size_t typed_ahead)
{
    if (bytes.empty())
        return;
    at_line_start_ = bytes.back() == '\n';
    behind_typed_keys_ = false;
    typed_ahead_ = typed_ahead;
}

// The bytes typed ahead come first, and were shown before the last output;
// the rest were shown after it, where the echo is on.
void terminal_cursor::keys_read(std::span<const char> bytes, bool echoed)
{
    const std::size_t ahead = std::min(typed_ahead_, bytes.size());
    typed_ahead_ -= ahead;
    if (echoed && ahead < bytes.size()) {
        at_line_start_ = bytes.back() == '\n';
        behind_typed_keys_ = !at_line_start_;
    }
}

// The terminal showed every byte that the read took, those behind a byte
// 26 that ended the input too: the Enter that ends a Windows console's line
// after a Ctrl-Z, say.
io_result echoed_source::read(std::span<char> buffer)
{
    const io_result got = input_.read(buffer);
    if (keys_ != nullptr && keys_->bytes_last_read() != 0)
        cursor_.keys_read(buffer.first(keys_->bytes_last_read()), keys_->echoes());
    return got;
}

// What is waiting to be read is counted before the output goes out, so that
// all of it was shown before the output; a key typed in the moment between
// the two counts as shown after it.
int shown_sink::write_all(std::span<const char> bytes)
{
    const std::size_t typed_ahead = keys_ != nullptr ? keys_->bytes_waiting() : 0;
    if (!bytes.empty() && cursor_.behind_typed_keys(typed_ahead)) {
        const std::string_view line_end = output_.line_end();
        if (const int error = output_.write_all(line_end); error != 0)
            return error;
        cursor_.output_shown(line_end, typed_ahead);
    }
    const int error = output_.write_all(bytes);
    if (error == 0)
        cursor_.output_shown(bytes, typed_ahead);
    return error;
}

int leave_line_start(byte_sink &output, const terminal_cursor &cursor)
{
    return cursor.at_line_start() ? 0 : output.write_all(output.line_end());
}

} // namespace folvane
