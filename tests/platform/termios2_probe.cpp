/*
 * Asks the driver for both speeds with one ioctl; failure leaves ok false.
 */
#include "platform/termios2_probe.hpp"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace varnik::testing {

KernelSpeeds kernelSpeeds(int fd) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return {};
  return {true, t.c_ispeed, t.c_ospeed};
}

}  // namespace varnik::testing
