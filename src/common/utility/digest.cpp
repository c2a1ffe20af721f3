#include "common/utility/digest.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace varnik::common {

struct Md5::Context {
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};

  void start() {
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
  }
};

Md5::Md5() : context_(std::make_unique<Context>()) { context_->start(); }

Md5::~Md5() = default;

void Md5::update(const void* data, std::size_t size) {
  if (size > 0 && EVP_DigestUpdate(context_->ctx.get(), data, size) != 1) throw std::runtime_error("MD5 failed");
}

Md5::Digest Md5::finish() {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->ctx.get(), digest.data(), &length) != 1 || length != digest.size())
    throw std::runtime_error("MD5 failed");
  context_->start();
  return digest;
}

Md5::Digest Md5::of(std::string_view bytes) {
  Md5 md5;
  md5.update(bytes);
  return md5.finish();
}

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  // zlib takes at most a uInt per call.
  const auto* p = static_cast<const Bytef*>(data);
  uLong value = crc;
  while (size > 0) {
    const std::size_t n = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
    value = ::crc32(value, p, static_cast<uInt>(n));
    p += n;
    size -= n;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace varnik::common
