import { OnDemand } from '../../kit';
import { lazyPart, whenIdle } from '../../kit/lazyPart';
import type { MentionPopoverProps } from './MentionPopover';

// The suggestion list shows only after "@" is typed, and the composer's menus only when
// opened: both load once the page is idle; the menus' triggers also preload on hover and focus.
const MentionList = lazyPart(() => import('./MentionPopover').then((m) => m.MentionPopover));
const panels = () => import('./composerPanels');
export const ChatAddPanel = lazyPart(() => panels().then((m) => m.ChatAddPanel));
export const ModelMenuPanel = lazyPart(() => panels().then((m) => m.ModelMenuPanel));
export const RunOptionsPanel = lazyPart(() => panels().then((m) => m.RunOptionsPanel));
/** Starts loading the menus' panels (on hover or focus of a trigger). */
export function preloadPanels(): void {
  ChatAddPanel.preload();
  ModelMenuPanel.preload();
  RunOptionsPanel.preload();
}
whenIdle(() => {
  MentionList.preload();
  preloadPanels();
});

export function MentionPopover(props: MentionPopoverProps) {
  return (
    <OnDemand label="Suggestions">
      <MentionList {...props} />
    </OnDemand>
  );
}
