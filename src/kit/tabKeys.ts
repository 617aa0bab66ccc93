/**
 * The tab a key moves to in a row of `count` tabs from `at`, as tab-list keyboard users
 * expect: arrows wrap, Home and End go to the ends; -1 for any other key.
 */
export function tabIndexForKey(key: string, at: number, count: number): number {
  if (count <= 0) return -1;
  switch (key) {
    case 'ArrowRight':
      return (at + 1) % count;
    case 'ArrowLeft':
      return (at - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return -1;
  }
}
