/** True for an empty query, or when any field contains it, ignoring case and outer blanks. */
export function catalogMatch(
  query: string,
  fields: readonly (string | undefined | null)[],
): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return fields.some((f) => (f ?? '').toLowerCase().includes(q));
}
