// Components with an owner and a removal notice: a component lists the components created
// with it as their owner, frees those it was handed on the heap (create/adopt), and tells
// every component that registered for it when it goes, so that links held by others are
// cleared instead of left dangling. A child that lives on the stack, in a member or in a
// unique_ptr belongs to whoever holds it: its owner only lets go of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace varnik::platform {

enum class Operation { Insert, Remove };

class Component {
 public:
  explicit Component(Component* owner = nullptr);
  virtual ~Component();

  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Makes a component on the heap with this one as its owner, which frees it.
  template <class T, class... Args>
  T& create(Args&&... args) {
    T* child = new T(this, std::forward<Args>(args)...);
    adopt(child);
    return *child;
  }
  // Hands a heap component whose owner is this one over to it: it is freed with this one.
  void adopt(Component* child);

  Component* owner() const { return owner_; }
  const std::vector<Component*>& components() const { return components_; }

  const std::u16string& name() const { return name_; }
  void setName(std::u16string name) { name_ = std::move(name); }

  // `observer` receives notification(this, Operation::Remove) when this component is destroyed.
  void freeNotification(Component* observer);
  void removeFreeNotification(Component* observer);

 protected:
  // Called on an observer when a component it registered for goes away. Overrides clear
  // their links to `component`.
  virtual void notification(Component* component, Operation operation);

 private:
  void insertComponent(Component* child);
  void removeComponent(Component* child);

  Component* owner_ = nullptr;
  std::u16string name_;
  std::vector<Component*> components_;  // listed children, creation order
  std::vector<Component*> adopted_;     // those of them freed with this one
  std::vector<Component*> observers_;   // told when this one goes
  bool destroying_ = false;
};

// Helper for a component that links to another: keeps the observer registration in step
// with the link and clears it on the removal notice.
template <class T>
void setComponentLink(Component* self, T*& link, T* value) {
  if (link == value) return;
  if (link != nullptr) static_cast<Component*>(link)->removeFreeNotification(self);
  link = value;
  if (link != nullptr) static_cast<Component*>(link)->freeNotification(self);
}

}  // namespace varnik::platform
