import { useLayoutEffect, useRef, type RefObject } from 'react';
import { focusableIn, isTopLayer, popLayer, pushLayer, restoreFocus, trapTab } from './focus';
import { loadOnce } from './loadOnce';

type PlacementModule = typeof import('./popoverPlacement');
type Placement = 'top-start' | 'top-end' | 'bottom-start' | 'bottom-end';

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

const PLACEMENT: Record<'up' | 'down', Record<'start' | 'end', Placement>> = {
  up: { start: 'top-start', end: 'top-end' },
  down: { start: 'bottom-start', end: 'bottom-end' },
};

// The positioning library is not needed for the first view: it loads once the page is
// idle, or on the first open if that comes sooner.
let placementModule: PlacementModule | undefined;
const loadPlacement = loadOnce(() =>
  import('./popoverPlacement').then((m) => (placementModule = m)),
);
if (typeof window !== 'undefined') window.setTimeout(() => void loadPlacement().catch(() => {}), 0);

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
    let stopPlacing: (() => void) | undefined;
    let closed = false;
    const startPlacing = (m: PlacementModule) => {
      if (!closed && trigger)
        stopPlacing = m.autoUpdate(
          trigger,
          panel,
          () => void m.placeBeside(trigger, panel, placement),
        );
    };
    if (placementModule) startPlacing(placementModule);
    else void loadPlacement().then(startPlacing, () => {});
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
      closed = true;
      stopPlacing?.();
      popLayer(id);
      // Only pull focus back when it is still inside the closing panel (or lost);
      // a press outside has already put it where the user wanted it.
      const active = document.activeElement;
      if (!active || active === document.body || panel.contains(active)) restoreFocus(returnTo);
    };
  }, [open, popoverRef, triggerRef, wrapperRef, preferPlacement, preferAlign]);
}
