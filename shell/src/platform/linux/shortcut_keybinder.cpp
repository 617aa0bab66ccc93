// Global shortcuts through keybinder-3.0 (X11 key grabs on the root window).
// keybinder reports presses only; no release ever reaches the handler.

#include <keybinder.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include "platform/linux/accelerator.h"
#include "platform/shortcut.h"

namespace tovi::platform {
namespace linux_backend {

namespace {

// The cast to unsigned char matters, because tolower is undefined for negative values such as a
// plain char may hold.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// Turns text such as "CmdOrCtrl+Shift+K" into keybinder's form, here "<Control><Shift>k". Case
// does not matter and modifiers may stand in any place, but exactly one key is required. Anything
// else gives nullopt.
std::optional<std::string> keybinder_accelerator(std::string_view text) {
  static const std::map<std::string, std::string> kModifiers = {
      {"option", "<Alt>"},    {"alt", "<Alt>"},          {"shift", "<Shift>"},
      {"control", "<Control>"}, {"ctrl", "<Control>"},   {"commandorcontrol", "<Control>"},
      {"cmdorctrl", "<Control>"}, {"command", "<Super>"}, {"cmd", "<Super>"},
      {"super", "<Super>"},   {"meta", "<Super>"}};
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    auto plus = text.find('+', start);
    // At the last part plus is npos, and a count of npos takes the rest of the text.
    parts.push_back(lower(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  std::string mods, key;
  for (const auto& p : parts) {
    // An empty text, a leading or trailing plus and a doubled plus all produce an empty part and
    // are refused.
    if (p.empty()) return std::nullopt;
    if (auto m = kModifiers.find(p); m != kModifiers.end()) {
      // Different spellings of one modifier are written once, so "ctrl+control+a" gives
      // "<Control>a".
      if (mods.find(m->second) == std::string::npos) mods += m->second;
      continue;
    }
    if (!key.empty()) return std::nullopt;
    if (p.size() == 1 && std::isalnum(static_cast<unsigned char>(p[0]))) {
      key = p;
    } else if (p.size() >= 2 && p[0] == 'f' &&
               std::all_of(p.begin() + 1, p.end(), [](unsigned char c) { return std::isdigit(c); })) {
      // A lone "f" was already taken as a letter above, so this needs at least one digit: "f12"
      // becomes "F12".
      key = "F" + p.substr(1);
    } else if (p == "space" || p == "tab" || p == "escape" || p == "return") {
      static const std::map<std::string, std::string> kNamed = {
          {"space", "space"}, {"tab", "Tab"}, {"escape", "Escape"}, {"return", "Return"}};
      // X key names are case-sensitive, so the lowered text is mapped back to the exact spelling.
      key = kNamed.at(p);
    } else {
      return std::nullopt;
    }
  }
  // Modifiers alone do not make a shortcut.
  if (key.empty()) return std::nullopt;
  return mods + key;
}

namespace {

class KeybinderShortcuts final : public GlobalShortcuts {
 public:
  // keybinder holds raw pointers to the entries, so every binding is removed before the map frees
  // them. Otherwise a later press would reach freed memory.
  ~KeybinderShortcuts() override {
    for (auto& [text, entry] : m_bound) keybinder_unbind(entry->keystring.c_str(), on_key);
  }

 protected:
  Status register_impl(const std::string& accelerator) override {
    if (m_bound.count(accelerator)) return make_error("already registered: " + accelerator);
    auto keystring = keybinder_accelerator(accelerator);
    if (!keystring) return make_error("unreadable accelerator: " + accelerator);
    if (!m_initialised) {
      keybinder_init();
      // Raw key codes and modifiers: "cooked" matching would read Shift+t as T
      // and never match a binding that names Shift.
      keybinder_set_use_cooked_accelerators(FALSE);
      m_initialised = true;
    }
    // Allocated on the heap so that its address stays the same when ownership moves into the map,
    // because keybinder passes this pointer back on each press.
    auto entry = std::make_unique<Entry>(Entry{this, accelerator, *keystring});
    // If the key cannot be grabbed, the entry is freed on return and the map stays unchanged, so
    // the same accelerator can be tried again later.
    if (!keybinder_bind(entry->keystring.c_str(), on_key, entry.get()))
      return make_error("the shortcut " + accelerator + " is taken");
    m_bound[accelerator] = std::move(entry);
    return {};
  }

  Status unregister_impl(const std::string& accelerator) override {
    auto it = m_bound.find(accelerator);
    if (it == m_bound.end()) return make_error("not registered: " + accelerator);
    // The order matters: the keystring is read from the entry and keybinder still points at it, so
    // it can be erased only after the unbind.
    keybinder_unbind(it->second->keystring.c_str(), on_key);
    m_bound.erase(it);
    return {};
  }

  bool is_registered_impl(const std::string& accelerator) const override {
    return m_bound.count(accelerator) > 0;
  }

 private:
  struct Entry {
    KeybinderShortcuts* owner;
    std::string accelerator;
    std::string keystring;
  };

  // A static function, since keybinder takes a plain C callback. The entry leads back to the
  // object, and the event carries the accelerator as it was registered, not the translated
  // keystring.
  static void on_key(const char*, void* data) {
    auto* entry = static_cast<Entry*>(data);
    entry->owner->deliver({entry->accelerator, ShortcutEvent::State::kPressed});
  }

  bool m_initialised = false;
  // Keyed by the accelerator text exactly as the caller gave it, so unregistering needs that same
  // text.
  std::map<std::string, std::unique_ptr<Entry>> m_bound;
};

}  // namespace
}  // namespace linux_backend

std::unique_ptr<GlobalShortcuts> make_global_shortcuts() {
  return std::make_unique<linux_backend::KeybinderShortcuts>();
}

}  // namespace tovi::platform
