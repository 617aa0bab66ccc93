/*
 * Replays scripted sidecar runs: script queues a list of events, and each spawn consumes the
 * oldest script, loads its events into a new stream and returns that with a child that only counts
 * kills. The spawner's mutex covers both the scripts and the spawn log.
 */
#include "platform/fake/fake_sidecar.h"

namespace tovi::platform::fake {
namespace {

class FakeChild final : public SidecarChild {
 public:
  FakeChild(int pid, std::shared_ptr<std::atomic<int>> kills)
      : m_pid(pid), m_kills(std::move(kills)) {}

 protected:
  int pid_impl() const override { return m_pid; }
  Status write_stdin_impl(const std::string&) override { return {}; }
  Status kill_impl() override {
    m_kills->fetch_add(1);
    return {};
  }

 private:
  int m_pid;
  // Shared with the spawner, so the count outlives the child.
  std::shared_ptr<std::atomic<int>> m_kills;
};

}  // namespace

void FakeSidecarSpawner::script(std::vector<SidecarEvent> events, bool close_stream) {
  std::lock_guard lock(m_mutex);
  m_scripts.push_back({std::move(events), close_stream});
}

std::vector<FakeSidecarSpawner::Spawn> FakeSidecarSpawner::spawns() const {
  std::lock_guard lock(m_mutex);
  return m_spawns;
}

Result<SpawnedSidecar> FakeSidecarSpawner::spawn_impl(const std::string& program,
                                                      const std::vector<std::string>& args) {
  std::lock_guard lock(m_mutex);
  // Logged before the script check, so failed spawns are listed too.
  m_spawns.push_back({program, args});
  if (m_scripts.empty()) return make_error("no such sidecar: " + program);
  Script s = std::move(m_scripts.front());
  m_scripts.pop_front();
  auto events = std::make_shared<SidecarEvents>();
  for (auto& e : s.events) events->push(std::move(e));
  // Without the close, the stream stays open after its last scripted event, like a sidecar still
  // running.
  if (s.close_stream) events->close();
  SpawnedSidecar out;
  out.child = std::make_unique<FakeChild>(m_next_pid++, m_kills);
  out.events = events;
  return out;
}

}  // namespace tovi::platform::fake
