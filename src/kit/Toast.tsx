import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { Icon, type IconName } from './Icon';

export type ToastVariant = 'success' | 'warn' | 'error' | 'info';

export interface ToastInput {
  variant: ToastVariant;
  text: string;
  /** Milliseconds on screen; default 4,000; 0 keeps it until dismissed. */
  durationMs?: number;
}

export interface ToastApi {
  push: (toast: ToastInput) => string;
  dismiss: (id: string) => void;
}

export const DEFAULT_TOAST_MS = 4000;
/** Toasts on screen at once, newest kept; the rest are summed up in one line. */
export const MAX_TOASTS_SHOWN = 4;
/** Toasts kept at all; beyond this the oldest go. */
export const MAX_TOASTS_KEPT = 100;

interface ToastItem extends ToastInput {
  id: string;
  /** How many times this very notice was raised while it was shown. */
  count: number;
}

const ToastContext = createContext<ToastApi | null>(null);

const VARIANT_ICON: Record<ToastVariant, IconName> = {
  success: 'check',
  warn: 'warning',
  error: 'error',
  info: 'info',
};

const VARIANT_WORD: Record<ToastVariant, string> = {
  success: 'Success',
  warn: 'Warning',
  error: 'Error',
  info: 'Info',
};

let seq = 0;

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<ToastItem[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  // The list as of the last change, so pushes within one task see each other and merge.
  const latest = useRef<ToastItem[]>([]);

  const dismiss = useCallback((id: string) => {
    const t = timers.current.get(id);
    if (t !== undefined) clearTimeout(t);
    timers.current.delete(id);
    if (!latest.current.some((x) => x.id === id)) return;
    latest.current = latest.current.filter((x) => x.id !== id);
    setToasts(latest.current);
  }, []);

  const arm = useCallback(
    (id: string, duration: number) => {
      const t = timers.current.get(id);
      if (t !== undefined) clearTimeout(t);
      if (duration > 0)
        timers.current.set(
          id,
          setTimeout(() => dismiss(id), duration),
        );
    },
    [dismiss],
  );

  const push = useCallback(
    (input: ToastInput) => {
      const duration = input.durationMs ?? DEFAULT_TOAST_MS;
      // A repeat of a notice on screen counts on it instead of stacking another.
      const same = latest.current.find((t) => t.variant === input.variant && t.text === input.text);
      let list: ToastItem[];
      let id: string;
      if (same) {
        // A repeat is news again: it moves up to the newest place.
        id = same.id;
        list = [...latest.current.filter((t) => t !== same), { ...same, count: same.count + 1 }];
      } else {
        seq += 1;
        id = `toast-${seq}`;
        list = [...latest.current, { ...input, id, count: 1 }];
        for (const old of list.slice(0, Math.max(0, list.length - MAX_TOASTS_KEPT))) {
          const t = timers.current.get(old.id);
          if (t !== undefined) clearTimeout(t);
          timers.current.delete(old.id);
        }
        list = list.slice(-MAX_TOASTS_KEPT);
      }
      latest.current = list;
      setToasts(list);
      arm(id, duration);
      return id;
    },
    [arm],
  );

  const dismissAll = useCallback(() => {
    timers.current.forEach((t) => clearTimeout(t));
    timers.current.clear();
    latest.current = [];
    setToasts([]);
  }, []);

  useEffect(() => {
    const map = timers.current;
    return () => {
      map.forEach((t) => clearTimeout(t));
      map.clear();
    };
  }, []);

  const api = useMemo<ToastApi>(() => ({ push, dismiss }), [push, dismiss]);
  const shown = toasts.slice(-MAX_TOASTS_SHOWN);
  const hidden = toasts.length - shown.length;
  const urgent = shown.filter((t) => t.variant === 'error' || t.variant === 'warn');
  const calm = shown.filter((t) => t.variant !== 'error' && t.variant !== 'warn');

  return (
    <ToastContext.Provider value={api}>
      {children}
      <div className="toasts">
        {/* Two live regions: errors interrupt, the rest wait their turn. */}
        <div role="alert" aria-live="assertive" className="toasts__region">
          {urgent.map((t) => (
            <ToastView key={t.id} toast={t} onDismiss={dismiss} />
          ))}
        </div>
        <div role="status" aria-live="polite" className="toasts__region">
          {calm.map((t) => (
            <ToastView key={t.id} toast={t} onDismiss={dismiss} />
          ))}
        </div>
        {hidden > 0 && (
          <div className="toast toast--more">
            <span className="toast__text">
              {hidden === 1 ? '1 more notification' : `${hidden} more notifications`}
            </span>
            <button type="button" className="btn btn--ghost toast__all" onClick={dismissAll}>
              Dismiss all
            </button>
          </div>
        )}
      </div>
    </ToastContext.Provider>
  );
}

function ToastView({ toast, onDismiss }: { toast: ToastItem; onDismiss: (id: string) => void }) {
  return (
    <div className={`toast toast--${toast.variant}`}>
      <Icon name={VARIANT_ICON[toast.variant]} size={16} className="toast__icon" />
      <span className="visually-hidden">{VARIANT_WORD[toast.variant]}: </span>
      <span className="toast__text">{toast.text}</span>
      {toast.count > 1 && (
        <span className="toast__count">
          <span aria-hidden="true">×{toast.count}</span>
          <span className="visually-hidden"> ({toast.count} times)</span>
        </span>
      )}
      <button
        type="button"
        className="btn btn--ghost btn--icon toast__close"
        aria-label="Dismiss notification"
        onClick={() => onDismiss(toast.id)}
      >
        <Icon name="close" size={14} />
      </button>
    </div>
  );
}

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error('useToast must be used inside ToastProvider');
  return api;
}

export function useOptionalToast(): ToastApi | null {
  return useContext(ToastContext);
}
