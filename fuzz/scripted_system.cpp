#include "scripted_system.hpp"

#include "marked_input.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace folvane::fuzzing {
namespace {

// The most bytes a read moves, by the low four bits of its schedule byte:
// whole reads ('0', the space), the sizes around a word, a chunk and a mark,
// and reads that end just short of the input buffer's end.
constexpr std::array<std::size_t, 16> read_sizes = {
    std::string::npos, 1, 2, 3, 5, 7, 8, 9, 10, 15, 16, 17, 31, 64, 4099, input_buffer_size - 1};

// The most bytes a write takes, by the low three bits: all, or a part.
constexpr std::array<std::size_t, 8> write_sizes = {std::string::npos, 1, 2, 7, 16, 64, 4099,
                                                    std::string::npos};

// The fault before a call's bytes move, by bits 4 and 5: none, EINTR,
// EAGAIN, none.  Digits have none; a space would block; 'P' to '_' are
// interrupted.
int fault_of(char step)
{
    constexpr std::array<int, 4> faults = {0, EINTR, EAGAIN, 0};
    return faults[(static_cast<unsigned char>(step) >> 4) % 4];
}

struct script_state {
    system_script script;
    system_record record;
    std::size_t writes = 0;        // write calls that moved bytes
    bool read_fault_made = false;  // the current read's fault has been made
    bool write_fault_made = false; // the current write's fault has been made
    bool waiting_to_read = false;  // EAGAIN was said, and no wait has followed yet
    bool waiting_to_write = false;
};

script_state state;

// The schedule byte of a call: writes go through the schedule from its far end.
char step_of(std::size_t call, bool write)
{
    const std::string_view schedule = state.script.schedule;
    if (schedule.empty())
        return '0';
    const std::size_t at = call % schedule.size();
    return write ? schedule[schedule.size() - 1 - at] : schedule[at];
}

// Makes the call's fault the first time the call is made; false when it did.
bool pass_fault(char step, bool &fault_made, bool &waiting)
{
    if (waiting)
        ++state.record.retries_without_wait;
    waiting = false;
    const int fault = fault_of(step);
    if (fault == 0 || fault_made) {
        fault_made = false;
        return true;
    }
    fault_made = true;
    waiting = fault == EAGAIN;
    errno = fault;
    return false;
}

io_count read_scripted(int fd, void *buffer, std::size_t size)
{
    system_record &record = state.record;
    if (fd != standard_input || record.read_failed || record.write_failed) {
        ++record.stray_calls;
        errno = EBADF;
        return -1;
    }
    record.delivered_and_written_at_reads.emplace_back(record.delivered, record.written.size());
    const char step = step_of(record.reads, false);
    if (!pass_fault(step, state.read_fault_made, state.waiting_to_read))
        return -1;
    if (record.reads == state.script.failing_read) {
        record.read_failed = true;
        errno = EIO;
        return -1;
    }
    ++record.reads;
    const std::string_view rest = state.script.input.substr(record.delivered);
    const std::size_t count = std::min(
        {size, read_sizes[static_cast<unsigned char>(step) % read_sizes.size()], rest.size()});
    std::memcpy(buffer, rest.data(), count);
    record.delivered += count;
    return static_cast<io_count>(count);
}

io_count write_scripted(int fd, const void *buffer, std::size_t size)
{
    system_record &record = state.record;
    if (fd != standard_output || record.read_failed || record.write_failed) {
        ++record.stray_calls;
        errno = EBADF;
        return -1;
    }
    const char step = step_of(state.writes, true);
    if (!pass_fault(step, state.write_fault_made, state.waiting_to_write))
        return -1;
    const std::size_t room =
        state.script.capacity - std::min(state.script.capacity, record.written.size());
    if (room == 0) {
        record.write_failed = true;
        errno = EPIPE;
        return state.script.full_device ? 0 : -1;
    }
    ++state.writes;
    const std::size_t count =
        std::min({size, write_sizes[static_cast<unsigned char>(step) % write_sizes.size()], room});
    record.written.append(static_cast<const char *>(buffer), count);
    return static_cast<io_count>(count);
}

int wait_scripted(int fd, bool for_writing)
{
    (for_writing ? state.waiting_to_write : state.waiting_to_read) = false;
    if (fd != (for_writing ? standard_output : standard_input))
        ++state.record.stray_calls;
    return 0;
}

bool is_terminal_scripted(int)
{
    return false;
}

bool same_terminal_scripted(int, int)
{
    return false;
}

std::size_t bytes_waiting_scripted(int)
{
    return 0;
}

bool echoes_scripted(int)
{
    return false;
}

void set_binary_scripted(int) {}

} // namespace

void start_script(const system_script &script)
{
    state = script_state{};
    state.script = script;
}

const system_record &record()
{
    return state.record;
}

const system_calls scripted_calls = {
    .read = read_scripted,
    .write = write_scripted,
    .wait = wait_scripted,
    .is_terminal = is_terminal_scripted,
    .same_terminal = same_terminal_scripted,
    .bytes_waiting = bytes_waiting_scripted,
    .echoes = echoes_scripted,
    .set_binary = set_binary_scripted,
};

} // namespace folvane::fuzzing
