// The system calls under the console, scripted by a few bytes of the fuzz
// input: each read and each write takes the next byte of the schedule, which
// says how many bytes the call moves at most and whether it is first
// interrupted (EINTR) or told that it would block (EAGAIN).  On top of that
// one read may fail, and writes may fail once the output holds a given
// number of bytes.  The calls note what the console did, so that the harness
// can check it against the plain reference.
#pragma once

#include "console.hpp"
#include "support/stub_system.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folvane::fuzzing {

inline constexpr std::size_t no_failure = std::string::npos;

struct system_script {
    std::string_view input;    // what the reads hand out, in order
    std::string_view schedule; // one byte a read, and one a write; empty: whole, no faults
    std::size_t failing_read = no_failure; // the read, counted from 0, that fails with EIO
    std::size_t capacity = no_failure;     // writes beyond this many bytes fail...
    bool full_device = false;              // ...taking no byte (ENOSPC), or with EPIPE
};

// What the calls saw: the output, and at each read the bytes read and the
// bytes written so far.
struct system_record {
    std::string written;
    std::size_t reads = 0; // reads that succeeded, the end of input's included
    std::size_t delivered = 0;
    std::vector<std::pair<std::size_t, std::size_t>> delivered_and_written_at_reads;
    bool read_failed = false;
    bool write_failed = false;
    // After a failure, or on another descriptor; again after EAGAIN, with no
    // wait between (noted by the stub that the tests share).
    std::size_t stray_calls = 0;
    std::size_t retries_without_wait = 0;
};

// Starts a new script, which system_stub::calls follow until the next: for
// fd_source on descriptor 0 and fd_sink on descriptor 1.
void start_script(const system_script &script);
[[nodiscard]] const system_record &record();

} // namespace folvane::fuzzing
