import { useLayoutEffect, useRef, type RefObject } from 'react';
import { focusableIn, isTopLayer, popLayer, pushLayer, restoreFocus, trapTab } from './focus';

export interface PopoverPanelOptions {
  open: boolean;
  onClose: () => void;
  triggerRef: RefObject<HTMLElement | null>;
  popoverRef: RefObject<HTMLElement | null>;
  /** Presses inside it do not close the panel; the trigger when absent. */
  wrapperRef?: RefObject<HTMLElement | null>;
  preferPlacement?: 'up' | 'down';
  preferAlign?: 'start' | 'end';
  /** When false, Escape leaves the panel open; a press outside still closes it. */
  dismissible?: boolean;
}

const GAP = 6;
const MARGIN = 8;

export interface PopoverBox {
  top: number;
  left: number;
  maxWidth: number;
  placement: 'up' | 'down';
}

/**
 * Where a panel of `panel` size goes next to `trigger` inside a viewport of
 * `vw` × `vh`: on the preferred side unless only the other side has room, aligned
 * to the trigger's start or end edge, kept inside the viewport.
 */
export function placePopover(
  trigger: { top: number; bottom: number; left: number; right: number },
  panel: { width: number; height: number },
  vw: number,
  vh: number,
  preferPlacement: 'up' | 'down' = 'down',
  preferAlign: 'start' | 'end' = 'start',
): PopoverBox {
  const maxWidth = Math.max(0, vw - 2 * MARGIN);
  const width = Math.min(panel.width, maxWidth);
  const roomBelow = vh - trigger.bottom - GAP - MARGIN;
  const roomAbove = trigger.top - GAP - MARGIN;
  let placement = preferPlacement;
  if (placement === 'down' && panel.height > roomBelow && roomAbove > roomBelow) placement = 'up';
  else if (placement === 'up' && panel.height > roomAbove && roomBelow > roomAbove)
    placement = 'down';
  let top = placement === 'down' ? trigger.bottom + GAP : trigger.top - GAP - panel.height;
  top = Math.max(MARGIN, Math.min(top, vh - MARGIN - panel.height));
  let left = preferAlign === 'start' ? trigger.left : trigger.right - width;
  // Flip the alignment when the preferred edge would push the panel off screen.
  if (preferAlign === 'start' && left + width > vw - MARGIN) left = trigger.right - width;
  if (preferAlign === 'end' && left < MARGIN) left = trigger.left;
  left = Math.max(MARGIN, Math.min(left, vw - MARGIN - width));
  return { top, left, maxWidth, placement };
}

/**
 * Behaviour of a popover panel anchored to a trigger: focus moves in and stays
 * in, Escape and outside presses close, focus returns, and the panel is placed
 * (position fixed) beside the trigger.
 */
export function usePopoverPanel({
  open,
  onClose,
  triggerRef,
  popoverRef,
  wrapperRef,
  preferPlacement = 'down',
  preferAlign = 'start',
  dismissible = true,
}: PopoverPanelOptions): void {
  const onCloseRef = useRef(onClose);
  const dismissRef = useRef(dismissible);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
    dismissRef.current = dismissible;
  });

  useLayoutEffect(() => {
    if (!open) return;
    const panel = popoverRef.current;
    if (!panel) return;
    const id = Symbol('popover');
    const returnTo = document.activeElement;
    pushLayer(id);

    const place = () => {
      const trigger = triggerRef.current;
      if (!trigger) return;
      const t = trigger.getBoundingClientRect();
      const p = panel.getBoundingClientRect();
      const box = placePopover(
        t,
        { width: p.width, height: p.height },
        window.innerWidth,
        window.innerHeight,
        preferPlacement,
        preferAlign,
      );
      panel.style.position = 'fixed';
      panel.style.top = `${box.top}px`;
      panel.style.left = `${box.left}px`;
      panel.style.maxWidth = `${box.maxWidth}px`;
      panel.dataset.placement = box.placement;
    };
    place();
    (focusableIn(panel)[0] ?? panel).focus();

    const onKey = (e: KeyboardEvent) => {
      if (!isTopLayer(id)) return;
      if (e.key === 'Escape') {
        if (!dismissRef.current) return;
        e.preventDefault();
        e.stopPropagation();
        onCloseRef.current();
        return;
      }
      trapTab(e, panel);
    };
    const onPress = (e: MouseEvent) => {
      if (!(e.target instanceof Node)) return;
      const keep = wrapperRef?.current ?? triggerRef.current;
      if (panel.contains(e.target) || keep?.contains(e.target)) return;
      onCloseRef.current();
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('mousedown', onPress);
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('mousedown', onPress);
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
      popLayer(id);
      // Only pull focus back when it is still inside the closing panel (or lost);
      // a press outside has already put it where the user wanted it.
      const active = document.activeElement;
      if (!active || active === document.body || panel.contains(active)) restoreFocus(returnTo);
    };
  }, [open, popoverRef, triggerRef, wrapperRef, preferPlacement, preferAlign]);
}
