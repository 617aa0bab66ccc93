#pragma once
// The argument reader of the native commands: each argument is looked up by
// its key in the call's JSON object; a missing one or one of another JSON type
// rejects the call before the command's body runs.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ipc.h"
#include "platform/result.h"

namespace tovi {

// A rectangle in pixels of the captured image.
struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
};

Result<std::string> read_string_arg(std::string_view command, const platform::Json& args,
                                    std::string_view key);
Result<bool> read_bool_arg(std::string_view command, const platform::Json& args,
                           std::string_view key);
// `rect` as {x, y, w, h} or [x, y, w, h], integers within each field's range.
Result<ScreenRect> read_rect_arg(std::string_view command, const platform::Json& args,
                                 std::string_view key);

}  // namespace tovi
