import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { nextDismissal } from './previewDismissal';
import { BUILD_PANE_MS, usePaneExit } from './usePaneExit';

describe('preview dismissal', () => {
  const a = { title: 'A', html: '<p>a</p>' };
  it('holds while the same block is parsed again, and clears for another or no block', () => {
    const closed = { dismissed: true, last: a };
    expect(nextDismissal(closed, { ...a })).toBe(closed);
    expect(nextDismissal(closed, { title: 'A', html: '<p>b</p>' })).toEqual({
      dismissed: false,
      last: { title: 'A', html: '<p>b</p>' },
    });
    expect(nextDismissal(closed, null)).toEqual({ dismissed: false, last: null });
    const empty = { dismissed: false, last: null };
    expect(nextDismissal(empty, null)).toBe(empty);
  });
});

describe('build pane exit', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('lags the way down by 180 ms, and turning on again cancels the unmount', () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ on }) => usePaneExit(on), {
      initialProps: { on: true },
    });
    expect(result.current).toEqual({ mounted: true, leaving: false });
    rerender({ on: false });
    expect(result.current).toEqual({ mounted: true, leaving: true });
    act(() => vi.advanceTimersByTime(BUILD_PANE_MS - 10));
    rerender({ on: true });
    act(() => vi.advanceTimersByTime(50));
    expect(result.current).toEqual({ mounted: true, leaving: false });
    rerender({ on: false });
    act(() => vi.advanceTimersByTime(BUILD_PANE_MS));
    expect(result.current).toEqual({ mounted: false, leaving: false });
  });

  it('unmounts at once under reduced motion', () => {
    vi.spyOn(window, 'matchMedia').mockReturnValue({ matches: true } as MediaQueryList);
    const { result, rerender } = renderHook(({ on }) => usePaneExit(on), {
      initialProps: { on: true },
    });
    rerender({ on: false });
    expect(result.current.mounted).toBe(false);
  });
});
