// Owning holders of sd-bus objects: a connection, a message, a slot, a client track. Each holds one
// reference and gives it back when it goes, so no path forgets an unref or makes one twice.
// sd-bus admits one thread per connection and every such object refers to its connection:
// a holder is made, moved and released on the thread that owns the connection.
#pragma once

#include <systemd/sd-bus.h>

#include <utility>

namespace varnik::platform::automation {

template <class T, T* (*Ref)(T*), T* (*Unref)(T*)>
class BusHandle {
 public:
  BusHandle() = default;
  // Takes over a reference the caller owns (as an sd-bus constructor hands it out).
  static BusHandle adopt(T* p) { return BusHandle(p); }
  // Takes a reference of its own.
  static BusHandle share(T* p) { return BusHandle(p != nullptr ? Ref(p) : nullptr); }
  ~BusHandle() { reset(); }
  BusHandle(BusHandle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  BusHandle& operator=(BusHandle&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  BusHandle(const BusHandle&) = delete;
  BusHandle& operator=(const BusHandle&) = delete;

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For an sd-bus call that hands out a new reference through a T**: the old one goes first.
  T** out() {
    reset();
    return &p_;
  }
  void reset() {
    if (p_ != nullptr) Unref(p_);
    p_ = nullptr;
  }

 private:
  explicit BusHandle(T* p) : p_(p) {}
  T* p_ = nullptr;
};

// The connection's owner: when it goes, what is queued is sent and the connection is closed
// (for every holder), so a connection has one.
using ConnectionHandle = BusHandle<sd_bus, sd_bus_ref, sd_bus_flush_close_unref>;
using MessageHandle = BusHandle<sd_bus_message, sd_bus_message_ref, sd_bus_message_unref>;
using SlotHandle = BusHandle<sd_bus_slot, sd_bus_slot_ref, sd_bus_slot_unref>;
using TrackHandle = BusHandle<sd_bus_track, sd_bus_track_ref, sd_bus_track_unref>;

}  // namespace varnik::platform::automation
