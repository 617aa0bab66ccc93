import type { ReactNode } from 'react';

/** The message of anything thrown. */
export const errorText = (e: unknown): string => (e instanceof Error ? e.message : String(e));

/** A list the bridge may send as null or as something else: read as empty. */
export function asList<T>(v: T[] | null | undefined | unknown): T[] {
  return Array.isArray(v) ? (v as T[]) : [];
}

/** Shows an error of a user action next to it. */
export function ActionError({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p className="kv-error" role="alert">
      {message}
    </p>
  );
}

/** A view's heading with its buttons. */
export function ViewHead({
  id,
  title,
  children,
}: {
  id: string;
  title: string;
  children?: ReactNode;
}) {
  return (
    <header className="kv-head">
      <h2 id={id} className="view__title">
        {title}
      </h2>
      <div className="kv-head__actions">{children}</div>
    </header>
  );
}

/** Local date and time of an RFC 3339 text or milliseconds; empty when unreadable. */
export function when(t: string | number | undefined): string {
  if (t === undefined || t === '') return '';
  const d = new Date(t);
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleString();
}
