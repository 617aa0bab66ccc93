#pragma once
// A lock that owns its data and stays poisoned once a holder left it by an
// exception: the guarded content then counts as unreliable for every later user.

#include <exception>
#include <mutex>
#include <utility>

namespace tovi {

template <class T>
class Mutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : m_owner(std::exchange(other.m_owner, nullptr)),
          m_exceptions(other.m_exceptions),
          m_was_poisoned(other.m_was_poisoned) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (!m_owner) return;
      // Released while unwinding from inside the locked section: poison.
      if (std::uncaught_exceptions() > m_exceptions) m_owner->m_poisoned = true;
      m_owner->m_mutex.unlock();
    }

    // True when an earlier holder ended abnormally; the content is still reachable.
    bool poisoned() const { return m_was_poisoned; }
    T& operator*() { return m_owner->m_value; }
    T* operator->() { return &m_owner->m_value; }

   private:
    friend class Mutex;
    explicit Guard(Mutex& owner)
        : m_owner(&owner),
          m_exceptions(std::uncaught_exceptions()),
          m_was_poisoned(owner.m_poisoned) {}
    Mutex* m_owner;
    int m_exceptions;
    bool m_was_poisoned = false;
  };

  Mutex() = default;
  explicit Mutex(T value) : m_value(std::move(value)) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  Guard lock() {
    m_mutex.lock();
    return Guard(*this);
  }

  bool is_poisoned() {
    std::lock_guard lock(m_mutex);
    return m_poisoned;
  }

 private:
  std::mutex m_mutex;
  T m_value{};
  bool m_poisoned = false;
};

}  // namespace tovi
