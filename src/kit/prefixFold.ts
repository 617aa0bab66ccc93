/**
 * A left fold over a list that remembers its folds of the last list it saw, whole and
 * without its last item. A list that shares its first items (by identity) with that one
 * is folded on from there, so one whose last item is replaced again and again (a
 * streaming reply) or that grows at its end costs a comparison per item and a step per
 * new item; a list that parts earlier or is shorter is folded again from the start.
 * `step` must not mutate the accumulator it is given.
 */
export function prefixFold<T, A>(step: (acc: A, item: T) => A, init: A): (list: readonly T[]) => A {
  let seen: readonly T[] = [];
  let butLast = init;
  let whole = init;
  return (list) => {
    if (list === seen) return whole;
    const n = seen.length;
    const shared = Math.min(list.length, n);
    let i = 0;
    while (i < shared && list[i] === seen[i]) i++;
    let from = 0;
    let acc = init;
    if (i === n) [from, acc] = [n, whole];
    else if (i === n - 1) [from, acc] = [n - 1, butLast];
    seen = list;
    if (from === list.length && i === n) return whole;
    if (from >= list.length) [from, acc] = [0, init];
    let before = acc;
    for (let j = from; j < list.length; j++) {
      before = acc;
      acc = step(acc, list[j]!);
    }
    butLast = before;
    whole = acc;
    return whole;
  };
}
