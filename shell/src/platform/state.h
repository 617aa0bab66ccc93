#pragma once
// The managed-state registry: one value per type for the rest of the process,
// looked up by type from commands, handlers and tasks.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tovi::platform {

class StateRegistry {
 public:
  // Registers `value` unless a value of this type is present, which is kept.
  // Answers true when `value` was taken.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(m_mutex);
    return m_values.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The registered value, or null when this type was never registered.
  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(std::type_index(typeid(T)));
    if (it == m_values.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

}  // namespace tovi::platform
