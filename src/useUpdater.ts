import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { hasNativeBridge, invokeNative } from './native';

export { hasNativeBridge } from './native';

export interface UpdateInfo {
  version: string;
  notes?: string;
  /** The native updater's handle of the found update. */
  rid?: number;
}

/** Where update checks and the updater's preferences go: the shell, or the demo. */
export interface UpdaterTransport {
  getEnabled(): Promise<boolean>;
  setEnabled(enabled: boolean): Promise<void>;
  /** The private-channel token, or '' when none is set. */
  getToken(): Promise<string>;
  setToken(token: string): Promise<void>;
  clearToken(): Promise<void>;
  check(token: string): Promise<UpdateInfo | null>;
  downloadAndInstall(update: UpdateInfo, onProgress: (fraction: number) => void): Promise<void>;
  relaunch(): Promise<void>;
}

export type UpdateStatus =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'current' }
  | { kind: 'available'; update: UpdateInfo }
  | { kind: 'installing'; update: UpdateInfo; progress: number }
  | { kind: 'installed'; update: UpdateInfo }
  | { kind: 'error'; message: string };

export interface UseUpdaterResult {
  status: UpdateStatus;
  /** Automatic checks. */
  enabled: boolean;
  setEnabled(enabled: boolean): void;
  /** Whether a private-channel token is set; the token itself never leaves the transport. */
  tokenSet: boolean;
  setToken(token: string): Promise<void>;
  clearToken(): Promise<void>;
  check(): Promise<void>;
  install(): Promise<void>;
  demo: boolean;
}

export const UPDATE_ENABLED_KEY = 'update-enabled';
export const UPDATE_TOKEN_KEY = 'update-token';
export const UPDATE_TIMEOUT_MS = 30_000;
export const AUTO_CHECK_INTERVAL_MS = 6 * 60 * 60 * 1000;
export const AUTO_RETRY_FIRST_MS = 60_000;
export const AUTO_RETRY_MAX_MS = 5 * 60 * 1000;

/** Delay before the next automatic check, after `failures` failed checks in a row. */
export function nextAutoCheckDelay(failures: number): number {
  if (failures <= 0) return AUTO_CHECK_INTERVAL_MS;
  return Math.min(AUTO_RETRY_FIRST_MS * 2 ** (failures - 1), AUTO_RETRY_MAX_MS);
}

/** Both page parameters `demo` and `update` choose the network-free demo transport. */
export function isDemoUpdate(search: string = globalThis.location?.search ?? ''): boolean {
  const p = new URLSearchParams(search);
  return p.has('demo') && p.has('update');
}

const wait = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export function demoTransport(): UpdaterTransport {
  let enabled = true;
  let token = '';
  return {
    getEnabled: async () => enabled,
    setEnabled: async (v) => {
      enabled = v;
    },
    getToken: async () => token,
    setToken: async (t) => {
      token = t;
    },
    clearToken: async () => {
      token = '';
    },
    async check() {
      await wait(250);
      return { version: '0.0.0-demo', notes: 'Demo update for preview/E2E.' };
    },
    async downloadAndInstall(_u, onProgress) {
      await wait(120);
      onProgress(0.5);
      await wait(120);
      onProgress(1);
    },
    relaunch: async () => {},
  };
}

interface NativeUpdate {
  rid?: number;
  version?: string;
  body?: string;
  notes?: string;
}

export function updateRequestHeaders(token: string): Record<string, string> {
  const h: Record<string, string> = { Accept: 'application/octet-stream' };
  if (token) h.Authorization = `Bearer ${token}`;
  return h;
}

export function nativeTransport(): UpdaterTransport {
  return {
    async getEnabled() {
      const v = await invokeNative<string | null>('update_pref_get', { key: UPDATE_ENABLED_KEY });
      return v !== 'false';
    },
    async setEnabled(v) {
      await invokeNative('update_pref_set', {
        key: UPDATE_ENABLED_KEY,
        value: v ? 'true' : 'false',
      });
    },
    async getToken() {
      return (await invokeNative<string | null>('get_update_token')) ?? '';
    },
    async setToken(t) {
      await invokeNative('update_pref_set', { key: UPDATE_TOKEN_KEY, value: t });
    },
    async clearToken() {
      await invokeNative('update_pref_delete', { key: UPDATE_TOKEN_KEY });
    },
    async check(token) {
      const res = await invokeNative<NativeUpdate | null>('plugin:updater|check', {
        headers: updateRequestHeaders(token),
        timeout: UPDATE_TIMEOUT_MS,
      });
      if (!res || !res.version) return null;
      return { version: res.version, notes: res.body ?? res.notes, rid: res.rid };
    },
    async downloadAndInstall(u, onProgress) {
      onProgress(0);
      await invokeNative('plugin:updater|download_and_install', {
        rid: u.rid,
        headers: updateRequestHeaders(await this.getToken()),
        timeout: UPDATE_TIMEOUT_MS,
      });
      onProgress(1);
    },
    async relaunch() {
      await invokeNative('plugin:process|restart');
    },
  };
}

function message(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/**
 * The updater handle, or null where no update transport exists (a plain browser page
 * outside the desktop shell and outside the demo update mode).
 */
export function useUpdater(
  opts: { transport?: UpdaterTransport | null } = {},
): UseUpdaterResult | null {
  const demo = opts.transport === undefined && isDemoUpdate();
  const transport = useMemo<UpdaterTransport | null>(() => {
    if (opts.transport !== undefined) return opts.transport;
    if (isDemoUpdate()) return demoTransport();
    return hasNativeBridge() ? nativeTransport() : null;
    // The transport is chosen once, at mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const [status, setStatus] = useState<UpdateStatus>({ kind: 'idle' });
  const [enabled, setEnabledState] = useState(true);
  const [tokenSet, setTokenSet] = useState(false);
  // Automatic checks wait for the stored preference, so a disabled updater never checks.
  const [prefsRead, setPrefsRead] = useState(false);
  const busy = useRef(false);

  useEffect(() => {
    if (!transport) return;
    let alive = true;
    transport
      .getEnabled()
      .then((v) => alive && setEnabledState(v))
      .catch(() => {})
      .finally(() => alive && setPrefsRead(true));
    transport
      .getToken()
      .then((t) => alive && setTokenSet(t !== ''))
      .catch(() => {});
    return () => {
      alive = false;
    };
  }, [transport]);

  const setEnabled = useCallback(
    (v: boolean) => {
      setEnabledState(v);
      // Preference writes are optimistic; a failed write keeps the new value on screen.
      transport?.setEnabled(v).catch(() => {});
    },
    [transport],
  );

  const setToken = useCallback(
    async (t: string) => {
      if (!transport) return;
      const token = t.trim();
      if (!token) return;
      await transport.setToken(token);
      setTokenSet(true);
    },
    [transport],
  );

  const clearToken = useCallback(async () => {
    if (!transport) return;
    await transport.clearToken();
    setTokenSet(false);
  }, [transport]);

  /** True when the check succeeded, false when it failed, null when another one was running. */
  const runCheck = useCallback(async (): Promise<boolean | null> => {
    if (!transport || busy.current) return null;
    busy.current = true;
    setStatus({ kind: 'checking' });
    try {
      const update = await transport.check(await transport.getToken());
      setStatus(update ? { kind: 'available', update } : { kind: 'current' });
      return true;
    } catch (err) {
      setStatus({ kind: 'error', message: message(err) });
      return false;
    } finally {
      busy.current = false;
    }
  }, [transport]);

  const check = useCallback(async () => {
    await runCheck();
  }, [runCheck]);

  // At open and every 6 hours while automatic checks are on; after a failure sooner, backing off.
  useEffect(() => {
    if (!transport || !prefsRead || !enabled) return;
    let alive = true;
    let failures = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = async () => {
      const ok = await runCheck();
      if (!alive) return;
      if (ok === true) failures = 0;
      else if (ok === false) failures += 1;
      timer = setTimeout(() => void tick(), nextAutoCheckDelay(failures));
    };
    void tick();
    return () => {
      alive = false;
      clearTimeout(timer);
    };
  }, [transport, prefsRead, enabled, runCheck]);

  const statusRef = useRef(status);
  statusRef.current = status;

  const install = useCallback(async () => {
    const s = statusRef.current;
    if (!transport || busy.current || s.kind !== 'available') return;
    busy.current = true;
    const update = s.update;
    setStatus({ kind: 'installing', update, progress: 0 });
    try {
      await transport.downloadAndInstall(update, (progress) =>
        setStatus({ kind: 'installing', update, progress }),
      );
      setStatus({ kind: 'installed', update });
      await transport.relaunch();
    } catch (err) {
      setStatus({ kind: 'error', message: message(err) });
    } finally {
      busy.current = false;
    }
  }, [transport]);

  return useMemo(
    () =>
      transport
        ? { status, enabled, setEnabled, tokenSet, setToken, clearToken, check, install, demo }
        : null,
    [transport, status, enabled, setEnabled, tokenSet, setToken, clearToken, check, install, demo],
  );
}
