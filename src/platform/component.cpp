#include "platform/component.hpp"

#include <algorithm>

namespace varnik::platform {

Component::Component(Component* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->insertComponent(this);
}

Component::~Component() {
  destroying_ = true;
  // Tell everybody who holds a link first, while the links are still valid addresses.
  auto observers = std::move(observers_);
  observers_.clear();
  for (Component* observer : observers) {
    observer->removeFreeNotification(this);
    observer->notification(this, Operation::Remove);
  }
  // Free the adopted children, last created first; the others only lose their owner.
  while (!components_.empty()) {
    Component* child = components_.back();
    components_.pop_back();
    child->owner_ = nullptr;
    auto it = std::find(adopted_.begin(), adopted_.end(), child);
    if (it != adopted_.end()) {
      adopted_.erase(it);
      delete child;
    }
  }
  if (owner_ != nullptr) owner_->removeComponent(this);
}

void Component::freeNotification(Component* observer) {
  if (observer == nullptr || observer == this || destroying_) return;
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
    // The link works both ways, so that whichever goes first unregisters from the other.
    observer->freeNotification(this);
  }
}

void Component::removeFreeNotification(Component* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it != observers_.end()) observers_.erase(it);
}

void Component::notification(Component*, Operation) {}

void Component::adopt(Component* child) {
  if (child == nullptr || child->owner_ != this) return;
  if (std::find(adopted_.begin(), adopted_.end(), child) == adopted_.end()) adopted_.push_back(child);
}

void Component::insertComponent(Component* child) { components_.push_back(child); }

void Component::removeComponent(Component* child) {
  auto it = std::find(components_.begin(), components_.end(), child);
  if (it != components_.end()) components_.erase(it);
  auto adoptedIt = std::find(adopted_.begin(), adopted_.end(), child);
  if (adoptedIt != adopted_.end()) adopted_.erase(adoptedIt);
}

}  // namespace varnik::platform
