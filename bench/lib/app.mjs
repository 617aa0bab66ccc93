// Builds the application itself (index.html, src/main.tsx, the project's Vite config) into a
// temporary directory and serves it on 127.0.0.1. With `benchClient`, the entry's demo client
// is the bench's (harness/app/benchClient.ts), which adds the bench's data to the demo bridge.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serveDir } from './serve.mjs';

const ROOT = path.resolve(import.meta.dirname, '../..');
const BENCH_CLIENT = path.join(ROOT, 'bench/harness/app/benchClient.ts');

function swapDemoClient() {
  return {
    name: 'bench-demo-client',
    enforce: 'pre',
    resolveId(source, importer) {
      if (source === './demoClient' && importer?.endsWith(path.join('src', 'main.tsx')))
        return BENCH_CLIENT;
      return null;
    },
  };
}

export async function buildApp({ benchClient = true, minify } = {}) {
  const outDir = mkdtempSync(path.join(tmpdir(), 'tovi-bench-app-'));
  try {
    const { build } = await import('vite');
    await build({
      root: ROOT,
      configFile: path.join(ROOT, 'vite.config.ts'),
      logLevel: 'silent',
      plugins: benchClient ? [swapDemoClient()] : [],
      build: { outDir, emptyOutDir: true, ...(minify === undefined ? {} : { minify }) },
    });
    const server = await serveDir(outDir);
    return {
      url: server.url,
      dir: outDir,
      async close() {
        await server.close();
        rmSync(outDir, { recursive: true, force: true });
      },
    };
  } catch (e) {
    rmSync(outDir, { recursive: true, force: true });
    throw e;
  }
}

/** Main-thread busy time of the page so far (ms), from Chromium's own accounting. */
export async function busyMeter(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  return async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const get = (name) => metrics.find((m) => m.name === name).value * 1000;
    if (process.env.BUSY_PARTS)
      console.log(
        ['ScriptDuration', 'LayoutDuration', 'RecalcStyleDuration', 'TaskDuration']
          .map((n) => `${n} ${get(n).toFixed(0)}`)
          .join(' '),
      );
    return get('TaskDuration');
  };
}

/** Main-thread CPU time of the page so far (ms): less disturbed by other work on the machine. */
export async function cpuMeter(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  return async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'ThreadTime').value * 1000;
  };
}

/**
 * Before navigation: `window.__ready` resolves with the time the composer is present, drawn,
 * and the main thread free again (a frame, then a task after it).
 */
export function watchComposerReady(page) {
  return page.addInitScript(() => {
    window.__ready = new Promise((resolve) => {
      const check = () => {
        if (document.getElementById('composer-input'))
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now())));
        else requestAnimationFrame(check);
      };
      check();
    });
  });
}
