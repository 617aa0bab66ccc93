import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

/**
 * The client module the entry loads first (the demo bridge with `?demo`, else the
 * HTTP client) and the chunks it imports are preloaded by the first line of the page
 * head, so they arrive beside the entry instead of after it has run. Further down, the
 * line would wait for the stylesheet before it ran.
 */
function preloadClient(): Plugin {
  return {
    name: 'tovi-preload-client',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        const chunks = Object.values(ctx.bundle ?? {}).filter((c) => c.type === 'chunk');
        const byName = new Map(chunks.map((c) => [c.fileName, c]));
        // The client's file and its static imports, less what the page loads anyway.
        const files = (source: string): string[] | undefined => {
          // A client that wraps this one (the benchmarks' demo client) carries its module.
          const root =
            chunks.find((c) => c.facadeModuleId?.endsWith(source)) ??
            chunks.find((c) => c.moduleIds.some((m) => m.endsWith(source)));
          if (!root) return undefined;
          const out = new Set<string>();
          const visit = (name: string) => {
            const c = byName.get(name);
            if (!c || c.isEntry || out.has(name)) return;
            out.add(name);
            c.imports.forEach(visit);
          };
          visit(root.fileName);
          return [...out].map((f) => `./${f}`);
        };
        const demo = files('/src/demoClient.ts');
        const http = files('/src/api/bridgeClient.ts');
        if (!demo || !http) return [];
        const script =
          `(function(){(new URLSearchParams(location.search).has('demo')?` +
          `${JSON.stringify(demo)}:${JSON.stringify(http)}).forEach(function(h){` +
          `var l=document.createElement('link');l.rel='modulepreload';l.crossOrigin='';` +
          `l.href=h;document.head.appendChild(l)})})()`;
        return [{ tag: 'script', children: script, injectTo: 'head-prepend' }];
      },
    },
  };
}

/**
 * The text faces of the first view are fetched beside the entry, so they are there for
 * the first layout: otherwise the page is laid out in a fallback face and all its text
 * again when they arrive (a visible jump, and a second layout of every mounted turn).
 */
function preloadFonts(): Plugin {
  return {
    name: 'tovi-preload-fonts',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        return Object.values(ctx.bundle ?? {})
          .filter(
            (a) =>
              a.type === 'asset' && /\/inter-latin-\d+-normal-[^/]*\.woff2$/.test(`/${a.fileName}`),
          )
          .map((a) => ({
            tag: 'link',
            attrs: {
              rel: 'preload',
              as: 'font',
              type: 'font/woff2',
              href: `./${a.fileName}`,
              crossorigin: '',
            },
            injectTo: 'head' as const,
          }));
      },
    },
  };
}

// Relative asset paths: the same build is served by the preview server, by the
// bridge, and from the shell's embedded-asset scheme.
export default defineConfig({
  base: './',
  plugins: [react(), preloadClient(), preloadFonts()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 1500,
    rolldownOptions: {
      output: {
        // Everything the entry loads before it runs goes in one file: shared between the
        // entry and lazy views, the kit, the icons and React would otherwise each be a
        // small chunk of their own, with its own request and its own import/export glue.
        codeSplitting: { groups: [{ name: 'index', tags: ['$initial'] }] },
      },
    },
  },
  // The shell's development build loads its windows from this address.
  server: { host: '127.0.0.1', port: 5174, strictPort: true },
  preview: { host: '127.0.0.1' },
});
