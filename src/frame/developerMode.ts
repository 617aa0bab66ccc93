import type { FileSettings } from '../api';

export interface PageFlags {
  demo: boolean;
  debug: boolean;
  desktop: boolean;
  codingRun: boolean;
}

/** Page parameters, read once at load. */
export function readPageFlags(search: string): PageFlags {
  const p = new URLSearchParams(search);
  return {
    demo: p.has('demo'),
    debug: p.has('debug'),
    desktop: search.includes('desktop=1'),
    codingRun: p.has('coding-run'),
  };
}

/**
 * Developer mode: the `debug` parameter, a development build outside demo mode,
 * or the settings' own switch.
 */
export function developerModeOn(
  flags: Pick<PageFlags, 'demo' | 'debug'>,
  devBuild: boolean,
  settings: FileSettings | null | undefined,
): boolean {
  return flags.debug || (devBuild && !flags.demo) || settings?.ui?.developerMode === true;
}
