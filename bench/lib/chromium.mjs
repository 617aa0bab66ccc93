// Debian's Chromium driven by playwright-core, launched the way the end-to-end suite does.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chromium } from 'playwright-core';

export const VIEWPORT = { width: 1280, height: 800 };

// Quiet, offline and reproducible; Playwright adds --no-sandbox and a fresh profile itself.
export const CHROMIUM_FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Frames drawn as soon as they are needed instead of at the next 60 Hz tick: what is timed
// is then the work itself, not the wait for the display.
export const UNTHROTTLED_FLAGS = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];

/** $CHROMIUM (a path or a name on PATH), else `chromium` on PATH. Never a downloaded browser. */
export function chromiumPath() {
  const fromEnv = process.env.CHROMIUM;
  if (fromEnv && existsSync(fromEnv)) return fromEnv;
  for (const name of [fromEnv, 'chromium', 'chromium-browser']) {
    if (!name) continue;
    try {
      const p = execFileSync('which', [name], { encoding: 'utf8' }).trim();
      if (p) return p;
    } catch {
      /* try the next name */
    }
  }
  throw new Error("Chromium not found: install Debian's `chromium` or set CHROMIUM");
}

/**
 * Headless by default; `headless: false` with `env.DISPLAY` for a real window.
 * `args` are added after the common flags.
 */
export function launchChromium({ headless = true, args = [], env } = {}) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless,
    ...(env ? { env } : {}),
    args: [...(headless ? ['--headless'] : []), ...CHROMIUM_FLAGS, ...args],
  });
}
