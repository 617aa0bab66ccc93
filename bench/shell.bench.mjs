#!/usr/bin/env node
// The desktop shell beside Debian's Chromium (a stand-in for a bundled-browser shell),
// both showing the same built interface under a private Xvfb:
//  - start to first paint of the embedded interface (median of RUNS starts);
//  - resident memory of the whole process tree after 30 s idle (median of MEM_RUNS).
// Needs dist/ and shell/build/src/tovi-shell built after it (the shell embeds dist/);
// skips, saying how to build them, when either is missing.
import { spawn, execFileSync } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
  chmodSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
import { serveDir } from './lib/serve.mjs';
import { median } from './lib/stats.mjs';

const ROOT = path.resolve(import.meta.dirname, '..');
const SHELL = process.env.TOVI_SHELL ?? path.join(ROOT, 'shell/build/src/tovi-shell');
const DIST = path.join(ROOT, 'dist');
const RUNS = Number(process.env.RUNS ?? 5);
const MEM_RUNS = Number(process.env.MEM_RUNS ?? 3);
const IDLE_MS = Number(process.env.IDLE_MS ?? 30_000);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mib = (kb) => (kb / 1024).toFixed(1);

if (!existsSync(path.join(DIST, 'index.html'))) {
  console.log('skipped: needs dist/; build it with: node node_modules/vite/bin/vite.js build');
  process.exit(0);
}
if (!existsSync(SHELL)) {
  console.log(`skipped: needs ${path.relative(ROOT, SHELL)}; build it with:`);
  console.log('  cmake -S shell -B shell/build && cmake --build shell/build');
  process.exit(0);
}

// ---------------------------------------------------------------- processes

function procTable() {
  const rows = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const comm = stat.slice(stat.indexOf('(') + 1, close);
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      rows.push({ pid: Number(d), ppid, comm });
    } catch {
      /* gone */
    }
  }
  return rows;
}

function tree(rootPid, table = procTable()) {
  const out = [];
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.shift();
    const row = table.find((r) => r.pid === pid);
    if (row) out.push(row);
    for (const r of table) if (r.ppid === pid) queue.push(r.pid);
  }
  return out;
}

function memoryKb(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const rss = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const pss = Number(/Pss:\s+(\d+)/.exec(rollup)?.[1] ?? 0);
    return { rss, pss };
  } catch {
    return { rss: 0, pss: 0 };
  }
}

function sumMemory(rows) {
  return rows.reduce(
    (acc, r) => {
      const m = memoryKb(r.pid);
      return { rss: acc.rss + m.rss, pss: acc.pss + m.pss, n: acc.n + 1 };
    },
    { rss: 0, pss: 0, n: 0 },
  );
}

// ---------------------------------------------------------------- display

const displayNo = 80 + (process.pid % 100);
const xvfb = spawn(
  'Xvfb',
  [`:${displayNo}`, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
  {
    stdio: 'ignore',
  },
);
for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${displayNo}`); i++) await sleep(50);
const DISPLAY = `:${displayNo}`;

// ---------------------------------------------------------------- the shell

const work = mkdtempSync(path.join(tmpdir(), 'tovi-shell-bench-'));
copyFileSync(SHELL, path.join(work, 'tovi-shell'));
// The bridge stand-in never opens its port, so the window stays on the embedded interface.
writeFileSync(path.join(work, 'tovi'), '#!/bin/sh\nexec sleep 600\n');
chmodSync(path.join(work, 'tovi'), 0o755);
chmodSync(path.join(work, 'tovi-shell'), 0o755);

function startShell(run) {
  const home = path.join(work, `home-${run}`);
  const runtime = path.join(home, 'run');
  execFileSync('mkdir', ['-p', '-m700', runtime]);
  const t0 = performance.now();
  const child = spawn('dbus-run-session', ['--', path.join(work, 'tovi-shell')], {
    env: {
      ...process.env,
      DISPLAY,
      HOME: home,
      XDG_RUNTIME_DIR: runtime,
      XDG_DATA_HOME: path.join(home, 'data'),
    },
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
  });
  const painted = new Promise((resolve, reject) => {
    let buf = '';
    const timer = setTimeout(() => reject(new Error('no first paint within 60 s')), 60_000);
    child.stdout.on('data', (chunk) => {
      buf += chunk;
      const m = /tovi-shell: first paint tovi:\/\/localhost\/index\.html ([\d.]+) ms/.exec(buf);
      if (m) {
        clearTimeout(timer);
        resolve({ wallMs: performance.now() - t0, ownMs: Number(m[1]) });
      }
    });
  });
  return {
    child,
    painted,
    // The shell and its web processes, without the session bus and the stand-in bridge.
    memory() {
      const rows = tree(child.pid).filter(
        (r) => r.comm.startsWith('tovi-shell') || r.comm.startsWith('WebKit'),
      );
      return sumMemory(rows);
    },
    stop() {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        /* gone */
      }
    },
  };
}

// ---------------------------------------------------------------- Chromium

const server = await serveDir(DIST);
const pageUrl = `${server.url}index.html`;

async function startChromium() {
  const before = new Set(
    procTable()
      .filter((r) => r.ppid === process.pid)
      .map((r) => r.pid),
  );
  const t0 = performance.now();
  const browser = await launchChromium({
    headless: false,
    env: { ...process.env, DISPLAY },
    args: ['--window-size=1280,800'],
  });
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(pageUrl);
  await page.evaluate(
    () =>
      new Promise((r) => {
        const check = () =>
          (document.getElementById('root')?.childElementCount ?? 0) > 0
            ? requestAnimationFrame(() => requestAnimationFrame(r))
            : setTimeout(check, 5);
        check();
      }),
  );
  const wallMs = performance.now() - t0;
  const main = procTable().find(
    (r) => r.ppid === process.pid && !before.has(r.pid) && /chrom/i.test(r.comm),
  );
  return {
    wallMs,
    memory: () => (main ? sumMemory(tree(main.pid)) : { rss: 0, pss: 0, n: 0 }),
    stop: () => browser.close(),
  };
}

// ---------------------------------------------------------------- runs

try {
  const shellWall = [];
  const shellOwn = [];
  const chromeWall = [];
  for (let i = 0; i < RUNS; i++) {
    const s = startShell(`start-${i}`);
    const t = await s.painted;
    shellWall.push(t.wallMs);
    shellOwn.push(t.ownMs);
    s.stop();
    const c = await startChromium();
    chromeWall.push(c.wallMs);
    await c.stop();
  }
  console.log(`Start to first paint of the embedded interface (median of ${RUNS}):`);
  console.log(
    `  tovi shell (WebKitGTK)   ${median(shellWall).toFixed(0)} ms  (shell's own clock ${median(shellOwn).toFixed(0)} ms)`,
  );
  console.log(`  Chromium (Playwright)    ${median(chromeWall).toFixed(0)} ms`);
  console.log(`  ratio shell/Chromium     ${(median(shellWall) / median(chromeWall)).toFixed(2)}`);

  const shellMem = [];
  const chromeMem = [];
  for (let i = 0; i < MEM_RUNS; i++) {
    const s = startShell(`mem-${i}`);
    await s.painted;
    const c = await startChromium();
    await sleep(IDLE_MS);
    shellMem.push(s.memory());
    chromeMem.push(c.memory());
    s.stop();
    await c.stop();
  }
  const m = (xs, k) => median(xs.map((x) => x[k]));
  console.log(
    `Resident memory after ${IDLE_MS / 1000} s idle, whole process tree (median of ${MEM_RUNS}):`,
  );
  console.log(
    `  tovi shell + web processes  RSS ${mib(m(shellMem, 'rss'))} MiB  PSS ${mib(m(shellMem, 'pss'))} MiB  (${shellMem[0].n} processes)`,
  );
  console.log(
    `  Chromium                    RSS ${mib(m(chromeMem, 'rss'))} MiB  PSS ${mib(m(chromeMem, 'pss'))} MiB  (${chromeMem[0].n} processes)`,
  );
  console.log(
    `  ratio shell/Chromium (PSS)  ${(m(shellMem, 'pss') / m(chromeMem, 'pss')).toFixed(2)}`,
  );
} finally {
  await server.close();
  xvfb.kill('SIGKILL');
  rmSync(work, { recursive: true, force: true });
}
