import { describe, expect, it, vi } from 'vitest';
import { prefixFold } from './prefixFold';

describe('prefixFold', () => {
  const a = { n: 1 };
  const b = { n: 2 };
  const c = { n: 3 };
  const d = { n: 4 };

  it('folds again only from the first item that differs by identity', () => {
    const step = vi.fn((acc: number, x: { n: number }) => acc + x.n);
    const sum = prefixFold(step, 0);
    const cases: [{ n: number }[], number, number][] = [
      // list, expected sum, steps taken
      [[a, b, c], 6, 3],
      [[a, b, { n: 10 }], 13, 1], // the last item replaced
      [[a, b, c, d], 10, 2], // a new list that parts from the last one at its third item
      [[a, b], 3, 2], // shorter: folded again
      [[d, b], 6, 2], // the first item replaced: everything again
      [[], 0, 0],
    ];
    for (const [list, expected, steps] of cases) {
      step.mockClear();
      expect(sum(list)).toBe(expected);
      expect(step).toHaveBeenCalledTimes(steps);
    }
  });

  it('gives the same list its remembered fold without a step', () => {
    const step = vi.fn((acc: string[], x: string) => [...acc, x]);
    const join = prefixFold(step, [] as string[]);
    const list = ['x', 'y'];
    const first = join(list);
    step.mockClear();
    expect(join(list)).toBe(first);
    expect(step).not.toHaveBeenCalled();
  });
});
