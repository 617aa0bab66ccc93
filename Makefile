# tovi: `make demo` runs the interface against the demo bridge, `make test` runs every suite.
SHELL := /bin/bash
.DEFAULT_GOAL := help

APT_PACKAGES := build-essential cmake pkg-config libgtest-dev libgmock-dev \
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libkeybinder-3.0-dev \
  libsecret-1-dev libbrotli-dev libsodium-dev libcurl4-openssl-dev nlohmann-json3-dev \
  libpng-dev libx11-dev libxrandr-dev xvfb xauth xdotool imagemagick dbus-x11 \
  x11-xserver-utils gnome-keyring libsecret-tools chromium lsof procps minisign iproute2
DEMO_PORT ?= 4173
RESULTS := .test-results
SHELL_BUILD := shell/build
NPROC := $(shell nproc 2>/dev/null || echo 4)

.PHONY: help deps apt npm web demo test test-static test-unit test-e2e test-native app bench clean

help:
	@echo "make demo   build the interface and serve it with the demo bridge on 127.0.0.1:$(DEMO_PORT)"
	@echo "make test   every suite: lint, type check, unit, end-to-end (Chromium), native (ctest)"
	@echo "make app    build the desktop shell with the embedded interface and start it"
	@echo "make bench  run the benchmarks and print their figures"

deps: apt npm

# Debian packages: installed when missing and running as root, else the exact apt line is printed.
apt:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing Debian packages:" $$missing; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing >/dev/null; \
	  else \
	    echo "missing Debian packages; run:"; echo "  sudo apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi

npm:
	@command -v node >/dev/null || { echo "Node.js 20 and npm are needed: sudo apt-get install -y nodejs npm"; exit 1; }
	@if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then npm ci --no-audit --no-fund; fi

web: npm
	npx tsc -p tsconfig.json --noEmit
	node node_modules/vite/bin/vite.js build

# The server's own banner stays quiet: its bare address shows no demo, so the
# last line printed is the one to open. Warnings and errors still show.
demo: npm web
	@echo ""
	@echo "  tovi demo (Ctrl+C stops it): open"
	@echo "  http://127.0.0.1:$(DEMO_PORT)/?demo=1"
	@node node_modules/vite/bin/vite.js preview --host 127.0.0.1 --port $(DEMO_PORT) --strictPort --logLevel warn

test: deps
	@rm -rf $(RESULTS); mkdir -p $(RESULTS); status=0; \
	$(MAKE) --no-print-directory test-static || status=1; \
	$(MAKE) --no-print-directory test-unit || status=1; \
	$(MAKE) --no-print-directory web && $(MAKE) --no-print-directory test-e2e || status=1; \
	$(MAKE) --no-print-directory test-native || status=1; \
	node .ci/summarize.mjs $(RESULTS) || status=1; \
	exit $$status

test-static: npm
	npx eslint . --max-warnings=-1
	npx tsc -p tsconfig.json --noEmit

test-unit: npm
	@mkdir -p $(RESULTS)
	npx vitest run --reporter=default --reporter=json --outputFile.json=$(RESULTS)/unit.json

test-e2e: npm
	@mkdir -p $(RESULTS)
	npx vitest run --config e2e/vitest.config.ts --reporter=default --reporter=json --outputFile.json=$(RESULTS)/e2e.json

$(SHELL_BUILD)/CMakeCache.txt:
	cmake -S shell -B $(SHELL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVI_WERROR=ON

test-native: apt $(SHELL_BUILD)/CMakeCache.txt
	@mkdir -p $(RESULTS)
	cmake --build $(SHELL_BUILD) -j$(NPROC)
	shell/tests/session.sh ctest --test-dir $(SHELL_BUILD) --output-on-failure -j$(NPROC) --timeout 120 --output-junit $(CURDIR)/$(RESULTS)/native.xml

app: deps web $(SHELL_BUILD)/CMakeCache.txt
	cmake --build $(SHELL_BUILD) -j$(NPROC) --target tovi-shell
	$(SHELL_BUILD)/src/tovi-shell

# A configured shell is rebuilt first so that it embeds the dist/ just built.
bench: deps web
	@if [ -f $(SHELL_BUILD)/CMakeCache.txt ]; then \
	  cmake --build $(SHELL_BUILD) -j$(NPROC) --target tovi-shell || echo "shell build failed: the shell benchmark uses the binary there is"; \
	fi
	node bench/run.mjs

clean:
	rm -rf dist $(SHELL_BUILD) $(RESULTS)
