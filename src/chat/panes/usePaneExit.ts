import { useEffect, useState } from 'react';

export const BUILD_PANE_MS = 180;

const reducedMotion = () =>
  typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia('(prefers-reduced-motion: reduce)').matches
    : false;

/**
 * Mounted at once when `on` turns true; kept for the slide-out when it turns false,
 * except under reduced motion. Turning on again within the delay cancels the unmount.
 */
export function usePaneExit(
  on: boolean,
  ms = BUILD_PANE_MS,
): { mounted: boolean; leaving: boolean } {
  const [mounted, setMounted] = useState(on);
  if (on && !mounted) setMounted(true);
  useEffect(() => {
    if (on || !mounted) return;
    if (reducedMotion()) {
      setMounted(false);
      return;
    }
    const t = setTimeout(() => setMounted(false), ms);
    return () => clearTimeout(t);
  }, [on, mounted, ms]);
  return { mounted: on || mounted, leaving: !on && mounted };
}
