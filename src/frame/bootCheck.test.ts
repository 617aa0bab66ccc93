import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { markMounted, watchBoot } from './bootCheck';

let root: HTMLElement;
beforeEach(() => {
  vi.useFakeTimers();
  delete document.documentElement.dataset.toviMounted;
  root = document.createElement('div');
  root.innerHTML = '<div class="splash">Starting tovi…</div>';
  document.body.append(root);
});
afterEach(() => {
  vi.useRealTimers();
  root.remove();
});

function uncaught(message: string) {
  window.dispatchEvent(new ErrorEvent('error', { error: new Error(message), message }));
}

it('an error before the root has mounted replaces the splash with a visible failure', () => {
  watchBoot(root, 10_000);
  uncaught('Cannot read properties of undefined');
  expect(root.querySelector('[role="alert"]')?.textContent).toContain(
    'tovi could not startCannot read properties of undefined',
  );
  expect(root.querySelector('button')?.textContent).toBe('Reload');
});

it('a root that never mounts is reported after the timeout', () => {
  watchBoot(root, 10_000);
  vi.advanceTimersByTime(9_999);
  expect(root.textContent).toBe('Starting tovi…');
  vi.advanceTimersByTime(1);
  expect(root.textContent).toContain('the interface did not start in time');
});

it('once mounted, later errors and the timeout leave the page alone', () => {
  watchBoot(root, 10_000);
  markMounted();
  root.textContent = 'app';
  uncaught('a view failed later');
  vi.advanceTimersByTime(20_000);
  expect(root.textContent).toBe('app');
});
