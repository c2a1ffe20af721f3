// The line speeds a terminal's driver holds, read with TCGETS2 (in bits per second, also for
// rates without a termios constant). In a file of its own: the kernel's termios header and
// the C library's <termios.h> declare the same names.
#pragma once

#include <cstdint>

namespace varnik::testing {

struct KernelSpeeds {
  bool ok = false;
  std::uint32_t input = 0, output = 0;
};

KernelSpeeds kernelSpeeds(int fd);

}  // namespace varnik::testing
