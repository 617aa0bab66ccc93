#!/usr/bin/env bash
# Runs a command inside what the native suites need: a private HOME, a D-Bus
# session with an unlocked gnome-keyring (the secret store), and an X display.
set -euo pipefail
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
