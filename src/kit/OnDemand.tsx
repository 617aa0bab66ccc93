import { Suspense, type ReactNode } from 'react';
import { ErrorBoundary } from './ErrorBoundary';

export interface OnDemandProps {
  /** Names the part in the error shown when its chunk cannot be loaded. */
  label: string;
  /** Shown while the chunk loads; nothing by default. */
  fallback?: ReactNode;
  children: ReactNode;
}

/** Room for a part that loads on demand: a failed load shows a "Try again" in place. */
export function OnDemand({ label, fallback = null, children }: OnDemandProps) {
  return (
    <ErrorBoundary label={label}>
      <Suspense fallback={fallback}>{children}</Suspense>
    </ErrorBoundary>
  );
}
