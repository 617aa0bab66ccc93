import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { breakLongRuns, LONG_RUN, RUN_STEP } from './wrap';

describe('breakLongRuns', () => {
  it('returns ordinary text itself', () => {
    const text = `short words and one ${'x'.repeat(LONG_RUN)} run at the limit`;
    expect(breakLongRuns(text)).toBe(text);
  });

  it('puts break points inside long runs only, and the text reads the same', () => {
    const run = 'A'.repeat(64 * 1024);
    const text = `before ${run} after ${'b'.repeat(100)}`;
    const { container } = render(<p>{breakLongRuns(text)}</p>);
    expect(container.textContent).toBe(text);
    const wbrs = container.querySelectorAll('wbr').length;
    expect(wbrs).toBe(Math.ceil(run.length / RUN_STEP) - 1 + Math.ceil(100 / RUN_STEP) - 1);
    // No piece between two break points is longer than the step.
    const longest = Math.max(
      ...[...container.firstChild!.childNodes].map((n) => (n.textContent ?? '').length),
    );
    expect(longest).toBeLessThanOrEqual('before '.length + RUN_STEP);
  });
});
