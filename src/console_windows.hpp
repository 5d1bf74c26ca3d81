// What the Windows console takes from the C runtime as it comes, through a
// pointer that tests point elsewhere to see how each answer is taken.
#pragma once

namespace folvane {

// _isatty: nonzero for a character device, the console among them.
extern int (*runtime_isatty)(int fd);

// GetConsoleMode of the console that fd is: false where fd is none, else
// true with its input mode's bits in mode.
extern bool (*console_mode)(int fd, unsigned long &mode);

} // namespace folvane
