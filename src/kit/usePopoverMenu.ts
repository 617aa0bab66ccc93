import { useCallback, useRef, useState, type RefObject } from 'react';
import { usePopoverPanel } from './usePopoverPanel';

export interface PopoverMenuOptions {
  preferPlacement?: 'up' | 'down';
  preferAlign?: 'start' | 'end';
  /** When false, Escape leaves the menu open; a press outside still closes it. */
  dismissible?: boolean;
}

export interface PopoverMenu<
  T extends HTMLElement = HTMLButtonElement,
  P extends HTMLElement = HTMLDivElement,
  W extends HTMLElement = HTMLDivElement,
> {
  open: boolean;
  setOpen: (open: boolean | ((open: boolean) => boolean)) => void;
  toggle: () => void;
  close: () => void;
  triggerRef: RefObject<T | null>;
  popoverRef: RefObject<P | null>;
  /** Presses inside it keep the menu open; when left unattached the trigger does. */
  wrapperRef: RefObject<W | null>;
}

/** Open state and refs of a trigger-anchored menu, wired to `usePopoverPanel`. */
export function usePopoverMenu<
  T extends HTMLElement = HTMLButtonElement,
  P extends HTMLElement = HTMLDivElement,
  W extends HTMLElement = HTMLDivElement,
>({ preferPlacement, preferAlign, dismissible }: PopoverMenuOptions = {}): PopoverMenu<T, P, W> {
  const [open, setOpen] = useState(false);
  const triggerRef = useRef<T>(null);
  const popoverRef = useRef<P>(null);
  const wrapperRef = useRef<W>(null);
  const close = useCallback(() => setOpen(false), []);
  const toggle = useCallback(() => setOpen((o) => !o), []);
  usePopoverPanel({
    open,
    onClose: close,
    triggerRef,
    popoverRef,
    wrapperRef,
    preferPlacement,
    preferAlign,
    dismissible,
  });
  return { open, setOpen, toggle, close, triggerRef, popoverRef, wrapperRef };
}
