// MD5 over OpenSSL's EVP interface and the standard reflected CRC-32 (polynomial EDB88320,
// initial value and final inversion all ones) through zlib.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace varnik::common {

class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void update(const void* data, std::size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // The digest of everything given so far; the object starts over afterwards.
  Digest finish();

  static Digest of(std::string_view bytes);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// Continues a CRC-32 over `size` more bytes; start with crc32Update(0, nullptr, 0) == 0.
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace varnik::common
