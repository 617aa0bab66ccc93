import { afterEach, describe, expect, it, vi } from 'vitest';
import { raiseFlowNotification, requestFlowNotificationPermission } from './notifications';

function installNotification(permission: string, request?: () => Promise<string>) {
  const shown: { title: string; options: NotificationOptions }[] = [];
  class FakeNotification {
    static permission = permission;
    static requestPermission = vi.fn(request ?? (async () => permission));
    constructor(title: string, options: NotificationOptions) {
      shown.push({ title, options });
    }
  }
  vi.stubGlobal('Notification', FakeNotification);
  return { shown, N: FakeNotification };
}

afterEach(() => vi.unstubAllGlobals());

const delivery = {
  flowId: 'f',
  runId: 'run-1',
  title: 'Failed Jobs Briefing',
  status: 'delivered',
};

describe('raiseFlowNotification', () => {
  it.each([
    [{ ...delivery, body: '3 jobs failed' }, '3 jobs failed'],
    [{ ...delivery, body: '' }, 'Status: delivered'],
    [delivery, 'Status: delivered'],
  ])('shows title, body and the run as tag (%#)', (event, body) => {
    const { shown } = installNotification('granted');
    raiseFlowNotification(event);
    expect(shown).toEqual([{ title: 'Failed Jobs Briefing', options: { body, tag: 'run-1' } }]);
  });

  it.each(['default', 'denied'])('shows nothing while the permission is %s', (p) => {
    const { shown } = installNotification(p);
    raiseFlowNotification(delivery);
    expect(shown).toEqual([]);
  });

  it('ignores a missing facility and a failing constructor', () => {
    vi.stubGlobal('Notification', undefined);
    expect(() => raiseFlowNotification(delivery)).not.toThrow();
    class Throwing {
      static permission = 'granted';
      constructor() {
        throw new Error('blocked');
      }
    }
    vi.stubGlobal('Notification', Throwing);
    expect(() => raiseFlowNotification(delivery)).not.toThrow();
  });
});

describe('requestFlowNotificationPermission', () => {
  it.each(['granted', 'denied'])('answers a decided %s without asking', async (p) => {
    const { N } = installNotification(p);
    await expect(requestFlowNotificationPermission()).resolves.toBe(p);
    expect(N.requestPermission).not.toHaveBeenCalled();
  });

  it('asks while undecided and answers the choice', async () => {
    const { N } = installNotification('default', async () => 'granted');
    await expect(requestFlowNotificationPermission()).resolves.toBe('granted');
    expect(N.requestPermission).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => Promise<string>]>([
    ['the user denies', async () => 'denied'],
    [
      'the request fails',
      async () => {
        throw new Error('no');
      },
    ],
  ])('never asks again once %s, though the permission still reads default', async (_, ask) => {
    const { N } = installNotification('default', ask);
    await expect(requestFlowNotificationPermission()).resolves.toBe('denied');
    await expect(requestFlowNotificationPermission()).resolves.toBe('denied');
    expect(N.requestPermission).toHaveBeenCalledTimes(1);
  });

  it('answers denied without a facility or when the request fails', async () => {
    vi.stubGlobal('Notification', undefined);
    await expect(requestFlowNotificationPermission()).resolves.toBe('denied');
    installNotification('default', async () => {
      throw new Error('no');
    });
    await expect(requestFlowNotificationPermission()).resolves.toBe('denied');
  });
});
