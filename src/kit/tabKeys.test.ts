import { describe, expect, it } from 'vitest';
import { tabIndexForKey } from './tabKeys';

describe('tabIndexForKey', () => {
  it.each([
    ['ArrowRight', 1, 2],
    ['ArrowRight', 2, 0],
    ['ArrowLeft', 0, 2],
    ['ArrowLeft', 2, 1],
    ['Home', 2, 0],
    ['End', 0, 2],
    ['Enter', 1, -1],
  ])('%s from %i of three tabs goes to %i', (key, at, want) => {
    expect(tabIndexForKey(key, at, 3)).toBe(want);
  });

  it('goes nowhere in an empty row', () => {
    expect(tabIndexForKey('End', 0, 0)).toBe(-1);
  });
});
