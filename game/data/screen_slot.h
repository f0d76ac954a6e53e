// An owning slot for one screen object (editor, briefing, event script, ...). The slot
// learns how to destroy and update its object when the object is created, so the shell
// can hold, run and delete objects of classes that later parts of the game define.
#pragma once
#include <new>
#include <utility>

template <class T>
class ScreenSlot {
 public:
  ScreenSlot() = default;
  ScreenSlot(const ScreenSlot&) = delete;
  ScreenSlot& operator=(const ScreenSlot&) = delete;
  ~ScreenSlot() {
    Delete();
    DeleteRetired();
  }

  T* get() const { return held_ != nullptr ? held_->object : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return held_ != nullptr; }

  // Allocates and constructs the object; the slot stays empty when allocation fails.
  // An object the slot still held is retired rather than deleted at once: the code
  // asking for the new object may be running inside the old one.
  template <class... Args>
  T* Create(Args&&... args) {
    // The entry that will carry the object to the retired list is made with it, so that
    // retiring needs no allocation that could fail.
    Entry* entry = new (std::nothrow) Entry{};
    T* made = entry != nullptr ? new (std::nothrow) T(std::forward<Args>(args)...) : nullptr;
    Retire();
    if (made == nullptr) {
      delete entry;
      return nullptr;
    }
    entry->object = made;
    entry->destroy = [](T* object) { delete object; };
    if constexpr (requires(T& object, int pad) { object.Update(pad); }) {
      entry->update = [](T* object, int pad) { object->Update(pad); };
    }
    held_ = entry;
    return made;
  }

  // Destroys the held object, if any; the slot is empty before its destructor runs.
  void Delete() {
    Entry* entry = held_;
    held_ = nullptr;
    Destroy(entry);
  }

  // Empties the slot now and destroys its object at the end of the frame: a screen made by
  // another screen's per-frame function may retire its maker while that function runs.
  // Every object retired in a frame waits, however many there are.
  void Retire() {
    if (held_ == nullptr) return;
    held_->next = retired_;
    retired_ = held_;
    held_ = nullptr;
  }

  // Runs the object's per-frame function; an empty slot does nothing.
  void Update(int pad) {
    if (held_ != nullptr && held_->update != nullptr) held_->update(held_->object, pad);
  }

  // Destroys the retired objects; called at the end of the frame, once nothing of them can
  // be running.
  void DeleteRetired() {
    while (retired_ != nullptr) {
      Entry* entry = retired_;
      retired_ = entry->next;
      Destroy(entry);
    }
  }

 private:
  struct Entry {
    T* object = nullptr;
    void (*destroy)(T*) = nullptr;
    void (*update)(T*, int) = nullptr;
    Entry* next = nullptr;
  };

  static void Destroy(Entry* entry) {
    if (entry == nullptr) return;
    entry->destroy(entry->object);
    delete entry;
  }

  Entry* held_ = nullptr;
  Entry* retired_ = nullptr;  // retired this frame, the latest first
};
