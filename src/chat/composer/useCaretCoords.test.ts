import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useCaretCoords } from './useCaretCoords';

const rect = (top: number, left: number, width: number, height: number) =>
  ({ top, left, width, height, right: left + width, bottom: top + height }) as DOMRect;

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('useCaretCoords', () => {
  it('follows the text area as it scrolls, measuring the mirror once', () => {
    const el = document.createElement('textarea');
    el.value = 'line\n'.repeat(12) + '@';
    document.body.appendChild(el);
    // jsdom has no layout: the text area sits at (500, 20); the mirror's marker is 240 down.
    let mirrors = 0;
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: Element,
    ) {
      if (this === el) return rect(500, 20, 300, 120);
      if (this.tagName === 'SPAN') {
        mirrors++;
        return rect(240, 30, 0, 20);
      }
      return rect(0, 0, 300, 260);
    });
    const ref = { current: el };
    const { result } = renderHook(() => useCaretCoords(ref, el.value.length - 1));
    expect(result.current).toEqual({ top: 600, left: 50 });

    el.scrollTop = 180;
    act(() => {
      el.dispatchEvent(new Event('scroll'));
    });
    expect(result.current).toEqual({ top: 560, left: 50 });
    expect(mirrors).toBe(1);
  });
});
