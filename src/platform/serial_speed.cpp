#include "platform/serial_speed.hpp"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>

namespace varnik::platform::detail {

bool setLine(int fd, const LineModes& modes, std::uint32_t baud) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag = modes.iflag;
  t.c_oflag = modes.oflag;
  t.c_lflag = modes.lflag;
  // No input speed of its own (CIBAUD 0): the input speed is the output speed, also after
  // a later switch to a rate with a constant, which sets only the output bits.
  t.c_cflag = (modes.cflag & ~(CBAUD | (CBAUD << IBSHIFT))) | BOTHER;
  t.c_ospeed = baud;
  t.c_ispeed = baud;
  std::memcpy(t.c_cc, modes.cc, std::min(sizeof t.c_cc, sizeof modes.cc));
  return ::ioctl(fd, TCSETS2, &t) == 0;
}

bool lineSpeed(int fd, std::uint32_t& baud) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  baud = t.c_ospeed;
  return true;
}

}  // namespace varnik::platform::detail
