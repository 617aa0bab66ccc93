/*
 * Answers the updater commands by running Updater calls on a blocking task and turning each
 * outcome into a resolve or reject reply. A check stores the update it found under a new rid, a
 * download looks it up by that rid and stores the verified bytes under it, and an install takes
 * those bytes out again. Callers therefore go through check, download and install with the same
 * rid. Core holds this state, shared by the plug-in and its tasks, and its busy flag lets one
 * operation run at a time.
 */
#include "lib/updater/plugin.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "lib/log/log.h"

namespace tovi::updater {
namespace {

using platform::CommandOutcome;
using platform::Invocation;
using platform::Json;

// The sign is tested before the unsigned read, since -1 would otherwise turn into a huge id.
std::uint64_t rid_arg(const Invocation& call) {
  auto it = call.args.find("rid");
  if (it == call.args.end() || !it->is_number_integer() || it->get<long long>() < 0)
    throw std::invalid_argument("invalid args `rid` for command `" + call.command +
                                "`: expected a number");
  return it->get<std::uint64_t>();
}

// Versions and error texts can come from a server, so they pass through the log's escaping before
// they join a log line.
std::string shown(const std::string& text) { return log::escape_control(text); }

// What the plug-in keeps between calls: the last update found and its verified
// bytes once downloaded. Each lock is held for one read or replace.
struct Core {
  explicit Core(Updater u) : updater(std::move(u)) {}
  Updater updater;
  // Set by handle_async when it accepts a call and cleared by the task once the operation has
  // ended.
  std::atomic<bool> busy{false};
  std::mutex mutex;
  // Ids start at 1 and grow with each update found, so an id from an earlier check does not match
  // a later one.
  std::uint64_t next_rid = 1;
  // Replaced only when a check finds an update; a failed check, or one with nothing newer, leaves
  // the earlier entry usable.
  std::optional<std::pair<std::uint64_t, FoundUpdate>> found;
  // Emptied when a check finds an update and when an install takes the bytes.
  std::optional<std::pair<std::uint64_t, std::string>> downloaded;

  // Returns a copy, so the lock is not held during the network or disk work that follows. An
  // outdated rid gives nothing.
  std::optional<FoundUpdate> update_for(std::uint64_t rid) {
    std::lock_guard lock(mutex);
    if (found && found->first == rid) return found->second;
    return std::nullopt;
  }
};

class UpdaterPlugin final : public platform::Plugin {
 public:
  explicit UpdaterPlugin(std::shared_ptr<Core> core) : m_core(std::move(core)) {}
  std::string name() const override { return "updater"; }

  Status init(platform::App& app) override {
    const UpdaterConfig& c = m_core->updater.config();
    // A configured root is left alone. Otherwise folder and file name both come from the running
    // executable: /opt/app/shell gives root /opt/app and name shell.
    if (c.install_root.empty()) {
      // Without an executable path installs fail with a message; checks still work.
      if (auto exe = app.executable_path())
        m_core->updater.set_install_target(exe.value().parent_path(),
                                           exe.value().filename().string());
    }
    return {};
  }

  // False means the command is not one of ours and no reply was made. True means the reply has
  // been made or is left to the task. Bad arguments leave by an exception instead.
  bool handle_async(platform::App& app, std::string_view command, const Invocation& call,
                    std::function<void(CommandOutcome)> reply) override {
    enum class Op { kCheck, kDownload, kInstall, kBoth } op;
    if (command == "check")
      op = Op::kCheck;
    else if (command == "download")
      op = Op::kDownload;
    else if (command == "install")
      op = Op::kInstall;
    else if (command == "download_and_install")
      op = Op::kBoth;
    else
      return false;
    // Arguments are read before anything runs; a bad one rejects the call.
    std::uint64_t rid = op == Op::kCheck ? 0 : rid_arg(call);
    RequestOptions options = request_options(call.args, call.command);
    // exchange tests and sets in one step, so of two calls arriving together only one goes on. The
    // refused call must not clear the flag, which belongs to the running operation. Arguments were
    // read earlier so that a throw cannot leave it set.
    if (m_core->busy.exchange(true)) {
      reply(CommandOutcome::reject("another update operation is running"));
      return true;
    }
    std::shared_ptr<Core> core = m_core;
    std::string window = call.window_label;
    platform::App* a = &app;
    // The task can outlast this call, so it holds copies of the arguments and a share of Core. The
    // app is held by plain pointer and must still exist when the task runs.
    app.spawn_blocking([core, op, rid, options, window, a, reply] {
      CommandOutcome out = CommandOutcome::resolve(nullptr);
      // An exception becomes a rejection here, so the code below still clears busy and replies.
      try {
        switch (op) {
          case Op::kCheck:
            out = check(*core, options);
            break;
          case Op::kDownload:
            out = download(*core, *a, window, rid, options);
            break;
          case Op::kInstall:
            out = install(*core, rid);
            break;
          case Op::kBoth:
            out = download(*core, *a, window, rid, options);
            // The install runs only after a resolved download and under the same hold of busy, so
            // no other operation comes between the two.
            if (out.kind() == CommandOutcome::Kind::kResolved) out = install(*core, rid);
            break;
        }
      } catch (const std::exception& e) {
        out = CommandOutcome::reject(e.what());
      }
      // Cleared before the reply, so that a window which starts its next operation on receiving it
      // is not told that one is still running.
      core->busy.store(false);
      reply(std::move(out));
    });
    return true;
  }

 private:
  static CommandOutcome check(Core& core, const RequestOptions& options) {
    const UpdaterConfig& c = core.updater.config();
    // Only the length of the token is logged, which shows whether one was sent without revealing
    // it.
    std::string tail = " component=updater op=check current=" + c.current_version +
                       " token_len=" + std::to_string(token_length(options.headers));
    auto result = core.updater.check(options);
    if (!result) {
      log::warn("update check failed" + tail + " err=" + shown(result.error()));
      return CommandOutcome::reject(result.error());
    }
    // Success with an empty value means that nothing newer is offered; the caller gets null.
    if (!result.value()) {
      log::info("update check" + tail + " result=current");
      return CommandOutcome::resolve(nullptr);
    }
    const FoundUpdate& u = *result.value();
    std::uint64_t rid;
    {
      // Both slots change under one lock, so bytes downloaded for the previous update cannot be
      // paired with the new one.
      std::lock_guard lock(core.mutex);
      rid = core.next_rid++;
      core.found = std::make_pair(rid, u);
      core.downloaded.reset();
    }
    log::info("update check" + tail + " result=available version=" + shown(u.manifest.version));
    return CommandOutcome::resolve(Json{{"rid", rid},
                                        {"currentVersion", c.current_version},
                                        {"version", u.manifest.version},
                                        {"date", u.manifest.pub_date},
                                        {"body", u.manifest.notes}});
  }

  static CommandOutcome download(Core& core, platform::App& app, const std::string& window,
                                 std::uint64_t rid, const RequestOptions& options) {
    auto update = core.update_for(rid);
    if (!update) return CommandOutcome::reject("no such update: check for updates again");
    const std::string tail = " component=updater op=download version=" +
                             shown(update->manifest.version);
    std::uint64_t last = 0;
    bool started = false;
    auto progress = [&](std::uint64_t received, std::uint64_t total) {
      // Started waits for the first progress call because that is where the total becomes known.
      if (!started) {
        started = true;
        app.emit_to(window, kProgressEvent,
                    Json{{"rid", rid}, {"event", "Started"}, {"contentLength", total}});
      }
      // About a hundred events for a whole download, whatever its size.
      std::uint64_t step = std::max<std::uint64_t>(total / 100, 64 * 1024);
      // The call that reaches the total gets through even when it is less than a step past the
      // last event.
      if (received - last < step && received != total) return;
      last = received;
      app.emit_to(window, kProgressEvent,
                  Json{{"rid", rid},
                       {"event", "Progress"},
                       {"downloaded", received},
                       {"contentLength", total}});
    };
    auto bytes = core.updater.download(*update, options, progress);
    if (!bytes) {
      log::warn("update refused" + tail + " err=" + shown(bytes.error()));
      return CommandOutcome::reject(bytes.error());
    }
    // Updater::download has already checked the signature, so Finished means verified and not
    // merely received.
    app.emit_to(window, kProgressEvent,
                Json{{"rid", rid},
                     {"event", "Finished"},
                     {"downloaded", bytes.value().size()},
                     {"contentLength", bytes.value().size()}});
    log::info("update downloaded" + tail + " bytes=" + std::to_string(bytes.value().size()) +
              " result=verified");
    std::lock_guard lock(core.mutex);
    core.downloaded = std::make_pair(rid, std::move(bytes).value());
    return CommandOutcome::resolve(nullptr);
  }

  static CommandOutcome install(Core& core, std::uint64_t rid) {
    auto update = core.update_for(rid);
    std::optional<std::string> bytes;
    {
      // The bytes are moved out before the install is tried, so a failed install uses them up and
      // another attempt needs a new download.
      std::lock_guard lock(core.mutex);
      if (core.downloaded && core.downloaded->first == rid) {
        bytes = std::move(core.downloaded->second);
        core.downloaded.reset();
      }
    }
    if (!update || !bytes) return CommandOutcome::reject("no downloaded update to install");
    const std::string tail =
        " component=updater op=install version=" + shown(update->manifest.version);
    if (Status ok = core.updater.install(*update, *bytes); !ok) {
      log::error("update install failed" + tail + " err=" + shown(ok.error()));
      return CommandOutcome::reject(ok.error());
    }
    log::info("update installed" + tail + " result=ok");
    return CommandOutcome::resolve(nullptr);
  }

  std::shared_ptr<Core> m_core;
};

}  // namespace

std::unique_ptr<platform::Plugin> make_updater_plugin(UpdaterConfig config,
                                                      std::shared_ptr<platform::HttpClient> http) {
  return std::make_unique<UpdaterPlugin>(
      std::make_shared<Core>(Updater(std::move(config), std::move(http))));
}

}  // namespace tovi::updater
