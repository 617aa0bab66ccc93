import { Suspense } from 'react';
import { ErrorBoundary } from '../../kit';
import { lazyPart, whenIdle } from '../../kit/lazyPart';
import type { MentionPopoverProps } from './MentionPopover';

// The suggestion list shows only after "@" is typed: it loads once the page is idle.
const MentionList = lazyPart(() => import('./MentionPopover').then((m) => m.MentionPopover));
whenIdle(MentionList.preload);

export function MentionPopover(props: MentionPopoverProps) {
  return (
    <ErrorBoundary label="Suggestions">
      <Suspense fallback={null}>
        <MentionList {...props} />
      </Suspense>
    </ErrorBoundary>
  );
}
