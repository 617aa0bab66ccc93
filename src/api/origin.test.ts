import { describe, expect, it } from 'vitest';
import { EMBEDDED_ORIGIN, EMBEDDED_SCHEME } from './origin';

describe('embedded origin', () => {
  it('is the scheme the shell serves on', () => {
    expect(new URL(`${EMBEDDED_ORIGIN}/index.html`).protocol).toBe(`${EMBEDDED_SCHEME}:`);
  });
});
