// Build-time generator of the static context: the configuration record, the
// permission manifests, the capabilities with their resolved command table and
// the default window icon, written as constant data.
//
//   gen_context <out.cpp> <config.json> <manifests.json> <app-commands.json> <icon.png>
//   <capability.json>...

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cpp_literal.h"

using nlohmann::json;

namespace {

// Key under which the application's own commands are filed. It is also the context for bare
// permission ids in a capability, and its commands get no plugin prefix.
constexpr const char* kAppManifest = "__app-acl__";

// Both a missing file and malformed JSON throw, which `main` turns into a message and exit code 1.
json read_json(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return json::parse(in);
}

// Used for permission ids only: `restart_app` gives "allow-restart-app", while the command stored
// inside that permission keeps its underscore.
std::string kebab(std::string s) {
  for (char& c : s)
    if (c == '_') c = '-';
  return s;
}

// Command names stay as the manifest spells them; the plugin prefix is added when they are
// collected.
struct Permission {
  std::vector<std::string> allow, deny;
};

// Set members are references, each naming either a permission or another set. Ordered maps keep
// the generated source the same from run to run for the same input.
struct Manifest {
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> sets;
};

class Resolver {
 public:
  std::map<std::string, Manifest> manifests;

  // "<manifest>:<id>" (the id is the last part) or a bare id of `context`.
  std::pair<std::string, std::string> split(const std::string& ref,
                                            const std::string& context) const {
    // Splitting at the last colon lets a manifest key contain one: "core:window:allow-show" gives
    // "core:window" and "allow-show". A bare "allow-show" takes its manifest from `context`.
    auto colon = ref.rfind(':');
    if (colon == std::string::npos) return {context, ref};
    return {ref.substr(0, colon), ref.substr(colon + 1)};
  }

  // Expands one reference into command keys, adding to `allow` and `deny` without clearing them,
  // so a caller can merge many references. Being sets, they absorb commands reached by more than
  // one route.
  void collect(const std::string& ref, const std::string& context, std::set<std::string>& allow,
               std::set<std::string>& deny, int depth = 0) const {
    // Also ends sets that contain each other, which would otherwise recurse without end. Depths 0
    // to 16 are accepted and 17 throws.
    if (depth > 16) throw std::runtime_error("permission sets nest too deep at " + ref);
    auto [mkey, id] = split(ref, context);
    auto m = manifests.find(mkey);
    if (m == manifests.end()) throw std::runtime_error("unknown manifest in " + ref);
    // Permissions are looked up before sets, so an id present in both means the permission.
    if (auto p = m->second.permissions.find(id); p != m->second.permissions.end()) {
      for (const auto& c : p->second.allow) allow.insert(command_key(mkey, c));
      for (const auto& c : p->second.deny) deny.insert(command_key(mkey, c));
      return;
    }
    auto s = m->second.sets.find(id);
    if (s == m->second.sets.end()) throw std::runtime_error("unknown permission " + ref);
    // The owning manifest becomes the new context, so a bare member of a set is looked up beside
    // that set and not in the manifest of whoever referred to it.
    for (const auto& member : s->second) collect(member, mkey, allow, deny, depth + 1);
  }

  // Builds the name a page uses in a call: "core:window" with "show" gives "plugin:window|show",
  // "updater" with "check" gives "plugin:updater|check", and an application command stays as it
  // is.
  static std::string command_key(const std::string& manifest, const std::string& command) {
    if (manifest == kAppManifest) return command;
    std::string plugin = manifest.rfind("core:", 0) == 0 ? manifest.substr(5) : manifest;
    return "plugin:" + plugin + "|" + command;
  }
};

std::string list(const std::vector<std::string>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + cpp_string_literal(items[i]);
  return out + "}";
}

// Emits a named constant array of strings and answers a span expression over it.
class Emitter {
 public:
  // Array declarations pile up here while callers embed the returned span text elsewhere. This
  // text has to be written before any code that uses those spans.
  std::ostringstream head;
  int next = 0;
  std::string strings(const std::vector<std::string>& items) {
    // C++ has no zero-length plain arrays, so an empty list becomes an empty span and declares
    // nothing.
    if (items.empty()) return "std::span<const char* const>{}";
    std::string name = "kS" + std::to_string(next++);
    head << "constexpr const char* " << name << "[] = " << list(items) << ";\n";
    return "std::span<const char* const>{" + name + "}";
  }
};

std::vector<std::string> strings_of(const json& j) {
  std::vector<std::string> out;
  for (const auto& item : j) out.push_back(item.get<std::string>());
  return out;
}

}  // namespace

// The function-level `try` gives every failure below one exit path with a nonzero code, so a build
// step can stop on it.
int main(int argc, char** argv) try {
  // Seven counts the program name, five fixed paths and at least one capability file.
  if (argc < 7) {
    std::cerr << "usage: gen_context <out.cpp> <config.json> <manifests.json> <app-commands.json> "
                 "<icon.png> <capability.json>...\n";
    return 2;
  }
  json cfg = read_json(argv[2]);
  json stock = read_json(argv[3]);
  json app = read_json(argv[4]);

  Resolver r;
  for (const auto& [key, m] : stock.at("manifests").items()) {
    Manifest& out = r.manifests[key];
    for (const auto& c : m.at("commands")) {
      std::string cmd = c.get<std::string>();
      // Each command yields one permission that allows it and one that denies it. Appending means
      // that names differing only in "_" and "-", which share an id, are both kept.
      out.permissions["allow-" + kebab(cmd)].allow.push_back(cmd);
      out.permissions["deny-" + kebab(cmd)].deny.push_back(cmd);
    }
    out.sets["default"] = strings_of(m.at("default"));
  }
  {
    // Application commands get the same pairs but no "default" set, so a bare "default" in a
    // capability fails as an unknown permission.
    Manifest& out = r.manifests[kAppManifest];
    for (const auto& c : app.at("commands")) {
      std::string cmd = c.get<std::string>();
      out.permissions["allow-" + kebab(cmd)].allow.push_back(cmd);
      out.permissions["deny-" + kebab(cmd)].deny.push_back(cmd);
    }
  }

  // Resolved table: key -> entries, in capability order, local first, then each URL.
  struct Resolved {
    std::string url;  // empty: local
    std::vector<std::string> windows;
  };
  std::map<std::string, std::vector<Resolved>> resolved, denied;
  std::vector<json> caps;
  // The order of files on the command line decides the order of entries under each key.
  for (int i = 6; i < argc; ++i) caps.push_back(read_json(argv[i]));
  for (const auto& cap : caps) {
    // Fresh sets for each capability: permissions that overlap within one file add a command once,
    // while separate capabilities still add their own entries.
    std::set<std::string> allow, deny;
    for (const auto& p : cap.at("permissions"))
      r.collect(p.get<std::string>(), kAppManifest, allow, deny);
    std::vector<std::string> windows = strings_of(cap.at("windows"));
    std::vector<std::string> contexts;
    // The empty string stands for local pages and is added before the URLs. A capability with
    // neither local access nor remote URLs produces no table entries.
    if (cap.value("local", false)) contexts.emplace_back();
    if (cap.contains("remote"))
      for (const auto& u : cap["remote"].at("urls")) contexts.push_back(u.get<std::string>());
    // Each key is paired with each context: three allowed commands, local access and two URLs give
    // nine entries, each carrying the full window list.
    for (const auto& key : allow)
      for (const auto& ctx : contexts) resolved[key].push_back({ctx, windows});
    for (const auto& key : deny)
      for (const auto& ctx : contexts) denied[key].push_back({ctx, windows});
  }

  // The icon: RGBA pixels of the PNG.
  png_image image{};
  // libpng checks this field before reading, and the rest of the structure has to start out
  // zeroed.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[5]))
    throw std::runtime_error(std::string("cannot read icon ") + argv[5] + ": " + image.message);
  // Set between the two read calls: the first supplies width and height, and the buffer size
  // depends on this format. Four bytes a pixel make a 32 by 32 icon 4096 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot decode icon: ") + image.message);

  // One emitter serves all the tables, so array names never repeat. All its calls have to finish
  // before `head` is written out.
  Emitter e;
  std::ostringstream body;
  const json& win = cfg.at("app").at("windows");
  body << "constexpr RawWindow kWindows[] = {\n";
  for (const auto& w : win)
    body << "    {" << cpp_string_literal(w.at("label")) << ", " << cpp_string_literal(w.at("url"))
         << ", " << cpp_string_literal(w.at("title")) << ", " << w.at("width").get<double>() << ", "
         << w.at("height").get<double>() << ", " << w.at("minWidth").get<double>() << ", "
         << w.at("minHeight").get<double>() << "},\n";
  body << "};\n";
  const json& upd = cfg.at("plugins").at("updater");
  const json& csp = cfg.at("app").at("security").at("csp");
  // The values are positional, so their order has to match the fields of `RawConfig`. A null
  // policy is written as `nullptr`, which keeps it distinct from an empty string.
  body << "constexpr RawConfig kConfig{" << cpp_string_literal(cfg.at("productName")) << ", "
       << cpp_string_literal(cfg.at("version")) << ", " << cpp_string_literal(cfg.at("identifier"))
       << ", " << cpp_string_literal(cfg.at("build").at("devUrl")) << ", "
       << cpp_string_literal(cfg.at("build").at("frontendDist")) << ", "
       << (csp.is_null() ? "nullptr" : cpp_string_literal(csp)) << ", "
       << (cfg.at("app").at("globalPageApi").get<bool>() ? "true" : "false") << ", "
       << cpp_string_literal(cfg.at("package").at("authors")) << ", "
       << cpp_string_literal(cfg.at("package").at("description")) << ", "
       << cpp_string_literal(cfg.at("package").at("targetName")) << ", "
       << cpp_string_literal(upd.at("pubkey")) << ", "
       << cpp_string_literal(upd.at("windows").at("installMode")) << "};\n";
  // These hold C++ expressions as text, not the lists themselves; they are pasted into the
  // accessor functions at the end.
  std::string icons = e.strings(strings_of(cfg.at("bundle").at("icon")));
  std::string bins = e.strings(strings_of(cfg.at("bundle").at("externalBin")));
  std::string endpoints = e.strings(strings_of(upd.at("endpoints")));

  std::vector<std::string> mkeys;
  std::ostringstream perms, sets;
  for (const auto& [mkey, m] : r.manifests) {
    mkeys.push_back(mkey);
    for (const auto& [id, p] : m.permissions)
      perms << "    {" << cpp_string_literal(mkey) << ", " << cpp_string_literal(id) << ", "
            << e.strings(p.allow) << ", " << e.strings(p.deny) << "},\n";
    for (const auto& [id, members] : m.sets)
      sets << "    {" << cpp_string_literal(mkey) << ", " << cpp_string_literal(id) << ", "
           << e.strings(members) << "},\n";
  }
  std::string mkey_span = e.strings(mkeys);

  // Capabilities are also emitted as written, with their permission references unexpanded, next to
  // the resolved tables.
  std::ostringstream capsrc;
  for (const auto& cap : caps) {
    std::vector<std::string> urls;
    if (cap.contains("remote")) urls = strings_of(cap["remote"].at("urls"));
    capsrc << "    {" << cpp_string_literal(cap.at("identifier")) << ", "
           << e.strings(strings_of(cap.at("windows"))) << ", "
           << (cap.value("local", false) ? "true" : "false") << ", " << e.strings(urls) << ", "
           << e.strings(strings_of(cap.at("permissions"))) << "},\n";
  }
  // Rows with the same window list share one emitted array within a call, so a capability with
  // many commands does not repeat its windows for every row.
  auto table = [&](const std::map<std::string, std::vector<Resolved>>& t) {
    std::ostringstream out;
    std::map<std::vector<std::string>, std::string> window_sets;
    for (const auto& [key, entries] : t)
      for (const auto& entry : entries) {
        auto& span = window_sets[entry.windows];
        // An empty string marks a list not seen before. This works because `strings` returns some
        // expression even for an empty list.
        if (span.empty()) span = e.strings(entry.windows);
        out << "    {" << cpp_string_literal(key) << ", "
            << (entry.url.empty() ? "nullptr" : cpp_string_literal(entry.url)) << ", " << span
            << "},\n";
      }
    return out.str();
  };
  std::string resolved_rows = table(resolved);
  // Each entry ends in exactly one newline, and newlines inside strings are escaped, so counting
  // them gives the array size. A `std::array` is used for this table because it may have no rows,
  // which a plain array cannot express.
  std::string denied_rows = table(denied);

  // Opened only after all input has been read and resolved, so bad input leaves an existing output
  // file untouched.
  std::ofstream out(argv[1], std::ios::trunc);
  out << "// Generated by shell/tools/gen_context from shell/config/ and shell/icons/. Do not "
         "edit.\n"
      << "#include \"lib/context/generated.h\"\n\n#include <array>\n\n"
      << "namespace tovi::generated {\n\nnamespace {\n\n"
      << e.head.str() << "\n"
      << body.str() << "constexpr RawPermission kPermissions[] = {\n"
      << perms.str() << "};\n"
      << "constexpr RawSet kSets[] = {\n"
      << sets.str() << "};\n"
      << "constexpr RawCapability kCapabilities[] = {\n"
      << capsrc.str() << "};\n"
      << "constexpr RawResolved kResolved[] = {\n"
      << resolved_rows << "};\n"
      << "constexpr std::array<RawResolved, "
      << (denied_rows.empty() ? 0 : std::count(denied_rows.begin(), denied_rows.end(), '\n'))
      << "> kDenied{{\n"
      << denied_rows << "}};\n"
      << "constexpr std::uint8_t kIcon[] = {";
  // Starts a new line every 24 values. The cast makes the stream print numbers, as an `unsigned
  // char` would come out as a raw character.
  for (size_t i = 0; i < pixels.size(); ++i)
    out << (i % 24 ? "" : "\n    ") << int(pixels[i]) << ",";
  out << "\n};\n\n}  // namespace\n\n"
      << "const RawConfig& config() { return kConfig; }\n"
      << "std::span<const RawWindow> windows() { return kWindows; }\n"
      << "std::span<const char* const> bundle_icons() { return " << icons << "; }\n"
      << "std::span<const char* const> external_bins() { return " << bins << "; }\n"
      << "std::span<const char* const> updater_endpoints() { return " << endpoints << "; }\n"
      << "std::span<const char* const> manifest_keys() { return " << mkey_span << "; }\n"
      << "std::span<const RawPermission> permissions() { return kPermissions; }\n"
      << "std::span<const RawSet> permission_sets() { return kSets; }\n"
      << "std::span<const RawCapability> capabilities() { return kCapabilities; }\n"
      << "std::span<const RawResolved> resolved() { return kResolved; }\n"
      << "std::span<const RawResolved> denied() { return {kDenied.data(), kDenied.size()}; }\n"
      << "std::span<const std::uint8_t> icon_rgba() { return kIcon; }\n"
      << "std::uint32_t icon_width() { return " << image.width << "; }\n"
      << "std::uint32_t icon_height() { return " << image.height << "; }\n\n"
      << "}  // namespace tovi::generated\n";
  // A failed open leaves the stream in its error state through all the inserts above, so testing
  // once here is enough to report it.
  if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  return 0;
} catch (const std::exception& ex) {
  std::cerr << "gen_context: " << ex.what() << "\n";
  return 1;
}
