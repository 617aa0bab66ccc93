#!/usr/bin/env bash
# Runs a command inside what the native suites need: a private HOME, a D-Bus
# session with an unlocked gnome-keyring (the secret store), and an X display.
# As root it runs in a network namespace of its own with only the loopback
# device, so no test (nor the interface a real window loads) can reach past
# this machine, whatever address its configuration names.
set -euo pipefail
if [ "$(id -u)" = 0 ] && [ -z "${TOVI_TEST_NETNS:-}" ] && command -v unshare >/dev/null && command -v ip >/dev/null; then
  export TOVI_TEST_NETNS=1
  exec unshare --net -- bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
tmp=$(mktemp -d /tmp/tovi-session.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -m700 "$tmp/run" "$tmp/home"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run"
export XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config"
# shellcheck disable=SC2016
exec dbus-run-session -- bash -c '
  echo -n tovi-test | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
' bash "$@"
