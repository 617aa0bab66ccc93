#pragma once
// Page-to-native calls: what a page asked for, and how a handler answers.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace tovi::platform {

class App;

// Objects keep their keys in insertion order: answers such as the capture
// frame are specified with their keys in order.
using Json = nlohmann::ordered_json;

// One call of a native command from a page.
struct Invocation {
  std::string window_label;
  // The page's URL as the shell's web view reports it; never taken from the page.
  std::string page_url;
  std::string command;
  Json args = Json::object();  // always a JSON object
};

// A handler's answer: not handled, resolved with a value, or rejected with a message.
class CommandOutcome {
 public:
  enum class Kind { kNotHandled, kResolved, kRejected };

  static CommandOutcome not_handled() { return CommandOutcome(Kind::kNotHandled, nullptr, {}); }
  static CommandOutcome resolve(Json value = nullptr) {
    return CommandOutcome(Kind::kResolved, std::move(value), {});
  }
  static CommandOutcome reject(std::string message) {
    return CommandOutcome(Kind::kRejected, nullptr, std::move(message));
  }

  Kind kind() const { return m_kind; }
  bool handled() const { return m_kind != Kind::kNotHandled; }
  const Json& value() const { return m_value; }
  const std::string& message() const { return m_message; }

 private:
  CommandOutcome(Kind kind, Json value, std::string message)
      : m_kind(kind), m_value(std::move(value)), m_message(std::move(message)) {}
  Kind m_kind;
  Json m_value;
  std::string m_message;
};

// Handles one call; answers not_handled() to let the next handler try.
using CommandHandler = std::function<CommandOutcome(App&, const Invocation&)>;

}  // namespace tovi::platform
