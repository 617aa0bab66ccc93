import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { hasNativeBridge, invokeNative, listenNative } from './native';
import { updaterLog } from './updaterLog';
import { isDemoUpdate } from './updaterMode';

export { hasNativeBridge } from './native';
export { isDemoUpdate } from './updaterMode';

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
  /** Installed; the relaunch follows (or is offered again when it did not happen). */
  | { kind: 'installed'; update: UpdateInfo }
  | { kind: 'error'; message: string; phase: 'check' | 'install' };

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
  /** Restarts into the installed version. */
  relaunch(): Promise<void>;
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

/** The shell's progress events of a download. */
export const UPDATE_PROGRESS_EVENT = 'update-download-progress';

interface NativeProgress {
  rid?: unknown;
  event?: unknown;
  downloaded?: unknown;
  contentLength?: unknown;
}

/** The check's answer, read as untrusted: anything without a version text is no update. */
export function readNativeUpdate(res: unknown): UpdateInfo | null {
  if (!res || typeof res !== 'object') return null;
  const r = res as Record<string, unknown>;
  if (typeof r.version !== 'string' || r.version === '') return null;
  const notes = typeof r.body === 'string' ? r.body : typeof r.notes === 'string' ? r.notes : '';
  const rid = typeof r.rid === 'number' && Number.isInteger(r.rid) ? r.rid : undefined;
  return { version: r.version, ...(notes ? { notes } : {}), ...(rid !== undefined ? { rid } : {}) };
}

/** The fraction a progress event reports for `rid`, or null when it is not one of its own. */
export function progressFraction(p: NativeProgress, rid: number | undefined): number | null {
  if (rid === undefined || p.rid !== rid) return null;
  if (p.event === 'Finished') return 1;
  const total = typeof p.contentLength === 'number' ? p.contentLength : 0;
  const done = typeof p.downloaded === 'number' ? p.downloaded : 0;
  if (p.event === 'Started' || total <= 0) return 0;
  return Math.min(1, Math.max(0, done / total));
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
      const res = await invokeNative<unknown>('plugin:updater|check', {
        headers: updateRequestHeaders(token),
        timeout: UPDATE_TIMEOUT_MS,
      });
      return readNativeUpdate(res);
    },
    async downloadAndInstall(u, onProgress) {
      onProgress(0);
      const unlisten = await listenNative<NativeProgress>(UPDATE_PROGRESS_EVENT, (p) => {
        const f = progressFraction(p ?? {}, u.rid);
        if (f !== null) onProgress(f);
      });
      try {
        await invokeNative('plugin:updater|download_and_install', {
          rid: u.rid,
          headers: updateRequestHeaders(await this.getToken()),
          timeout: UPDATE_TIMEOUT_MS,
        });
      } finally {
        unlisten();
      }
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

/** Bytes of UTF-8, as the shell counts `token_len`. */
function byteLength(text: string): number {
  return new TextEncoder().encode(text).length;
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
      updaterLog('info', 'update auto-check switched', { enabled: v });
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
      updaterLog('info', 'update token saved', { token_len: byteLength(token) });
      setTokenSet(true);
    },
    [transport],
  );

  const clearToken = useCallback(async () => {
    if (!transport) return;
    await transport.clearToken();
    updaterLog('info', 'update token removed');
    setTokenSet(false);
  }, [transport]);

  /** True when the check succeeded, false when it failed, null when another one was running. */
  const runCheck = useCallback(
    async (trigger: 'auto' | 'manual'): Promise<boolean | null> => {
      if (!transport || busy.current) return null;
      busy.current = true;
      setStatus({ kind: 'checking' });
      let tokenLen = 0;
      try {
        const token = await transport.getToken();
        tokenLen = byteLength(token);
        const update = await transport.check(token);
        setStatus(update ? { kind: 'available', update } : { kind: 'current' });
        updaterLog('info', 'update check', {
          trigger,
          result: update ? 'available' : 'current',
          version: update?.version,
          token_len: tokenLen,
        });
        return true;
      } catch (err) {
        setStatus({ kind: 'error', message: message(err), phase: 'check' });
        updaterLog('error', 'update check failed', {
          trigger,
          token_len: tokenLen,
          err: message(err),
        });
        return false;
      } finally {
        busy.current = false;
      }
    },
    [transport],
  );

  const check = useCallback(async () => {
    await runCheck('manual');
  }, [runCheck]);

  // At open and every 6 hours while automatic checks are on; after a failure sooner, backing off.
  useEffect(() => {
    if (!transport || !prefsRead || !enabled) return;
    let alive = true;
    let failures = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = async () => {
      const ok = await runCheck('auto');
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

  // A relaunch that fails leaves the installed state, whose banner offers it again.
  const relaunchNow = useCallback(
    async (update?: UpdateInfo) => {
      if (!transport) return;
      updaterLog('info', 'update relaunch', { version: update?.version });
      try {
        await transport.relaunch();
      } catch (err) {
        updaterLog('error', 'update relaunch failed', { err: message(err) });
      }
    },
    [transport],
  );

  const relaunch = useCallback(async () => {
    const s = statusRef.current;
    await relaunchNow(s.kind === 'installed' ? s.update : undefined);
  }, [relaunchNow]);

  const install = useCallback(async () => {
    const s = statusRef.current;
    if (!transport || busy.current || s.kind !== 'available') return;
    busy.current = true;
    const update = s.update;
    setStatus({ kind: 'installing', update, progress: 0 });
    updaterLog('info', 'update download started', { version: update.version });
    try {
      await transport.downloadAndInstall(update, (progress) =>
        setStatus({ kind: 'installing', update, progress }),
      );
    } catch (err) {
      setStatus({ kind: 'error', message: message(err), phase: 'install' });
      updaterLog('error', 'update install failed', { version: update.version, err: message(err) });
      return;
    } finally {
      busy.current = false;
    }
    setStatus({ kind: 'installed', update });
    updaterLog('info', 'update installed', { version: update.version });
    await relaunchNow(update);
  }, [transport, relaunchNow]);

  return useMemo(
    () =>
      transport
        ? {
            status,
            enabled,
            setEnabled,
            tokenSet,
            setToken,
            clearToken,
            check,
            install,
            relaunch,
            demo,
          }
        : null,
    [
      transport,
      status,
      enabled,
      setEnabled,
      tokenSet,
      setToken,
      clearToken,
      check,
      install,
      relaunch,
      demo,
    ],
  );
}
