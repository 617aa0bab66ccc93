import { afterAll, beforeAll, expect, it } from 'vitest';
import { openSession, type Session } from './browser';

let s: Session;
beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});

it('serves the built interface', async () => {
  await s.page.goto(`${s.baseUrl}/`);
  await expect(s.page.title()).resolves.toContain('tovi');
});
