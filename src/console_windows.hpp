// What the Windows console takes from the C runtime as it comes, through a
// pointer that tests point elsewhere to see how each answer is taken.
#pragma once

namespace folvane {

// _isatty: nonzero for a character device, the console among them.
extern int (*runtime_isatty)(int fd);

} // namespace folvane
