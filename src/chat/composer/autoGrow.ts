export const COMPOSER_MAX_HEIGHT = 160;

/** Grows the text area with its content up to the maximum; beyond it the area scrolls. */
export function autoGrow(
  el: { scrollHeight: number; style: { height: string } } | null | undefined,
  max: number = COMPOSER_MAX_HEIGHT,
): void {
  if (!el) return;
  el.style.height = 'auto';
  el.style.height = `${Math.min(el.scrollHeight, max)}px`;
}

/**
 * The growing half of `autoGrow`: without resetting the height first, reading the
 * scroll height lays out only the area's own text. Shrinking needs `autoGrow`.
 */
export function growToFit(
  el: { scrollHeight: number; clientHeight: number; style: { height: string } } | null | undefined,
  max: number = COMPOSER_MAX_HEIGHT,
): void {
  if (!el || el.scrollHeight <= el.clientHeight) return;
  el.style.height = `${Math.min(el.scrollHeight, max)}px`;
}
