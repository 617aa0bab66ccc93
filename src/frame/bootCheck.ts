/**
 * The entry's self-check: if the interface cannot mount, the page shows why
 * instead of staying blank (or stuck on the splash).
 */

export const MOUNT_TIMEOUT_MS = 10_000;

/** Set by the root once it has rendered. */
export function markMounted(): void {
  document.documentElement.dataset.toviMounted = '1';
}

export function isMounted(): boolean {
  return document.documentElement.dataset.toviMounted === '1';
}

/** Replaces the page content with a plain error box; uses no React, so it works when React failed. */
export function showBootFailure(root: HTMLElement, err: unknown): void {
  const message = err instanceof Error ? err.message || err.name : String(err);
  root.replaceChildren();
  const box = document.createElement('main');
  box.className = 'boot-failure';
  const alert = document.createElement('div');
  alert.className = 'boot-failure__box';
  alert.setAttribute('role', 'alert');
  const title = document.createElement('h1');
  title.className = 'boot-failure__title';
  title.textContent = 'tovi could not start';
  const text = document.createElement('p');
  text.className = 'boot-failure__message';
  text.textContent = message;
  alert.append(title, text);
  const reload = document.createElement('button');
  reload.type = 'button';
  reload.className = 'btn btn--primary';
  reload.textContent = 'Reload';
  reload.addEventListener('click', () => location.reload());
  box.append(alert, reload);
  root.append(box);
}

/**
 * Watches the first seconds of the page: an uncaught error before the root has
 * mounted, or no mount at all within the timeout, shows the failure.
 */
export function watchBoot(root: HTMLElement, timeoutMs = MOUNT_TIMEOUT_MS): () => void {
  let done = false;
  const fail = (err: unknown) => {
    if (done) return;
    done = true;
    stop();
    if (!isMounted()) showBootFailure(root, err);
  };
  const onError = (e: ErrorEvent) => fail(e.error ?? e.message);
  const onRejection = (e: PromiseRejectionEvent) => fail(e.reason);
  const timer = setTimeout(() => fail(new Error('the interface did not start in time')), timeoutMs);
  const stop = () => {
    clearTimeout(timer);
    window.removeEventListener('error', onError);
    window.removeEventListener('unhandledrejection', onRejection);
  };
  window.addEventListener('error', onError);
  window.addEventListener('unhandledrejection', onRejection);
  return () => {
    done = true;
    stop();
  };
}
