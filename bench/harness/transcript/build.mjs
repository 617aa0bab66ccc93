// Builds the transcript harness page and serves it on 127.0.0.1. Used by the transcript
// benchmarks and the report-sandbox check. HARNESS_MINIFY=0 keeps the build readable.
import { buildHarness as buildPage } from '../../lib/build.mjs';

export function buildHarness() {
  return buildPage(import.meta.dirname, { minify: process.env.HARNESS_MINIFY !== '0' });
}
