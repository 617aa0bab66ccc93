// The picker page's geometry: a drag in window pixels becomes a rectangle in
// pixels of the captured frame drawn over the whole window.
import { describe, expect, it } from 'vitest';
// @ts-expect-error the picker page is plain JavaScript served as is
import { selectionRect, toFramePixels } from '../public/region.js';

describe('region picker geometry', () => {
  it.each([
    ['down-right', { x: 10, y: 20 }, { x: 110, y: 70 }, { x: 10, y: 20, w: 100, h: 50 }],
    ['up-left', { x: 110, y: 70 }, { x: 10, y: 20 }, { x: 10, y: 20, w: 100, h: 50 }],
    ['a click', { x: 5, y: 5 }, { x: 5, y: 5 }, { x: 5, y: 5, w: 0, h: 0 }],
  ])('a drag %s spans its two corners', (_, a, b, rect) => {
    expect(selectionRect(a, b)).toEqual(rect);
  });

  it.each([
    ['same size', { width: 960, height: 1080 }, { x: 100, y: 100, w: 400, h: 300 }],
    ['frame twice the window', { width: 1920, height: 2160 }, { x: 200, y: 200, w: 800, h: 600 }],
  ])('%s', (_, frame, want) => {
    const view = { width: 960, height: 1080 };
    expect(toFramePixels({ x: 100, y: 100, w: 400, h: 300 }, view, frame)).toEqual(want);
  });

  it('rounds the far edge, so adjacent selections never overlap or leave a gap', () => {
    const view = { width: 1000, height: 1000 };
    const frame = { width: 1500, height: 1500 };
    const left = toFramePixels({ x: 0, y: 0, w: 333, h: 10 }, view, frame);
    const right = toFramePixels({ x: 333, y: 0, w: 333, h: 10 }, view, frame);
    expect(left.x + left.w).toBe(right.x);
  });
});
