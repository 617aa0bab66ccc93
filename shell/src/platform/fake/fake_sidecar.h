#pragma once
// A scripted child-process backend: each spawn plays the next script of
// events; children record kills and standard input.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sidecar.h"

namespace tovi::platform::fake {

class FakeSidecarSpawner final : public SidecarSpawner {
 public:
  struct Spawn {
    std::string program;
    std::vector<std::string> args;
  };
  // Queues the events of the next spawn; a spawn without a script fails.
  void script(std::vector<SidecarEvent> events, bool close_stream = true);
  std::vector<Spawn> spawns() const;
  int kills() const { return m_kills->load(); }

 protected:
  Result<SpawnedSidecar> spawn_sidecar_impl(const std::string& name,
                                            const std::vector<std::string>& args) override {
    return spawn_impl(name, args);
  }
  Result<SpawnedSidecar> spawn_impl(const std::string& program,
                                    const std::vector<std::string>& args) override;

 private:
  struct Script {
    std::vector<SidecarEvent> events;
    bool close_stream;
  };
  mutable std::mutex m_mutex;
  std::deque<Script> m_scripts;
  std::vector<Spawn> m_spawns;
  std::shared_ptr<std::atomic<int>> m_kills = std::make_shared<std::atomic<int>>(0);
  int m_next_pid = 1000;
};

}  // namespace tovi::platform::fake
