/**
 * A left fold over a list that remembers the fold of each prefix of the list it last saw.
 * A list that shares its first items (by identity) with that one is folded from where the
 * two part, so a long list whose last item is replaced again and again (a streaming reply)
 * costs one comparison per item and one step, not a step per item. `step` must not
 * mutate the accumulator it is given.
 */
export function prefixFold<T, A>(step: (acc: A, item: T) => A, init: A): (list: readonly T[]) => A {
  let seen: readonly T[] = [];
  const folds: A[] = [init];
  return (list) => {
    if (list === seen) return folds[list.length]!;
    const shared = Math.min(list.length, seen.length);
    let i = 0;
    while (i < shared && list[i] === seen[i]) i++;
    folds.length = i + 1;
    for (let j = i; j < list.length; j++) folds.push(step(folds[j]!, list[j]!));
    seen = list;
    return folds[list.length]!;
  };
}
