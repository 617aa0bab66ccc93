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

interface ToastItem extends ToastInput {
  id: string;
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

  const dismiss = useCallback((id: string) => {
    const t = timers.current.get(id);
    if (t !== undefined) clearTimeout(t);
    timers.current.delete(id);
    setToasts((list) => (list.some((x) => x.id === id) ? list.filter((x) => x.id !== id) : list));
  }, []);

  const push = useCallback(
    (input: ToastInput) => {
      seq += 1;
      const id = `toast-${seq}`;
      const duration = input.durationMs ?? DEFAULT_TOAST_MS;
      setToasts((list) => [...list, { ...input, id }]);
      if (duration > 0)
        timers.current.set(
          id,
          setTimeout(() => dismiss(id), duration),
        );
      return id;
    },
    [dismiss],
  );

  useEffect(() => {
    const map = timers.current;
    return () => {
      map.forEach((t) => clearTimeout(t));
      map.clear();
    };
  }, []);

  const api = useMemo<ToastApi>(() => ({ push, dismiss }), [push, dismiss]);
  const urgent = toasts.filter((t) => t.variant === 'error' || t.variant === 'warn');
  const calm = toasts.filter((t) => t.variant !== 'error' && t.variant !== 'warn');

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
