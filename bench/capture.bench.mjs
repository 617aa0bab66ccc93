#!/usr/bin/env node
// Region capture in the real shell, on a private Xvfb of 1920x1080 and then of
// 3840x2160 showing the shell's main window:
//  - capture of the monitor, get_capture_frame (time and answer size) and the
//    crop of an 800x600 region, each the command body as the shell runs it;
//  - hotkey press to picker shown: from `xdotool key alt+shift+t` until the
//    picker has changed the screen (the frame drawn, dimmed), with the overlay
//    switched on in the settings page.
// Needs dist/ and shell/build (tovi-shell-probe, capture_bench, fake_bridge).
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { median } from './lib/stats.mjs';

const ROOT = path.resolve(import.meta.dirname, '..');
const BUILD = path.join(ROOT, 'shell/build/tests');
const PROBE = path.join(BUILD, 'fixtures/tovi-shell-probe');
const BENCH = path.join(BUILD, 'fixtures/capture_bench');
const BRIDGE = path.join(BUILD, 'fixtures/fake_bridge');
const PRESSES = Number(process.env.PRESSES ?? 7);

for (const f of [PROBE, BENCH, BRIDGE]) {
  if (!existsSync(f)) {
    console.log(`skipped: needs ${path.relative(ROOT, f)}; build it with:`);
    console.log('  cmake -S shell -B shell/build && cmake --build shell/build');
    process.exit(0);
  }
}

// The stand-in bridge takes 127.0.0.1:7878: run under the lock the native suites share.
if (!process.env.TOVI_NATIVE_LOCKED) {
  const r = spawnSync('flock', ['/tmp/tovi-native.lock', process.execPath, import.meta.filename], {
    env: { ...process.env, TOVI_NATIVE_LOCKED: '1' },
    stdio: 'inherit',
  });
  process.exit(r.status ?? 1);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startXvfb(size) {
  return new Promise((resolve, reject) => {
    const x = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp', '-noreset'],
      {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
      },
    );
    let out = '';
    x.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve({ proc: x, display: `:${out.trim()}` });
    });
    x.on('exit', () => reject(new Error('Xvfb ended')));
  });
}

// The probe shell in its own session bus with an unlocked keyring (the overlay
// switch writes its record there).
function startShell(display, work) {
  const home = path.join(work, 'home');
  mkdirSync(path.join(home, 'run'), { recursive: true, mode: 0o700 });
  const script =
    'echo -n bench | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1; exec "$0"';
  const child = spawn(
    'dbus-run-session',
    ['--', 'sh', '-c', script, path.join(work, 'tovi-shell')],
    {
      env: {
        ...process.env,
        DISPLAY: display,
        HOME: home,
        XDG_RUNTIME_DIR: path.join(home, 'run'),
        XDG_DATA_HOME: path.join(home, 'data'),
        FAKE_BRIDGE_MODE: 'demo',
      },
      stdio: ['pipe', 'pipe', 'ignore'],
      detached: true,
    },
  );
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  const waitFor = async (re, ms = 60_000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const m = re.exec(out);
      if (m) return m;
      await sleep(20);
    }
    throw new Error(`no ${re} within ${ms} ms`);
  };
  return {
    waitFor,
    eval: (label, js) => child.stdin.write(`${label}\t${js}\n`),
    stop() {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        /* gone */
      }
    },
  };
}

const click = (scope, label) =>
  `Array.from(document.querySelectorAll('${scope} button')).find(function (b) { return b.textContent.trim().indexOf('${label}') === 0; })`;

async function measure(size) {
  const x = await startXvfb(size);
  const work = mkdtempSync(path.join(tmpdir(), 'tovi-capture-bench-'));
  copyFileSync(PROBE, path.join(work, 'tovi-shell'));
  copyFileSync(BRIDGE, path.join(work, 'tovi'));
  const shell = startShell(x.display, work);
  try {
    await shell.waitFor(/first paint tovi:\/\/localhost\/index\.html\?demo=1/);
    shell.eval(
      'main',
      `__probeWhen('overlay', function () { var b = ${click('nav[aria-label="Main"]', 'Settings')}; if (b) b.click(); ` +
        `var s = ${click('nav[aria-label="Settings sections"]', 'Web Search')}; if (s) s.click(); ` +
        `var c = document.querySelector('[data-testid=overlay-enabled]'); if (!c) return null; if (!c.checked) c.click(); return c.checked ? 'on' : null; });`,
    );
    await shell.waitFor(/tovi-probe: main \{[^\n]*"overlay"[^\n]*\}/);
    await sleep(500); // fonts and layout settle before the screen is measured

    const env = { ...process.env, DISPLAY: x.display };
    const figures = spawnSync(BENCH, ['figures', '9'], { env, encoding: 'utf8' });
    process.stdout.write(figures.stdout || figures.stderr);

    const presses = [];
    for (let i = 0; i < PRESSES; i++) {
      const r = spawnSync(BENCH, ['hotkey', '640', '400'], { env, encoding: 'utf8' });
      if (r.status !== 0) throw new Error(`hotkey run ${i} found no picker (${r.status})`);
      presses.push(Number(r.stdout.trim()));
      shell.eval('region', "window.__TOVI_NATIVE__.invoke('plugin:window|hide');");
      await sleep(300); // the picker is gone again before the next press
    }
    console.log(
      `  hotkey press to picker shown                ${median(presses).toFixed(1).padStart(7)} ms  (median of ${PRESSES})`,
    );
  } finally {
    shell.stop();
    x.proc.kill('SIGKILL');
    rmSync(work, { recursive: true, force: true });
  }
}

for (const size of ['1920x1080', '3840x2160']) await measure(size);
