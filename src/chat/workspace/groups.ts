import type { Chat } from '../../api';

export interface ChatGroup {
  /** "today", "yesterday", "prev7", "prev30" or a month "YYYY-MM". */
  key: string;
  label: string;
  chats: Chat[];
}

const DAY_MS = 86_400_000;
const FIXED: readonly { key: string; label: string }[] = [
  { key: 'today', label: 'Today' },
  { key: 'yesterday', label: 'Yesterday' },
  { key: 'prev7', label: 'Previous 7 Days' },
  { key: 'prev30', label: 'Previous 30 Days' },
];

function chatTime(chat: Chat): number {
  const t = Date.parse(chat.updatedAt ?? chat.createdAt ?? '');
  return Number.isNaN(t) ? 0 : t;
}

function localMidnight(ms: number): number {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

function monthKey(ms: number): string {
  const d = new Date(ms);
  return `${String(d.getFullYear()).padStart(4, '0')}-${String(d.getMonth() + 1).padStart(2, '0')}`;
}

/** Formed from the 15th at noon, so no time zone shifts it into a neighbouring month. */
function monthLabel(key: string): string {
  const [y, m] = key.split('-').map(Number);
  return new Date(y!, m! - 1, 15, 12).toLocaleDateString(undefined, {
    month: 'long',
    year: 'numeric',
  });
}

function bucketOf(daysAgo: number, ms: number): string {
  if (daysAgo <= 0) return 'today';
  if (daysAgo === 1) return 'yesterday';
  if (daysAgo <= 7) return 'prev7';
  if (daysAgo <= 30) return 'prev30';
  return monthKey(ms);
}

/** Groups chats by the user's local calendar; `now` is passed in, never read here. */
export function groupChatsByRecency(chats: readonly Chat[], now: Date | number): ChatGroup[] {
  if (chats.length === 0) return [];
  const today = localMidnight(typeof now === 'number' ? now : now.getTime());
  const buckets = new Map<string, { chat: Chat; t: number }[]>();
  for (const chat of chats) {
    const t = chatTime(chat);
    // Rounding absorbs 23- and 25-hour days across daylight-saving changes.
    const daysAgo = Math.round((today - localMidnight(t)) / DAY_MS);
    const key = bucketOf(daysAgo, t);
    let list = buckets.get(key);
    if (!list) buckets.set(key, (list = []));
    list.push({ chat, t });
  }
  const order = (a: { chat: Chat; t: number }, b: { chat: Chat; t: number }) =>
    b.t - a.t || (a.chat.id < b.chat.id ? -1 : a.chat.id > b.chat.id ? 1 : 0);
  const groups: ChatGroup[] = [];
  for (const { key, label } of FIXED) {
    const list = buckets.get(key);
    if (list) groups.push({ key, label, chats: list.sort(order).map((x) => x.chat) });
  }
  const months = [...buckets.keys()]
    .filter((k) => !FIXED.some((f) => f.key === k))
    .sort()
    .reverse();
  for (const key of months) {
    groups.push({
      key,
      label: monthLabel(key),
      chats: buckets
        .get(key)!
        .sort(order)
        .map((x) => x.chat),
    });
  }
  return groups;
}

export function defaultCollapsed(groupKey: string): boolean {
  return groupKey === 'prev30' || /^\d{4}-\d{2}$/.test(groupKey);
}

export const GROUPS_STORAGE_PREFIX = 'tovi.chatGroups.';

/** The user's open/closed choices for one workspace; anything unreadable is no choice. */
export function readGroupOverrides(workspaceId: string): Record<string, boolean> {
  try {
    const raw = window.localStorage.getItem(GROUPS_STORAGE_PREFIX + workspaceId);
    if (!raw) return {};
    const parsed: unknown = JSON.parse(raw);
    const expanded = (parsed as { expanded?: unknown } | null)?.expanded;
    if (typeof expanded !== 'object' || expanded === null || Array.isArray(expanded)) return {};
    const out: Record<string, boolean> = {};
    for (const [k, v] of Object.entries(expanded)) if (typeof v === 'boolean') out[k] = v;
    return out;
  } catch {
    return {};
  }
}

export function writeGroupOverrides(workspaceId: string, expanded: Record<string, boolean>): void {
  try {
    window.localStorage.setItem(GROUPS_STORAGE_PREFIX + workspaceId, JSON.stringify({ expanded }));
  } catch {
    // The choice then lasts only in memory.
  }
}
