import type { FlowDeliveryEvent } from '../api';

type Permission = 'granted' | 'denied' | 'default';

function facility(): typeof Notification | undefined {
  return typeof Notification === 'undefined' ? undefined : Notification;
}

/**
 * A desktop notification for a delivered flow run, when the user has allowed them. Tagged by
 * run, so a repeated delivery replaces its notification instead of adding one.
 */
export function raiseFlowNotification(event: FlowDeliveryEvent): void {
  const N = facility();
  if (!N || N.permission !== 'granted') return;
  try {
    new N(event.title, {
      body: event.body ? event.body : `Status: ${event.status}`,
      tag: event.runId,
    });
  } catch {
    // The delivery still reaches the user in the flow's chat.
  }
}

// Facilities whose request was denied or failed. A web view may keep reporting "default" after
// a denial, and the user must not be asked again.
const deniedBy = new WeakSet<object>();

/** Asks only while undecided; once denied the user is never asked again. */
export async function requestFlowNotificationPermission(): Promise<Permission> {
  const N = facility();
  if (!N) return 'denied';
  if (N.permission === 'granted' || N.permission === 'denied') return N.permission;
  if (deniedBy.has(N)) return 'denied';
  try {
    const answer = await N.requestPermission();
    if (answer === 'granted') return answer;
    if (answer === 'denied') deniedBy.add(N);
    return answer === 'denied' ? answer : 'default';
  } catch {
    deniedBy.add(N);
    return 'denied';
  }
}
