#include "terminal.hpp"

namespace folvane {

io_result echoed_source::read(std::span<char> buffer)
{
    const io_result got = input_.read(buffer);
    if (cursor_ != nullptr)
        cursor_->passed_over(buffer.first(got.bytes));
    return got;
}

int shown_sink::write_all(std::span<const char> bytes)
{
    const int error = output_.write_all(bytes);
    if (error == 0)
        cursor_.passed_over(bytes);
    return error;
}

int leave_line_start(byte_sink &output, const terminal_cursor &cursor)
{
    return cursor.at_line_start() ? 0 : output.write_all(output.line_end());
}

} // namespace folvane
