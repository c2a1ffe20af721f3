// Small helpers shared by the sources of the utility component.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/text.hpp"

namespace varnik::common::detail {

// Runs `body`; a failure inside gives `fallback`.
template <class R, class F>
R guarded(R fallback, F&& body) {
  try {
    return body();
  } catch (const std::exception&) {
    return fallback;
  }
}

// The trim of the component's texts: blanks and control characters go.
using platform::trim;
using platform::trimLeft;

}  // namespace varnik::common::detail
