import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { LoopbackBridge, json, openSSE } from '../src/api/testing/loopbackBridge';
import { openSession, type Session } from './browser';

const STATE = {
  engine: { state: 'ready', personaId: 'developer', workspaceId: 'ws-e2e' },
  workspace: { id: 'ws-e2e', root: '/tmp/ws-e2e' },
  personas: [],
};
const TURNS = 600;
const turns = Array.from({ length: TURNS }, (_, i) => ({
  id: `t-${String(i).padStart(12, '0')}`,
  role: i % 2 ? 'assistant' : 'user',
  content:
    i % 2
      ? `**Answer ${i}.** T001 holds 2 company codes.${i % 7 === 0 ? '\n\n- 1000 Hamburg\n- 1100 Berlin' : ''}`
      : `Question ${i}: how many company codes are in T001?`,
}));
const TREE = {
  workspaces: [
    { id: 'ws-1', name: 'Workspace', chats: [{ id: 'chat-1', title: 'Long chat', turns }] },
  ],
  activeWorkspaceId: 'ws-1',
  activeChatId: 'chat-1',
};

let s: Session;
let bridge: LoopbackBridge;
beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});
afterEach(async () => {
  await bridge?.close();
});

async function openLongChat(init?: () => void) {
  bridge = await LoopbackBridge.start({
    'GET /api/state': json(STATE),
    'POST /api/readiness/probe': json({ overall: 'ready', message: 'Engine ready', checks: [] }),
    'GET /api/settings': json({ providers: [] }),
    'GET /api/chats': json(TREE),
    'PUT /api/chats': json({}),
    'GET /api/logs/stream': (_req, res) => void openSSE(res),
  });
  const page = await s.context.newPage();
  await page.addInitScript(`window.__TOVI_BRIDGE__ = ${JSON.stringify(bridge.url)};`);
  if (init) await page.addInitScript(init);
  await page.goto(`${s.baseUrl}/`);
  await page.getByText(`Answer ${TURNS - 1}.`).waitFor();
  return page;
}

const WINDOW = 40;

/** One frame of the transcript: turns mounted, the first one's top against the view's, the scroll left below, the last turn's id. */
interface Frame {
  n: number;
  gapTop: number;
  fromBottom: number;
  last: string;
}

describe('a long transcript', () => {
  it('opens at its newest turns filling the view, the rest of the first window following in place', async () => {
    // Every frame from the start: how many turns are mounted and where the view stands.
    const page = await openLongChat(() => {
      const frames: Frame[] = [];
      (window as unknown as { __frames: Frame[] }).__frames = frames;
      const look = () => {
        const el = document.querySelector<HTMLElement>('.chat-view__transcript');
        const items = el?.querySelectorAll<HTMLElement>('.transcript__item');
        if (el && items?.length) {
          const box = el.getBoundingClientRect();
          frames.push({
            n: items.length,
            gapTop: items[0]!.getBoundingClientRect().top - box.top,
            fromBottom: el.scrollHeight - el.scrollTop - el.clientHeight,
            last: items[items.length - 1]!.dataset.turn ?? '',
          });
        }
        if (frames.length < 400) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await page.waitForFunction(
      (n) => document.querySelectorAll('.transcript__item').length === n,
      WINDOW,
    );
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r))));
    const frames = await page.evaluate(() => (window as unknown as { __frames: Frame[] }).__frames);
    // The first frame already shows a full view of the newest turns, with fewer mounted.
    expect(frames[0]!.n).toBeLessThan(WINDOW);
    expect(frames[0]!.last).toBe(turns.at(-1)!.id);
    // In every frame the newest turn sits at the bottom and no blank shows above the turns.
    for (const f of frames) {
      expect(f.fromBottom).toBeLessThanOrEqual(1);
      expect(f.gapTop).toBeLessThanOrEqual(0);
    }
    expect(frames.at(-1)!.n).toBe(WINDOW);
    await page.close();
  });

  it('skips drawing the turns out of view, each group at the exact size it was drawn at', async () => {
    const page = await openLongChat();
    await page.waitForFunction((n) => {
      const groups = [...document.querySelectorAll<HTMLElement>('.transcript__group')];
      return (
        document.querySelectorAll('.transcript__item').length === n &&
        groups.every((g) => g.dataset.laidOut !== undefined)
      );
    }, WINDOW);
    const r = await page.evaluate(async () => {
      const el = document.querySelector<HTMLElement>('.chat-view__transcript')!;
      const items = [...el.querySelectorAll<HTMLElement>('.transcript__item')];
      const groups = [...el.querySelectorAll<HTMLElement>('.transcript__group')];
      const frame = () => new Promise((f) => requestAnimationFrame(() => setTimeout(f)));
      await frame();
      const box = el.getBoundingClientRect();
      const shown = items.map((li) =>
        li.firstElementChild!.checkVisibility({ contentVisibilityAuto: true }),
      );
      const inView = items.map((li) => {
        const b = li.getBoundingClientRect();
        return b.bottom > box.top && b.top < box.bottom;
      });
      const skipped = groups.map((g) => g.getBoundingClientRect().height);
      const scrollHeight = el.scrollHeight;
      for (const g of groups) g.style.contentVisibility = 'visible';
      const drawn = groups.map((g) => g.getBoundingClientRect().height);
      return {
        mounted: items.length,
        skipped: shown.filter((v) => !v).length,
        inViewShown: inView.every((v, i) => !v || shown[i]),
        worst: Math.max(...skipped.map((h, i) => Math.abs(h - drawn[i]!))),
        scrollDrift: Math.abs(el.scrollHeight - scrollHeight),
      };
    });
    expect(r.mounted).toBe(WINDOW);
    // Half the window or more is above the view and skipped, a group of turns at a time;
    // what is in view is drawn.
    expect(r.skipped).toBeGreaterThanOrEqual(WINDOW / 2);
    expect(r.inViewShown).toBe(true);
    expect(r.worst).toBeLessThanOrEqual(0.5);
    expect(r.scrollDrift).toBeLessThanOrEqual(1);
    await page.close();
  });

  it('reads back to the first turn and down again with few turns mounted, each move keeping the view in place', async () => {
    const page = await openLongChat();

    // Each step scrolls a little; a step that moved the window must leave the turn at the
    // top of the view where it was.
    const walk = (up: boolean) =>
      page.evaluate(async (up) => {
        const el = document.querySelector<HTMLElement>('.chat-view__transcript')!;
        const topTurn = () => {
          const box = el.getBoundingClientRect().top;
          for (const li of el.querySelectorAll<HTMLElement>('.transcript__item')) {
            const r = li.getBoundingClientRect();
            if (r.bottom > box) return { id: li.dataset.turn!, top: r.top - box };
          }
          return null;
        };
        let moved = 0;
        let worst = 0;
        let most = 0;
        for (let i = 0; i < 4000; i++) {
          const done = up
            ? el.scrollTop === 0 && !document.querySelector('.transcript__earlier')
            : el.scrollTop + el.clientHeight >= el.scrollHeight - 1 &&
              !document.querySelector('.transcript__later');
          if (done) break;
          el.scrollTop += up ? -250 : 250;
          const before = topTurn();
          const first = el.querySelector<HTMLElement>('.transcript__item')?.dataset.turn;
          await new Promise((r) => setTimeout(r, 30));
          most = Math.max(most, el.querySelectorAll('.transcript__item').length);
          if (el.querySelector<HTMLElement>('.transcript__item')?.dataset.turn === first) continue;
          moved++;
          const li = before && el.querySelector<HTMLElement>(`[data-turn="${before.id}"]`);
          if (li)
            worst = Math.max(
              worst,
              Math.abs(
                li.getBoundingClientRect().top - el.getBoundingClientRect().top - before.top,
              ),
            );
        }
        return { moved, worst, most, text: el.innerText };
      }, up);

    const back = await walk(true);
    expect(back.text).toContain('Question 0:');
    expect(back.moved).toBeGreaterThan(5);
    expect(back.most).toBeLessThanOrEqual(120);
    expect(back.worst).toBeLessThanOrEqual(1);
    const down = await walk(false);
    expect(down.text).toContain(`Answer ${TURNS - 1}.`);
    expect(down.moved).toBeGreaterThan(5);
    expect(down.most).toBeLessThanOrEqual(120);
    expect(down.worst).toBeLessThanOrEqual(1);
    await page.close();
  });
});
