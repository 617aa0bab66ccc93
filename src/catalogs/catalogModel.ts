import type { Agent, Skill } from '../api';
import { catalogMatch } from '../knowledge';

export type CatalogKind = 'skill' | 'agent';

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
export const texts = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];

export const facetOf = (kind: CatalogKind, item: Skill | Agent): string =>
  kind === 'skill' ? text(item.domain) : text(item.category);

/** The texts a query is matched against. */
export function searchFields(kind: CatalogKind, item: Skill | Agent): string[] {
  const common = [text(item.title), text(item.description), text(item.id), facetOf(kind, item)];
  return kind === 'skill'
    ? [...common, ...texts(item.starters)]
    : [...common, text(item.persona), ...texts(item.skills), ...texts(item.starters)];
}

/** One entry per id, in catalogue order: a repeated id would be one card twice. */
export function uniqueById<T extends { id: string }>(items: readonly T[]): T[] {
  const seen = new Set<string>();
  return items.filter((i) => !seen.has(i.id) && (seen.add(i.id), true));
}

/** Items that match the query and pass the facet filter (empty = all), in catalogue order. */
export function visibleItems<T extends Skill | Agent>(
  kind: CatalogKind,
  items: readonly T[],
  query: string,
  selected: readonly string[],
): T[] {
  return items.filter(
    (i) =>
      catalogMatch(query, searchFields(kind, i)) &&
      (selected.length === 0 || selected.includes(facetOf(kind, i))),
  );
}

/**
 * Browsing groups: one per facet in the catalogue's order (only the selected ones when
 * filtering). Items whose facet is not listed appear only in search results.
 */
export function groupByFacet<T extends Skill | Agent>(
  kind: CatalogKind,
  visible: readonly T[],
  facets: readonly string[],
  selected: readonly string[],
): { facet: string; items: T[] }[] {
  return facets
    .filter((f) => selected.length === 0 || selected.includes(f))
    .map((facet) => ({ facet, items: visible.filter((i) => facetOf(kind, i) === facet) }))
    .filter((g) => g.items.length > 0);
}

/** The notice when nothing is visible while searching or filtering; none otherwise. */
export function emptyNotice(
  kind: CatalogKind,
  query: string,
  selected: readonly string[],
): string | null {
  const q = query.trim();
  if (q) return kind === 'skill' ? `No skills match "${q}".` : `No agents match “${q}”.`;
  if (selected.length > 0) {
    return kind === 'skill'
      ? 'No skills match the selected domains.'
      : 'No agents match the selected categories.';
  }
  return null;
}
