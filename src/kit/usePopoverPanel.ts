import { useLayoutEffect, useRef, type RefObject } from 'react';
import {
  autoUpdate,
  computePosition,
  flip,
  offset,
  shift,
  size,
  type Placement,
} from '@floating-ui/react-dom';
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

const PLACEMENT: Record<'up' | 'down', Record<'start' | 'end', Placement>> = {
  up: { start: 'top-start', end: 'top-end' },
  down: { start: 'bottom-start', end: 'bottom-end' },
};

/**
 * Places `panel` (made fixed first, so it is measured as it will be shown and
 * no longer pushes its trigger aside) beside `trigger`, flipping side and
 * alignment at the window's edges and keeping it inside the window.
 */
async function placeBeside(
  trigger: HTMLElement,
  panel: HTMLElement,
  placement: Placement,
): Promise<void> {
  const { x, y, placement: final } = await computePosition(trigger, panel, {
    strategy: 'fixed',
    placement,
    middleware: [
      offset(GAP),
      flip({ padding: MARGIN }),
      shift({ padding: MARGIN }),
      size({
        padding: MARGIN,
        apply({ availableWidth, availableHeight, elements }) {
          elements.floating.style.maxWidth = `${Math.max(0, availableWidth)}px`;
          elements.floating.style.maxHeight = `${Math.max(0, availableHeight)}px`;
        },
      }),
    ],
  });
  panel.style.top = `${y}px`;
  panel.style.left = `${x}px`;
  panel.dataset.placement = final.startsWith('top') ? 'up' : 'down';
}

/**
 * Behaviour of a popover panel anchored to a trigger: focus moves in and stays
 * in, Escape and outside presses close, focus returns, and the panel is placed
 * (position fixed) beside the trigger, following it while it moves.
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

    const trigger = triggerRef.current;
    // Out of the flow before the first measurement: an in-flow panel would
    // widen its wrapper and move the trigger it is measured against.
    panel.style.position = 'fixed';
    panel.style.top = '0px';
    panel.style.left = '0px';
    panel.style.overflowY = 'auto';
    const placement = PLACEMENT[preferPlacement][preferAlign];
    const stopPlacing = trigger
      ? autoUpdate(trigger, panel, () => void placeBeside(trigger, panel, placement))
      : undefined;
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
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('mousedown', onPress);
      stopPlacing?.();
      popLayer(id);
      // Only pull focus back when it is still inside the closing panel (or lost);
      // a press outside has already put it where the user wanted it.
      const active = document.activeElement;
      if (!active || active === document.body || panel.contains(active)) restoreFocus(returnTo);
    };
  }, [open, popoverRef, triggerRef, wrapperRef, preferPlacement, preferAlign]);
}
