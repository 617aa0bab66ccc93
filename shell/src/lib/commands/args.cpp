/*
 * Turns the JSON arguments of a call into typed values, or into an error that names the argument
 * and the command. A reader first finds the key, then checks the JSON type without converting, so
 * the string "5" is not taken as a number nor 1 as a boolean. The rectangle helpers return only
 * the bare reason, and read_rect_arg wraps it once with key and command. The first problem met
 * decides the message, so the order of the checks shows in the result.
 */
#include "lib/commands/args.h"

#include <limits>

namespace tovi {
namespace {

using platform::Json;

Error arg_error(std::string_view command, std::string_view key, const std::string& detail) {
  return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                    "`: " + detail);
}

// Numbers are quoted with their value, but strings only by type, so the text of a string argument
// does not get into the error.
std::string kind_of(const Json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) return "integer `" + v.dump() + "`";
  if (v.is_number_float()) return "floating point `" + v.dump() + "`";
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_null()) return "null";
  if (v.is_array()) return "a sequence";
  return "a map";
}

// An integer written without fraction or exponent, within [lo, hi].
template <class T>
Result<T> read_int(const Json& v, std::string_view type_name) {
  const std::string expected = "expected " + std::string(type_name);
  if (!(v.is_number_integer() || v.is_number_unsigned())) {
    return make_error("invalid type: " + kind_of(v) + ", " + expected);
  }
  // The bounds have different types because no single 64-bit type holds both ranges. For
  // std::int32_t they are -2147483648 and 2147483647, for std::uint32_t 0 and 4294967295.
  constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
  constexpr auto hi = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  // Read as unsigned, a value above the signed 64-bit maximum stays positive and fails against hi
  // instead of wrapping to a negative number.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > hi) return make_error("invalid value: integer `" + v.dump() + "`, " + expected);
    return static_cast<T>(u);
  }
  auto i = v.get<std::int64_t>();
  // The cast runs only for i >= 0, since -1 would become 18446744073709551615 and fail against hi.
  // So -1 passes as i32, and as u32 it is refused by the test against lo.
  if (i < lo || (i >= 0 && static_cast<std::uint64_t>(i) > hi)) {
    return make_error("invalid value: integer `" + v.dump() + "`, " + expected);
  }
  return static_cast<T>(i);
}

Result<ScreenRect> rect_from_array(const Json& a) {
  if (a.size() < 4) {
    return make_error("invalid length " + std::to_string(a.size()) +
                      ", expected struct ScreenRect with 4 elements");
  }
  ScreenRect r;
  auto x = read_int<std::int32_t>(a[0], "i32");
  if (!x) return Error{x.error()};
  auto y = read_int<std::int32_t>(a[1], "i32");
  if (!y) return Error{y.error()};
  auto w = read_int<std::uint32_t>(a[2], "u32");
  if (!w) return Error{w.error()};
  auto h = read_int<std::uint32_t>(a[3], "u32");
  if (!h) return Error{h.error()};
  // Surplus elements are reported only after the first four have been read: [1, 2, 3, 4, 5] fails
  // for its length, but ["a", 2, 3, 4, 5] for the type of its first element.
  if (a.size() > 4)
    return make_error("invalid length " + std::to_string(a.size()) +
                      ", expected fewer elements in array");
  r.x = x.value();
  r.y = y.value();
  r.w = w.value();
  r.h = h.value();
  return r;
}

Result<ScreenRect> rect_from_object(const Json& o) {
  // Present keys are checked in sorted order (h, w, x, y), missing ones after.
  ScreenRect r;
  // A present key of the wrong type wins over a missing one: {"y": "a"} reports the string, not
  // the missing x. Keys other than these four are ignored.
  for (const char* key : {"h", "w", "x", "y"}) {
    auto it = o.find(key);
    if (it == o.end()) continue;
    const std::string_view k = key;
    if (k == "h" || k == "w") {
      auto v = read_int<std::uint32_t>(*it, "u32");
      if (!v) return Error{v.error()};
      (k == "h" ? r.h : r.w) = v.value();
    } else {
      auto v = read_int<std::int32_t>(*it, "i32");
      if (!v) return Error{v.error()};
      (k == "x" ? r.x : r.y) = v.value();
    }
  }
  for (const char* key : {"x", "y", "w", "h"}) {
    if (!o.contains(key)) return make_error(std::string("missing field `") + key + "`");
  }
  return r;
}

// The argument under `key`, or the reader's error for a missing one.
Result<const Json*> find_arg(std::string_view command, const Json& args, std::string_view key) {
  // The returned pointer refers into args, so it holds only while that JSON is alive and
  // unchanged. A key whose value is null counts as found and fails later as a wrong type.
  auto it = args.find(std::string(key));
  if (it == args.end())
    return arg_error(
        command, key,
        "command " + std::string(command) + " missing required key " + std::string(key));
  return &*it;
}

}  // namespace

Result<std::string> read_string_arg(std::string_view command, const Json& args,
                                    std::string_view key) {
  auto found = find_arg(command, args, key);
  if (!found) return Error{found.error()};
  const Json* it = found.value();
  if (!it->is_string())
    return arg_error(command, key, "invalid type: " + kind_of(*it) + ", expected a string");
  return it->get<std::string>();
}

Result<bool> read_bool_arg(std::string_view command, const Json& args, std::string_view key) {
  auto found = find_arg(command, args, key);
  if (!found) return Error{found.error()};
  const Json* it = found.value();
  if (!it->is_boolean())
    return arg_error(command, key, "invalid type: " + kind_of(*it) + ", expected a boolean");
  return it->get<bool>();
}

Result<ScreenRect> read_rect_arg(std::string_view command, const Json& args, std::string_view key) {
  auto found = find_arg(command, args, key);
  if (!found) return Error{found.error()};
  const Json* it = found.value();
  Result<ScreenRect> r = it->is_array() ? rect_from_array(*it)
                         : it->is_object()
                             ? rect_from_object(*it)
                             : Result<ScreenRect>(make_error("invalid type: " + kind_of(*it) +
                                                             ", expected struct ScreenRect"));
  if (!r) return arg_error(command, key, r.error());
  return r;
}

}  // namespace tovi
