// The updater: minisign verification against the tool's own signatures, version
// order, where the token may go, and the whole channel against a local HTTPS
// server with a test certificate and a test key pair: found, downloaded with
// progress, verified, installed and relaunched, and every bad update refused
// with nothing installed.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "fixtures/support.h"
#include "lib/log/log.h"
#include "lib/plugins/plugins.h"
#include "lib/updater/minisign.h"
#include "lib/updater/plugin.h"
#include "lib/updater/updater.h"
#include "platform/fake/fake_app.h"
#include "platform/http.h"

// Must stay at global scope to name the C library's variable; inside the namespace it would
// declare a different one.
extern char** environ;

namespace tovi {
namespace {

namespace fs = std::filesystem;
using platform::CommandOutcome;
using platform::Json;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
using Kind = CommandOutcome::Kind;

// Runs a program with an argument vector (no shell); answers its exit status.
int run(std::vector<std::string> argv, const fs::path& stdin_from = "/dev/null") {
  // Input comes from the given file and normal output is dropped; the error stream is inherited,
  // so a tool's complaint still shows in the test output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_from.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The pointers lead into the strings of argv, which must not change until the spawn is done. The
  // list has to end with a null pointer.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // There is no child to wait for if the spawn failed. -1 lies outside the range of exit statuses,
  // 0 to 255, so it cannot be mistaken for one.
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string base64(const std::string& s) {
  static constexpr char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Takes whole groups of three bytes and leaves zero, one or two for the branches below. "Man" is
  // 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
  for (; i + 2 < s.size(); i += 3) {
    // The casts keep a byte of 0x80 or more from being sign-extended into the other bits.
    unsigned n = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8 | (unsigned char)s[i + 2];
    out += {k[n >> 18], k[(n >> 12) & 63], k[(n >> 6) & 63], k[n & 63]};
  }
  // One byte left gives two characters and two pads, so "M" becomes "TQ=="; two bytes left give
  // three characters and one pad, so "Ma" becomes "TWE=".
  if (i + 1 == s.size()) {
    unsigned n = (unsigned char)s[i] << 16;
    out += {k[n >> 18], k[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == s.size()) {
    unsigned n = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8;
    out += {k[n >> 18], k[(n >> 12) & 63], k[(n >> 6) & 63], '='};
  }
  return out;
}

// Key pairs, a certificate and signatures made at run time; nothing secret is committed.
class Keys {
 public:
  // Made on first use and then shared by the tests of this process, so the key tools run once. A
  // key or certificate file changed by one test would affect the others.
  static Keys& get() {
    static Keys keys;
    return keys;
  }
  // Signs `data` with key pair `which` (0 or 1); `legacy` gives the "Ed" form.
  std::string sign(const std::string& data, int which = 0, bool legacy = false,
                   const std::string& comment = "timestamp:1 file:pkg") {
    // Numbers the data files, so that a later call does not overwrite the data or signature of an
    // earlier one.
    static int n = 0;
    fs::path file = m_dir.path() / ("data" + std::to_string(n++));
    write_file(file, data);
    std::vector<std::string> argv{"minisign", "-S", "-s", key(which).string(), "-m", file.string(),
                                  "-t", comment};
    if (legacy) argv.push_back("-l");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a string.
    EXPECT_EQ(run(argv), 0);
    // minisign puts the signature beside the signed file, under its name plus ".minisig".
    return read_file(file.string() + ".minisig");
  }
  std::string pubkey_file(int which = 0) const { return read_file(pub(which)); }
  // The configured form: the base64 text of the public-key file.
  std::string pubkey(int which = 0) const { return base64(pubkey_file(which)); }
  fs::path cert() const { return m_dir.path() / "cert.pem"; }
  fs::path cert_key() const { return m_dir.path() / "cert.key"; }

 private:
  Keys() {
    // -W makes keys without a password. With one, the tool would ask for it, and its input here is
    // /dev/null.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(run({"minisign", "-G", "-W", "-p", pub(i).string(), "-s", key(i).string()}), 0);
    EXPECT_EQ(run({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-days", "1", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                   "-keyout", cert_key().string(), "-out", cert().string()}),
              0);
  }
  fs::path pub(int i) const { return m_dir.path() / ("k" + std::to_string(i) + ".pub"); }
  fs::path key(int i) const { return m_dir.path() / ("k" + std::to_string(i) + ".key"); }
  TempDir m_dir;
};

TEST(Minisign, VerifiesTheToolsSignaturesAndRefusesEveryMismatch) {
  Keys& keys = Keys::get();
  const std::string data = "package bytes\n";
  auto key = updater::parse_public_key(keys.pubkey());
  ASSERT_TRUE(key) << key.error();
  std::string tampered_comment = keys.sign(data);
  // Both texts are 11 characters long and the format stays intact, so the signature still parses
  // and matches the data; just the check over the trusted comment can fail.
  tampered_comment.replace(tampered_comment.find("timestamp:1"), 11, "timestamp:2");
  struct Case {
    const char* name;
    std::string sig;
    std::string data;
    const char* error;  // nullptr: verifies
  };
  const Case cases[] = {
      {"prehashed", keys.sign(data), data, nullptr},
      {"legacy", keys.sign(data, 0, true), data, nullptr},
      {"prehashed, base64 as manifests carry it", base64(keys.sign(data)), data, nullptr},
      {"prehashed over other bytes", keys.sign(data), data + "x", "does not match"},
      {"legacy over other bytes", keys.sign(data, 0, true), "package bytes!", "does not match"},
      {"empty package", keys.sign(data), "", "does not match"},
      {"another key", keys.sign(data, 1), data, "another key"},
      {"trusted comment changed", tampered_comment, data, "trusted comment"},
      {"not a signature", "untrusted comment: x\nAAAA\n", data, "malformed"},
      {"empty", "", data, "malformed"},
  };
  for (const Case& c : cases) {
    auto sig = updater::parse_signature(c.sig);
    // A parse error is turned into a Status, so malformed signatures and failed checks go through
    // the same comparison below.
    Status ok = sig ? updater::verify(key.value(), sig.value(), c.data) : Status(Error{sig.error()});
    if (!c.error) {
      EXPECT_TRUE(ok) << c.name << ": " << ok.error();
    } else {
      // Stops here on an unexpected success, because the next line reads the error.
      ASSERT_FALSE(ok) << c.name;
      EXPECT_NE(ok.error().find(c.error), std::string::npos) << c.name << ": " << ok.error();
    }
  }
}

TEST(Minisign, ReadsTheKeyInEveryFormItIsGiven) {
  Keys& keys = Keys::get();
  std::string file = keys.pubkey_file();
  // The text after the comment line: the bare key, as a user might paste it.
  std::string key_line = file.substr(file.find('\n') + 1);
  for (const std::string& text : {keys.pubkey(), file, key_line})
    EXPECT_TRUE(updater::parse_public_key(text)) << text;
  // The id in the file's comment is the one the key carries.
  auto key = updater::parse_public_key(file);
  EXPECT_NE(file.find(updater::key_id_text(key.value().key_id)), std::string::npos);
  // Printed as the tool prints it: a 64-bit number without leading zeros.
  const std::pair<std::array<std::uint8_t, 8>, const char*> ids[] = {
      {{0xBE, 0x19, 0xE7, 0xA4, 0xD0, 0xFF, 0x43, 0xFC}, "FC43FFD0A4E719BE"},
      {{0xBE, 0x19, 0xE7, 0xA4, 0xD0, 0xFF, 0x43, 0x0C}, "C43FFD0A4E719BE"},
      {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
  };
  // The id is stored with its lowest byte first, so the last byte is printed first: FC at the end
  // of the array opens the text. With 0C there the leading zero goes and 15 digits remain, while
  // an id of zero still prints one "0".
  for (const auto& [id, text] : ids) EXPECT_EQ(updater::key_id_text(id), text);
  for (const char* bad : {"", "RWQ=", "untrusted comment: only\n"})
    EXPECT_FALSE(updater::parse_public_key(bad)) << bad;
}

TEST(UpdateVersions, OrderAsReleasesDo) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Parts compare as numbers, so 0.3.10 is above 0.3.9 and rc.10 above rc.2. A pre-release is
  // below its release, a numeric pre-release part is below a word, and a leading v and the build
  // suffix do not count.
  const Case cases[] = {
      {"0.3.4", "0.3.4", 0},        {"0.3.5", "0.3.4", 1},       {"0.4.0", "0.3.10", 1},
      {"0.3.10", "0.3.9", 1},       {"1.0.0", "0.99.99", 1},     {"0.4.0-rc.1", "0.4.0", -1},
      {"0.4.0-rc.2", "0.4.0-rc.10", -1}, {"0.4.0-alpha", "0.4.0-1", 1}, {"v0.4.0+build.7", "0.4.0", 0},
  };
  for (const Case& c : cases) {
    auto a = updater::parse_version(c.a), b = updater::parse_version(c.b);
    // Both must hold a version before they are dereferenced below.
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(updater::compare_versions(*a, *b), c.order) << c.a << " vs " << c.b;
  }
  // Refused are too few or too many parts, a leading zero, a part that is no number, an empty
  // pre-release and a leading minus.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.x.3", "1.2.3-", "-1.2.3"})
    EXPECT_FALSE(updater::parse_version(bad)) << bad;
}

TEST(UpdateToken, GoesOnlyToTheEndpointsHostOverHttps) {
  updater::UpdaterConfig config;
  config.endpoints = {"https://updates.example.org/tovi/latest.json"};
  // No HTTP client is needed, because headers_for() just works out headers and sends nothing.
  updater::Updater u(config, nullptr);
  updater::RequestOptions options;
  // The caller's own Accept is there to show that it gives way to the updater's.
  options.headers = {{"Authorization", "Bearer t0k"}, {"Accept", "text/html"}};
  struct Case {
    const char* url;
    bool token;
  };
  // The token needs https and the same host and port as the endpoint. Upper case and an explicit
  // 443 still match. In the row with the @, the endpoint's name is just user information and the
  // host is what follows it.
  const Case cases[] = {
      {"https://updates.example.org/tovi/pkg.tar.gz", true},
      {"https://UPDATES.example.org:443/other", true},
      {"https://cdn.example.org/pkg.tar.gz", false},
      {"http://updates.example.org/pkg.tar.gz", false},
      {"https://updates.example.org:8443/pkg.tar.gz", false},
      {"https://updates.example.org@evil.example/pkg", false},
      {"https://updates.example.org.evil.example/pkg", false},
  };
  for (const Case& c : cases) {
    updater::Headers h = u.headers_for(c.url, options);
    bool has_token = false;
    for (const auto& [name, value] : h) has_token |= name == "Authorization";
    EXPECT_EQ(has_token, c.token) << c.url;
    EXPECT_EQ(h.front(), (std::pair<std::string, std::string>{"Accept", "application/octet-stream"}));
    // The size shows that Accept is not sent twice and that nothing else slips in: one header
    // without the token, two with it.
    EXPECT_EQ(h.size(), c.token ? 2u : 1u) << c.url;
  }
}

// The local HTTPS server of the channel, its files and its request log.
class UpdateChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    Keys& keys = Keys::get();
    fs::create_directories(root());
    fs::create_directories(site());
    // The installed program that an update replaces. The refusal tests read it back to show that
    // it was left alone.
    write_file(root() / "tovi-app", "old build\n", true);
    fs::path port_file = m_dir.path() / "port";
    std::vector<std::string> argv{"python3",   TOVI_HTTPS_SERVER,    "--dir",  site().string(),
                                  "--cert",    keys.cert().string(), "--key",  keys.cert_key().string(),
                                  "--log",     log_path().string(),  "--port-file", port_file.string()};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ASSERT_EQ(posix_spawnp(&m_server, "python3", nullptr, nullptr, args.data(), environ), 0);
    // The port is learnt from this file, so url() and whatever builds on it may be used only after
    // SetUp has read it.
    ASSERT_TRUE(testing::eventually([&] { return fs::exists(port_file); }));
    m_port = std::stoi(read_file(port_file));
  }
  void TearDown() override {
    // Still -1 if SetUp stopped before the spawn; kill() with -1 would signal every process the
    // user may signal.
    if (m_server > 0) {
      kill(m_server, SIGTERM);
      // Collects the ended server before m_dir, which holds its files, is destroyed.
      waitpid(m_server, nullptr, 0);
    }
  }

  fs::path root() const { return m_dir.path() / "install"; }
  fs::path site() const { return m_dir.path() / "site"; }
  fs::path log_path() const { return m_dir.path() / "requests.log"; }
  std::string url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(m_port) + path;
  }

  // Publishes a package and its manifest under `dir`; answers the manifest URL.
  std::string publish(const std::string& dir, const std::string& package, const Json& manifest) {
    // Package and manifest are written as given, with no check that they agree, so a test can
    // serve bytes that the signature does not cover.
    fs::create_directories(site() / dir);
    write_file(site() / dir / "pkg.bin", package);
    write_file(site() / dir / "latest.json", manifest.dump());
    return url("127.0.0.1", "/" + dir + "/latest.json");
  }
  Json manifest(const std::string& version, const std::string& pkg_url, const std::string& sig) {
    // The key "test-target" has to equal the target set in app_for(), or the check finds no
    // package for this platform.
    return {{"version", version},
            {"notes", "Faster start"},
            {"pub_date", "2026-12-20T10:00:00Z"},
            {"platforms", {{"test-target", {{"url", pkg_url}, {"signature", sig}}}}}};
  }

  // Gives a started app at version 0.3.4 that asks the given endpoint and installs into root().
  // Each call makes a new app, but the install folder is shared within a test.
  std::unique_ptr<platform::fake::FakeApp> app_for(const std::string& endpoint,
                                                   std::size_t max_package = 1 << 20) {
    updater::UpdaterConfig config;
    config.endpoints = {endpoint};
    config.pubkey = Keys::get().pubkey();
    config.current_version = "0.3.4";
    config.target = "test-target";
    config.install_root = root();
    config.install_name = "tovi-app";
    // The default of 1 << 20 is 1 MiB, above the largest package used here, about 300 KiB; a
    // refusal case lowers it.
    config.max_package_bytes = max_package;
    platform::AppSpec spec;
    spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
    // The certificate is trusted by this client only, never by the product's.
    spec.plugins.push_back(updater::make_updater_plugin(
        config, platform::make_http_client({Keys::get().cert().string()})));
    spec.plugins.push_back(plugins::process_plugin());
    auto app = std::make_unique<platform::fake::FakeApp>(std::move(spec));
    EXPECT_TRUE(app->build());
    app->start();
    app->add_listener("main", updater::kProgressEvent);
    return app;
  }

  std::vector<Json> requests() const {
    std::vector<Json> out;
    // The server logs one JSON object per line, in the order of the requests.
    std::istringstream in(read_file(log_path()));
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
  }
  // Lists everything in the install folder, so a temporary or backup file left behind by the
  // updater shows up as an extra name.
  std::set<std::string> installed() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root())) names.insert(e.path().filename().string());
    return names;
  }

  TempDir m_dir;
  pid_t m_server = -1;
  int m_port = 0;
};

TEST_F(UpdateChannel, FindsDownloadsVerifiesInstallsAndRelaunches) {
  // Large enough to arrive in several pieces, so that more than one Progress event can be expected
  // below.
  std::string package(300 * 1024, 'p');
  package += "new build\n";
  std::string endpoint =
      publish("ok", package,
              manifest("0.4.0", url("localhost", "/ok/pkg.bin"), base64(Keys::get().sign(package))));
  TempDir logs;
  // From here to detach_file_target() the log also goes to this folder, where it is searched for
  // the token at the end.
  ASSERT_TRUE(log::attach_file_target(logs.path(), "tovi"));
  auto app = app_for(endpoint);
  const std::string token = "s3cret-update-token";
  Json headers = {{"Authorization", "Bearer " + token}};

  CommandOutcome found = app->page_call("main", "plugin:updater|check", {{"headers", headers},
                                                                          {"timeout", 30000}});
  ASSERT_EQ(found.kind(), Kind::kResolved) << found.message();
  EXPECT_EQ(found.value()["version"], "0.4.0");
  EXPECT_EQ(found.value()["currentVersion"], "0.3.4");
  EXPECT_EQ(found.value()["body"], "Faster start");

  // The rid from the check tells the updater which found update is meant. The headers are passed
  // again, so the token is on offer for the download too.
  CommandOutcome done = app->page_call("main", "plugin:updater|download_and_install",
                                       {{"rid", found.value()["rid"]}, {"headers", headers}});
  ASSERT_EQ(done.kind(), Kind::kResolved) << done.message();
  EXPECT_EQ(read_file(root() / "tovi-app"), package);
  EXPECT_EQ(installed(), std::set<std::string>{"tovi-app"});
  EXPECT_TRUE(fs::status(root() / "tovi-app").permissions() != fs::perms::none);

  // Delivers the queued events; they have to be pumped before emitted() is read.
  app->pump();
  std::vector<std::string> kinds;
  std::uint64_t last = 0;
  for (const auto& e : app->emitted()) {
    ASSERT_EQ(e.event, updater::kProgressEvent);
    kinds.push_back(e.payload["event"]);
    if (e.payload["event"] == "Progress") {
      // The downloaded count is a running total, not the size of a piece, so it may not fall from
      // one event to the next.
      EXPECT_GE(e.payload["downloaded"].get<std::uint64_t>(), last);
      last = e.payload["downloaded"];
      EXPECT_EQ(e.payload["contentLength"], package.size());
    }
  }
  // Started, at least two Progress events and Finished.
  ASSERT_GE(kinds.size(), 4u);
  EXPECT_EQ(kinds.front(), "Started");
  EXPECT_EQ(kinds.back(), "Finished");

  EXPECT_EQ(app->page_call("main", "plugin:process|restart").kind(), Kind::kResolved);
  EXPECT_TRUE(app->restart_requested());

  // The token went to the endpoint's host only.
  auto reqs = requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["path"], "/ok/latest.json");
  EXPECT_EQ(reqs[0]["authorization"], "Bearer " + token);
  EXPECT_EQ(reqs[1]["path"], "/ok/pkg.bin");
  EXPECT_TRUE(reqs[1]["authorization"].is_null());

  std::string file = read_file(logs.path() / "tovi.log");
  log::detach_file_target();
  EXPECT_NE(file.find("component=updater op=check"), std::string::npos) << file;
  // The log carries the length of the token, here 19, and the check below makes sure that its text
  // is absent.
  EXPECT_NE(file.find("token_len=" + std::to_string(token.size())), std::string::npos) << file;
  EXPECT_NE(file.find("update installed component=updater"), std::string::npos) << file;
  EXPECT_EQ(file.find(token), std::string::npos) << file;
}

TEST_F(UpdateChannel, RefusesEveryBadUpdateAndInstallsNothing) {
  Keys& keys = Keys::get();
  const std::string package = "new build\n";
  const std::string good_sig = base64(keys.sign(package));
  std::string bad_comment = keys.sign(package);
  // Same length as before, so the signature stays well formed and fails on its trusted comment
  // alone.
  bad_comment.replace(bad_comment.find("timestamp:1"), 11, "timestamp:9");
  struct Case {
    std::string name;
    // Run once per case with a folder of its own, so the files are not written until the case
    // starts.
    std::function<std::string(const std::string& dir)> publish;  // answers the endpoint
    const char* error;        // expected in the refusal; nullptr: check finds nothing
    // The "download too large" case sets this to 4, below the 10 bytes of the package.
    std::size_t max_package = 1 << 20;
  };
  // An empty `served` means that the signed package itself is served; other text stands in for
  // bytes changed after signing.
  auto with = [&](std::string version, std::string sig, std::string served = {}) {
    // Captures by value, because the parameters of the outer lambda are gone by the time a case
    // calls this one.
    return [=, this](const std::string& dir) {
      return publish(dir, served.empty() ? package : served,
                     manifest(version, url("localhost", "/" + dir + "/pkg.bin"), sig));
    };
  };
  auto raw_manifest = [&](std::string body) {
    return [=, this](const std::string& dir) {
      fs::create_directories(site() / dir);
      write_file(site() / dir / "latest.json", body);
      return url("127.0.0.1", "/" + dir + "/latest.json");
    };
  };
  // Each case spoils one thing and keeps the rest good, so the expected text shows which check
  // refused it. The oversized manifest, for instance, is valid JSON behind 71680 spaces and can
  // fail on its size alone.
  std::vector<Case> cases = {
      {"manifest is not JSON", raw_manifest("{\"version\": \"0.4.0\","), "not valid JSON"},
      {"manifest too large", raw_manifest(std::string(70 * 1024, ' ') + "{}"), "larger than"},
      {"manifest missing", [&](const std::string& dir) { return url("127.0.0.1", "/" + dir + "/none.json"); },
       "status 404"},
      {"no package for this platform",
       raw_manifest(R"({"version":"0.4.0","platforms":{"other":{"url":"https://x/","signature":"x"}}})"),
       "no package for test-target"},
      {"same version", with("0.3.4", good_sig), nullptr},
      {"older version", with("0.3.3", good_sig), nullptr},
      {"package over http",
       [&](const std::string& dir) {
         return publish(dir, package, manifest("0.4.0", "http://localhost/pkg.bin", good_sig));
       },
       "not https"},
      {"signature missing", with("0.4.0", ""), "no signature"},
      {"signature malformed", with("0.4.0", base64("untrusted comment: x\nRWQ=\n")), "malformed"},
      {"signature of another key", with("0.4.0", base64(keys.sign(package, 1))), "another key"},
      {"signature over other bytes", with("0.4.0", good_sig, "new build, altered\n"), "does not match"},
      {"trusted comment changed", with("0.4.0", base64(bad_comment)), "trusted comment"},
      {"download cut short",
       [&](const std::string& dir) {
         std::string endpoint = with("0.4.0", good_sig)(dir);
         // The manifest and signature stay good; this file beside the package is what makes the
         // server break off the transfer.
         write_file(site() / dir / "pkg.bin.truncate", "");
         return endpoint;
       },
       "cut short"},
      {"download too large", with("0.4.0", good_sig), "larger than", 4},
      {"package missing",
       [&](const std::string& dir) {
         std::string endpoint = with("0.4.0", good_sig)(dir);
         // Removed after publishing, so the check still finds an update and the failure comes from
         // the download.
         fs::remove(site() / dir / "pkg.bin");
         return endpoint;
       },
       "status 404"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = app_for(c.publish("r" + std::to_string(n++)), c.max_package);
    CommandOutcome found = app->page_call("main", "plugin:updater|check");
    // A refusal may come from the check or from the download. This starts as the result of the
    // check and is replaced if there is an update to download.
    CommandOutcome outcome = found;
    // A null value means that no newer version was found, and then there is no rid to pass on.
    if (found.kind() == Kind::kResolved && !found.value().is_null())
      outcome = app->page_call("main", "plugin:updater|download_and_install",
                               {{"rid", found.value()["rid"]}});
    if (c.error) {
      ASSERT_EQ(outcome.kind(), Kind::kRejected);
      EXPECT_NE(outcome.message().find(c.error), std::string::npos) << outcome.message();
    } else {
      EXPECT_EQ(found.kind(), Kind::kResolved);
      EXPECT_TRUE(found.value().is_null());
    }
    // Tested after each case and not once at the end, so that a change is reported under the case
    // that made it.
    EXPECT_EQ(read_file(root() / "tovi-app"), "old build\n");
    EXPECT_EQ(installed(), std::set<std::string>{"tovi-app"});
  }
}

TEST_F(UpdateChannel, RefusesCallsThatDoNotFollowACheck) {
  auto app = app_for(url("127.0.0.1", "/none.json"));
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // No check has run in this app, so rid 7 belongs to nothing. The header value holds a line
  // break, which would otherwise start a second header in the request.
  const Case cases[] = {
      {"plugin:updater|download_and_install", {{"rid", 7}}, "check for updates again"},
      {"plugin:updater|install", {{"rid", 7}}, "no downloaded update"},
      {"plugin:updater|download", Json::object(), "invalid args `rid`"},
      {"plugin:updater|check", {{"headers", {{"X-Evil", "a\r\nHost: b"}}}}, "invalid args `headers`"},
      {"plugin:updater|check", {{"timeout", -1}}, "invalid args `timeout`"},
  };
  for (const Case& c : cases) {
    CommandOutcome out = app->page_call("main", c.command, c.args);
    ASSERT_EQ(out.kind(), Kind::kRejected) << c.command;
    EXPECT_NE(out.message().find(c.error), std::string::npos) << out.message();
  }
  // The calls were refused before anything was sent, including the two checks with bad arguments.
  EXPECT_TRUE(requests().empty());
}

}  // namespace
}  // namespace tovi
