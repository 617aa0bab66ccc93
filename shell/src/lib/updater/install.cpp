/*
 * install_file writes the bytes to a randomly named hidden file next to the target, passes what it
 * reads back to the caller's check, copies the target's permissions and ends with one rename.
 * Because the staged file lies in the same folder as the target, the rename can replace the old
 * file in a single step. Until keep is set, Staged's destructor deletes the staged file on each
 * early return.
 */
#include "lib/updater/install.h"

#include <fstream>
#include <random>
#include <sstream>

namespace tovi::updater {
namespace fs = std::filesystem;

namespace {

std::string random_suffix() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 12; ++i) out += kHex[rd() & 0xf];
  return out;
}

// Removes the staged file unless it has been renamed into place.
struct Staged {
  fs::path path;
  bool keep = false;
  ~Staged() {
    std::error_code ec;
    if (!keep) fs::remove(path, ec);
  }
};

}  // namespace

Status install_file(const fs::path& root, const std::string& name, std::string_view bytes,
                    const std::function<Status(std::string_view)>& check) {
  // The name must be a single path component, since a slash or ".." would let root / name point
  // outside root.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return make_error("install target name is invalid");
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return make_error("install folder " + root.string() + " is missing");
  const fs::path target = root / name;
  Staged staged{root / ("." + name + ".update-" + random_suffix())};
  {
    std::ofstream out(staged.path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing here flushes the buffer, so a full disk shows in the stream state tested next.
    out.close();
    if (!out) return make_error("could not write the update beside " + target.string());
  }
  std::string on_disk;
  {
    std::ifstream in(staged.path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    if (!in.is_open()) return make_error("could not read back the staged update");
    on_disk = std::move(all).str();
  }
  if (Status ok = check(on_disk); !ok) return ok;
  // A first install gets mode 0755, while an existing target passes its own mode on to its
  // replacement.
  auto perms = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
               fs::perms::others_read | fs::perms::others_exec;
  if (auto st = fs::status(target, ec); !ec && fs::exists(st)) perms = st.permissions();
  fs::permissions(staged.path, perms, ec);
  if (ec) return make_error("could not set permissions on the staged update: " + ec.message());
  fs::rename(staged.path, target, ec);
  if (ec) return make_error("could not move the update into place: " + ec.message());
  staged.keep = true;
  return {};
}

}  // namespace tovi::updater
