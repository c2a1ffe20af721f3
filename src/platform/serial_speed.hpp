// Line speeds given as a number of bits per second, for the rates that have no termios
// constant (14400, 56000, 128000, 256000 and any other the driver takes): termios2 with
// BOTHER. Kept in a translation unit of its own, because the kernel's <asm/termbits.h>
// declares the same names as the C library's <termios.h>.
#pragma once

#include <cstdint>

namespace varnik::platform::detail {

// The modes of a line as the C library's termios holds them; the kernel's flags and
// control-character indexes have the same values.
struct LineModes {
  std::uint32_t iflag = 0, oflag = 0, cflag = 0, lflag = 0;
  std::uint8_t cc[19] = {};  // the control characters the kernel keeps
};

// Sets the modes of the terminal at `fd` and its speed, `baud` bits per second, in one
// step (the speed bits of `modes` are replaced); the input speed follows the output
// speed. False (errno set) when the driver refuses.
bool setLine(int fd, const LineModes& modes, std::uint32_t baud);
// The output speed of the terminal at `fd` in bits per second; false (errno set) when it
// cannot be read.
bool lineSpeed(int fd, std::uint32_t& baud);

}  // namespace varnik::platform::detail
