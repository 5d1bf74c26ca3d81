#include "scripted_system.hpp"

#include "marked_input.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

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

// The calls as the script has them, on the stub shared with the tests, which
// notes the calls made after a failure or again after EAGAIN with no wait.
class scripted_system final : public testing::system_stub {
  public:
    explicit scripted_system(const system_script &script) : script_(script) {}

    io_count read(int fd, void *buffer, std::size_t size) override;
    io_count write(int fd, const void *buffer, std::size_t size) override;
    int wait(int fd, bool for_writing) override;

    system_record record;

  private:
    [[nodiscard]] char step_of(std::size_t call, bool write) const;
    static bool pass_fault(char step, bool &fault_made);

    system_script script_;
    std::size_t writes_ = 0;        // write calls that moved bytes
    bool read_fault_made_ = false;  // the current read's fault has been made
    bool write_fault_made_ = false; // the current write's fault has been made
};

std::unique_ptr<scripted_system> scripted;

// The schedule byte of a call: writes go through the schedule from its far end.
char scripted_system::step_of(std::size_t call, bool write) const
{
    const std::string_view schedule = script_.schedule;
    if (schedule.empty())
        return '0';
    const std::size_t at = call % schedule.size();
    return write ? schedule[schedule.size() - 1 - at] : schedule[at];
}

// Makes the call's fault the first time the call is made; false when it did.
bool scripted_system::pass_fault(char step, bool &fault_made)
{
    const int fault = fault_of(step);
    if (fault == 0 || fault_made) {
        fault_made = false;
        return true;
    }
    fault_made = true;
    errno = fault;
    return false;
}

io_count scripted_system::read(int fd, void *buffer, std::size_t size)
{
    if (fd != standard_input)
        note_stray_call();
    record.delivered_and_written_at_reads.emplace_back(record.delivered, record.written.size());
    const char step = step_of(record.reads, false);
    if (!pass_fault(step, read_fault_made_))
        return -1;
    if (record.reads == script_.failing_read) {
        record.read_failed = true;
        errno = EIO;
        return -1;
    }
    ++record.reads;
    const std::string_view rest = script_.input.substr(record.delivered);
    const std::size_t count = std::min(
        {size, read_sizes[static_cast<unsigned char>(step) % read_sizes.size()], rest.size()});
    std::memcpy(buffer, rest.data(), count);
    record.delivered += count;
    return static_cast<io_count>(count);
}

io_count scripted_system::write(int fd, const void *buffer, std::size_t size)
{
    if (fd != standard_output)
        note_stray_call();
    const char step = step_of(writes_, true);
    if (!pass_fault(step, write_fault_made_))
        return -1;
    const std::size_t room = script_.capacity - std::min(script_.capacity, record.written.size());
    if (room == 0) {
        record.write_failed = true;
        errno = EPIPE;
        return script_.full_device ? 0 : -1;
    }
    ++writes_;
    const std::size_t count =
        std::min({size, write_sizes[static_cast<unsigned char>(step) % write_sizes.size()], room});
    record.written.append(static_cast<const char *>(buffer), count);
    return static_cast<io_count>(count);
}

int scripted_system::wait(int fd, bool for_writing)
{
    if (fd != (for_writing ? standard_output : standard_input))
        note_stray_call();
    return 0;
}

} // namespace

void start_script(const system_script &script)
{
    scripted = std::make_unique<scripted_system>(script);
}

const system_record &record()
{
    system_record &record = scripted->record;
    record.stray_calls = scripted->stray_calls;
    record.retries_without_wait = scripted->retries_without_wait;
    return record;
}

} // namespace folvane::fuzzing
