import { useCallback, useRef, useState, type RefObject } from 'react';
import { usePopoverPanel } from './usePopoverPanel';

export interface PopoverMenuOptions {
  preferPlacement?: 'up' | 'down';
  preferAlign?: 'start' | 'end';
  /** When false, Escape leaves the menu open; a press outside still closes it. */
  dismissible?: boolean;
}

/** The trigger side of a menu: its open state and the refs its panel is placed against. */
export interface MenuTrigger<
  T extends HTMLElement = HTMLButtonElement,
  W extends HTMLElement = HTMLDivElement,
> {
  open: boolean;
  setOpen: (open: boolean | ((open: boolean) => boolean)) => void;
  toggle: () => void;
  close: () => void;
  triggerRef: RefObject<T | null>;
  /** Presses inside it keep the menu open; when left unattached the trigger does. */
  wrapperRef: RefObject<W | null>;
}

export interface PopoverMenu<
  T extends HTMLElement = HTMLButtonElement,
  P extends HTMLElement = HTMLDivElement,
  W extends HTMLElement = HTMLDivElement,
> extends MenuTrigger<T, W> {
  popoverRef: RefObject<P | null>;
}

export function useMenuTrigger<
  T extends HTMLElement = HTMLButtonElement,
  W extends HTMLElement = HTMLDivElement,
>(): MenuTrigger<T, W> {
  const [open, setOpen] = useState(false);
  const triggerRef = useRef<T>(null);
  const wrapperRef = useRef<W>(null);
  const close = useCallback(() => setOpen(false), []);
  const toggle = useCallback(() => setOpen((o) => !o), []);
  return { open, setOpen, toggle, close, triggerRef, wrapperRef };
}

/**
 * The panel side of a menu whose panel is mounted only while it is open (one that loads
 * on demand): focus, dismissal and placement start when the panel mounts and end when it
 * unmounts, as `usePopoverMenu` does on open and close.
 */
export function useMountedMenuPanel<P extends HTMLElement = HTMLDivElement>(
  menu: Pick<MenuTrigger<HTMLElement, HTMLElement>, 'close' | 'triggerRef' | 'wrapperRef'>,
  { preferPlacement, preferAlign, dismissible }: PopoverMenuOptions = {},
): RefObject<P | null> {
  const popoverRef = useRef<P>(null);
  usePopoverPanel({
    open: true,
    onClose: menu.close,
    triggerRef: menu.triggerRef,
    popoverRef,
    wrapperRef: menu.wrapperRef,
    preferPlacement,
    preferAlign,
    dismissible,
  });
  return popoverRef;
}

/** Open state and refs of a trigger-anchored menu, wired to `usePopoverPanel`. */
export function usePopoverMenu<
  T extends HTMLElement = HTMLButtonElement,
  P extends HTMLElement = HTMLDivElement,
  W extends HTMLElement = HTMLDivElement,
>({ preferPlacement, preferAlign, dismissible }: PopoverMenuOptions = {}): PopoverMenu<T, P, W> {
  const trigger = useMenuTrigger<T, W>();
  const popoverRef = useRef<P>(null);
  usePopoverPanel({
    open: trigger.open,
    onClose: trigger.close,
    triggerRef: trigger.triggerRef,
    popoverRef,
    wrapperRef: trigger.wrapperRef,
    preferPlacement,
    preferAlign,
    dismissible,
  });
  return { ...trigger, popoverRef };
}
