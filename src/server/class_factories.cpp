#include "server/class_factories.hpp"

#include "legacy/automation/kt810_ax.hpp"
#include "legacy/automation/varnik.hpp"
#include "server/type_library.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {

namespace {

template <class T>
platform::automation::ClassFactory factoryOf(const char* coclassName) {
  return {&coclass(coclassName),
          [](platform::automation::ObjectHost& host) -> std::unique_ptr<platform::automation::AutomationObject> {
            return std::make_unique<T>(host);
          }};
}

}  // namespace

std::vector<platform::automation::ClassFactory> classFactories() {
  return {
      factoryOf<legacy::automation::TVARNIK>("VARNIK"),
      factoryOf<legacy::automation::TKT810_AX>("KT810_AX"),
      factoryOf<TVARNIK_FBH21>("VARNIK_FBH21"),
  };
}

}  // namespace varnik::server
