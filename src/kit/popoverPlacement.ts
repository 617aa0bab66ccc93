import {
  autoUpdate,
  computePosition,
  flip,
  offset,
  shift,
  size,
  type Placement,
} from '@floating-ui/react-dom';

export { autoUpdate };

const GAP = 6;
const MARGIN = 8;

/**
 * Places `panel` (made fixed first, so it is measured as it will be shown and
 * no longer pushes its trigger aside) beside `trigger`, flipping side and
 * alignment at the window's edges and keeping it inside the window.
 */
export async function placeBeside(
  trigger: HTMLElement,
  panel: HTMLElement,
  placement: Placement,
): Promise<void> {
  const {
    x,
    y,
    placement: final,
  } = await computePosition(trigger, panel, {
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
