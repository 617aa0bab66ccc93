import {
  createContext,
  useContext,
  useLayoutEffect,
  useRef,
  useState,
  type MouseEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { createPortal } from 'react-dom';
import { focusableIn, isTopLayer, popLayer, pushLayer, restoreFocus, trapTab } from './focus';

// undefined: no provider (overlays go to the body); null: the provider's host is not mounted yet.
const OverlayHostContext = createContext<HTMLElement | null | undefined>(undefined);

/** Gives overlays one host element at the end of the application, inside its theme. */
export function OverlayProvider({ children }: { children: ReactNode }) {
  const [host, setHost] = useState<HTMLElement | null>(null);
  return (
    <OverlayHostContext.Provider value={host}>
      {children}
      <div className="overlay-host" ref={setHost} />
    </OverlayHostContext.Provider>
  );
}

export interface OverlayProps {
  open: boolean;
  onClose: () => void;
  children: ReactNode;
  role?: 'dialog' | 'alertdialog';
  /** Id of the element that names the overlay. */
  labelledBy?: string;
  /** Accessible name when there is no visible heading. */
  label?: string;
  describedBy?: string;
  /** Class of the panel. */
  className?: string;
  /** Class of the backdrop, which also places the panel. */
  backdropClassName?: string;
  closeOnEscape?: boolean;
  closeOnBackdrop?: boolean;
  /** Element focused on open; else the first focusable element of the panel. */
  initialFocus?: RefObject<HTMLElement | null>;
}

/**
 * A modal layer: backdrop plus panel, focus trapped inside while it is the top
 * layer, focus returned on close. Escape and a click that both starts and ends on
 * the backdrop close it (so a text selection dragged out of the panel does not).
 */
export function Overlay({
  open,
  role = 'dialog',
  closeOnEscape = true,
  closeOnBackdrop = true,
  ...rest
}: OverlayProps) {
  if (!open) return null;
  return (
    <OverlayLayer
      {...rest}
      role={role}
      closeOnEscape={closeOnEscape}
      closeOnBackdrop={closeOnBackdrop}
    />
  );
}

type LayerProps = Omit<OverlayProps, 'open'> & {
  role: 'dialog' | 'alertdialog';
  closeOnEscape: boolean;
  closeOnBackdrop: boolean;
};

function OverlayLayer(props: LayerProps) {
  const host = useContext(OverlayHostContext);
  if (host === null) return null;
  return <MountedLayer {...props} host={host ?? document.body} />;
}

function MountedLayer({
  host,
  onClose,
  children,
  role,
  labelledBy,
  label,
  describedBy,
  className,
  backdropClassName,
  closeOnEscape,
  closeOnBackdrop,
  initialFocus,
}: LayerProps & { host: HTMLElement }) {
  const panelRef = useRef<HTMLDivElement>(null);
  const pressedOnBackdrop = useRef(false);
  const onCloseRef = useRef(onClose);
  const escapeRef = useRef(closeOnEscape);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
    escapeRef.current = closeOnEscape;
  });

  useLayoutEffect(() => {
    const id = Symbol('overlay');
    const returnTo = document.activeElement;
    pushLayer(id);
    const panel = panelRef.current;
    if (panel) {
      const target = initialFocus?.current ?? focusableIn(panel)[0] ?? panel;
      target.focus();
    }
    const onKey = (e: KeyboardEvent) => {
      if (!isTopLayer(id) || !panelRef.current) return;
      if (e.key === 'Escape') {
        if (!escapeRef.current) return;
        e.preventDefault();
        e.stopPropagation();
        onCloseRef.current();
        return;
      }
      trapTab(e, panelRef.current);
    };
    // Focus that escapes (a click on something outside) is brought back in.
    const onFocusIn = (e: FocusEvent) => {
      const p = panelRef.current;
      if (!isTopLayer(id) || !p) return;
      if (e.target instanceof Node && !p.contains(e.target)) (focusableIn(p)[0] ?? p).focus();
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('focusin', onFocusIn);
      popLayer(id);
      restoreFocus(returnTo);
    };
    // Mount-only: the layer lives exactly as long as the overlay is open.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onBackdropDown = (e: MouseEvent) => {
    pressedOnBackdrop.current = e.target === e.currentTarget;
  };
  const onBackdropClick = (e: MouseEvent) => {
    const started = pressedOnBackdrop.current;
    pressedOnBackdrop.current = false;
    if (closeOnBackdrop && started && e.target === e.currentTarget) onCloseRef.current();
  };

  const layer = (
    <div
      className={backdropClassName ? `overlay-backdrop ${backdropClassName}` : 'overlay-backdrop'}
      onMouseDown={onBackdropDown}
      onClick={onBackdropClick}
    >
      <div
        ref={panelRef}
        className={className ? `overlay-panel ${className}` : 'overlay-panel'}
        role={role}
        aria-modal="true"
        aria-labelledby={labelledBy}
        aria-label={labelledBy ? undefined : label}
        aria-describedby={describedBy}
        tabIndex={-1}
      >
        {children}
      </div>
    </div>
  );
  return createPortal(layer, host);
}
