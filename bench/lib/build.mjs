// Builds a harness page (a folder with index.html) with Vite into a temporary directory
// and serves it on 127.0.0.1. close() stops the server and removes the build.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serveDir } from './serve.mjs';

export async function buildHarness(root, { minify = true } = {}) {
  const outDir = mkdtempSync(path.join(tmpdir(), `tovi-bench-${path.basename(root)}-`));
  try {
    const { build } = await import('vite');
    const { default: react } = await import('@vitejs/plugin-react');
    await build({
      root,
      configFile: false,
      logLevel: 'silent',
      base: './',
      plugins: [react()],
      build: { outDir, emptyOutDir: true, sourcemap: false, minify },
    });
    const server = await serveDir(outDir);
    return {
      url: server.url,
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
