import type { ReactNode } from 'react';
import { VIEW_LABELS, type View } from './views';

/**
 * Stand-in for a view that is not built yet. Each use in App.tsx is one line,
 * replaced by the real view when it lands.
 */
export function ViewPlaceholder({
  view,
  children,
}: {
  view: View;
  children?: ReactNode;
  /** The props the real view will take; the stand-in ignores them. */
  [viewProp: string]: unknown;
}) {
  const id = `view-title-${view}`;
  return (
    <section className={`view view--placeholder view--${view}`} aria-labelledby={id}>
      <h2 id={id} className="view__title">
        {VIEW_LABELS[view]}
      </h2>
      <p className="view__note">This view is not available in this build yet.</p>
      {children}
    </section>
  );
}
