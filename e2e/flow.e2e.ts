import AxeBuilder from '@axe-core/playwright';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSession, type Session } from './browser';

let s: Session;
beforeAll(async () => {
  s = await openSession({ viewport: { width: 1400, height: 900 } });
});
afterAll(async () => {
  await s?.close();
});

async function flowPage(): Promise<Page> {
  const page = await s.context.newPage();
  await page.goto(`${s.baseUrl}/?demo=1`);
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Flow' })
    .click();
  await page.getByRole('button', { name: /Failed Jobs Briefing/ }).waitFor();
  return page;
}

const node = (page: Page, id: string) => page.locator(`.react-flow__node[data-id="${id}"]`);
const handle = (page: Page, id: string, which: 'in' | 'out') =>
  page.locator(`.react-flow__handle[data-nodeid="${id}"][data-handleid="${which}"]`);
const issues = (page: Page, id: string) => node(page, id).locator('.flow-node__issues');

async function centre(l: Locator): Promise<{ x: number; y: number }> {
  const b = await l.boundingBox();
  if (!b) throw new Error('element has no box');
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 5 });
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up();
}

async function pick(page: Page, title: string, kind: string) {
  const picker = page.getByRole('dialog', { name: title });
  await picker.waitFor();
  await picker.getByRole('option', { name: kind }).click();
  await picker.waitFor({ state: 'detached' });
}

describe('flows in the demo', () => {
  it('edits the showcase flow on the canvas, validates, runs a trial and publishes', async () => {
    const page = await flowPage();
    await page.getByRole('button', { name: /Failed Jobs Briefing/ }).click();
    await page.getByText('Status: paused · cron 0 9 * * *').waitFor();
    await page.getByRole('button', { name: 'Edit' }).click();
    await page.getByRole('region', { name: 'Flow canvas surface' }).waitFor();
    await node(page, 'a').waitFor();
    const publish = page.getByRole('button', { name: 'Publish v1' });
    const run = page.getByRole('button', { name: 'Run', exact: true });
    expect(await publish.isEnabled()).toBe(true);

    // Add a landscape step after the AI step from the node's "+".
    await node(page, 'a').hover();
    await page.getByRole('button', { name: 'Add node after a' }).click();
    await pick(page, 'Add node after a', 'Landscape');
    await node(page, 'landscape-1').waitFor();
    expect(await issues(page, 'a').innerText()).toBe('⚠ 1 issue'); // "a" now fans out
    expect(await publish.isEnabled()).toBe(false);

    // It lands on top of the visualization: move it down, which commits its new place.
    await page.getByRole('button', { name: 'Fit View' }).click();
    const from = await centre(node(page, 'landscape-1'));
    await drag(page, from, { x: from.x, y: from.y + 160 });
    await page.getByRole('button', { name: 'Fit View' }).click();

    // Insert an AI step on the edge a → landscape-1.
    const edge = page.locator('.react-flow__edge[data-id="a->landscape-1"]');
    await edge.locator('.react-flow__edge-interaction').hover({ force: true });
    await edge.getByRole('button', { name: 'Insert node between' }).click();
    await pick(page, 'Insert between a and landscape-1', 'AI');
    await node(page, 'ai-1').waitFor();
    await page.locator('.react-flow__edge[data-id="ai-1->landscape-1"]').waitFor();

    // Edit the prompt of "a" in the details drawer.
    await node(page, 'a').dblclick();
    const details = page.getByRole('dialog', { name: 'AI a details' });
    const prompt = details.getByLabel('Prompt objective');
    await prompt.fill('Summarise failed jobs and their owners.');
    await expect(node(page, 'a').locator('.flow-node__subtitle').innerText()).resolves.toBe(
      'Summarise failed jobs and their owners.',
    );
    // "a" still fans out, so the drawer lists its issue; the drawer lives outside the page.
    await details.getByRole('alert').getByRole('listitem').waitFor();
    const drawerAxe = await new AxeBuilder({ page }).include('.flow-details').analyze();
    expect(
      drawerAxe.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious'),
    ).toEqual([]);
    await details.getByRole('button', { name: 'Close a details' }).click();
    await details.waitFor({ state: 'detached' });

    // Delete the edge to the visualization: the visualization is cut off and publishing stops.
    const toViz = page.locator('.react-flow__edge[data-id="a->r"]');
    await toViz.focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('Backspace');
    await toViz.waitFor({ state: 'detached' });
    await issues(page, 'r').waitFor();
    expect(await issues(page, 'r').innerText()).toBe('⚠ 1 issue');
    expect(await issues(page, 'a').count()).toBe(0);
    expect(await publish.isEnabled()).toBe(false);
    expect(await run.isEnabled()).toBe(false);

    // Fix it: connect the landscape step to the visualization.
    await drag(
      page,
      await centre(handle(page, 'landscape-1', 'out')),
      await centre(handle(page, 'r', 'in')),
    );
    await page.locator('.react-flow__edge[data-id="landscape-1->r"]').waitFor();
    await issues(page, 'r').waitFor({ state: 'detached' });
    expect(await page.locator('.flow-node__issues').count()).toBe(0);
    expect(await publish.isEnabled()).toBe(true);

    const axe = await new AxeBuilder({ page }).include('.flow-page').analyze();
    expect(axe.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')).toEqual(
      [],
    );

    await run.click();
    const result = page.getByRole('region', { name: 'Run result' });
    await result
      .getByText('Demo run complete. The flow executed successfully (demo mode).')
      .waitFor();

    await publish.click();
    await page.getByRole('heading', { name: 'Run history' }).waitFor();
    await page.getByRole('button', { name: /Failed Jobs Briefing/, pressed: true }).waitFor();
    // The trial result stays after publishing.
    expect(await result.isVisible()).toBe(true);

    // The bridge now holds the edited chain: editing again shows it.
    await page.getByRole('button', { name: 'Edit' }).click();
    for (const id of ['t', 'a', 'ai-1', 'landscape-1', 'r']) await node(page, id).waitFor();
    expect(await page.locator('.react-flow__edge').count()).toBe(4);
    await page.close();
  });

  it('reaches the "+" of a node and of an edge from the keyboard; the minimap pans and zooms', async () => {
    const page = await flowPage();
    await page.getByRole('button', { name: '+ New Flow' }).click();
    await node(page, 'v').waitFor();
    const focusedName = () =>
      page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? null);
    // Nothing hovered or focused: no "+" is drawn.
    await page.mouse.move(0, 0);
    expect(await page.locator('.flow-node__add, .flow-edge__add').count()).toBe(0);

    // Tab from a node reaches its "+", shown on its right edge.
    await node(page, 'a').focus();
    await page.keyboard.press('Tab');
    expect(await focusedName()).toBe('Add node after a');
    const plus = page.getByRole('button', { name: 'Add node after a' });
    const [pb, nb] = [await plus.boundingBox(), await node(page, 'a').boundingBox()];
    expect(Math.abs(pb!.x + pb!.width / 2 - (nb!.x + nb!.width))).toBeLessThan(3);
    expect(await plus.evaluate((b) => getComputedStyle(b).opacity)).toBe('1');
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Add node after a' }).waitFor();
    await page.keyboard.press('Escape');

    // Tab from an edge reaches its "+", midway between its two nodes.
    await page.locator('.react-flow__edge[data-id="a->v"]').focus();
    await page.keyboard.press('Tab');
    expect(await focusedName()).toBe('Insert node between');
    const insert = page.getByRole('button', { name: 'Insert node between' });
    const [ib, vb] = [await insert.boundingBox(), await node(page, 'v').boundingBox()];
    expect(ib!.x).toBeGreaterThan(nb!.x + nb!.width);
    expect(ib!.x + ib!.width).toBeLessThan(vb!.x);
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Insert between a and v' }).waitFor();
    await page.keyboard.press('Escape');

    // The minimap sits in the surface's bottom right corner and draws the three nodes.
    const surface = await page.getByRole('region', { name: 'Flow canvas surface' }).boundingBox();
    const map = page.getByRole('img', { name: 'Flow minimap' });
    const mb = (await map.boundingBox())!;
    expect(mb.x + mb.width).toBeLessThanOrEqual(surface!.x + surface!.width);
    expect(mb.y + mb.height).toBeLessThanOrEqual(surface!.y + surface!.height);
    expect(mb.x).toBeGreaterThan(surface!.x + surface!.width / 2);
    expect(mb.y).toBeGreaterThan(surface!.y + surface!.height / 2);
    const shapes = await map.locator('.react-flow__minimap-node').getAttribute('d');
    expect(shapes?.match(/M/g)).toHaveLength(3);

    const view = () =>
      page.evaluate(() => {
        const m = new DOMMatrixReadOnly(
          getComputedStyle(document.querySelector('.react-flow__viewport')!).transform,
        );
        return { x: m.e, zoom: m.a };
      });
    const before = await view();
    await page.mouse.move(mb.x + mb.width / 2, mb.y + mb.height / 2);
    await page.mouse.wheel(0, -200);
    await page.waitForFunction((z) => {
      const el = document.querySelector('.react-flow__viewport')!;
      return new DOMMatrixReadOnly(getComputedStyle(el).transform).a > z;
    }, before.zoom);
    const zoomed = await view();
    await drag(
      page,
      { x: mb.x + mb.width / 2, y: mb.y + mb.height / 2 },
      { x: mb.x + mb.width / 2 + 30, y: mb.y + mb.height / 2 },
    );
    // Dragging the view's outline to the right moves the canvas to the left.
    expect((await view()).x).toBeLessThan(zoomed.x);
    await page.close();
  });

  it('refuses connections into the trigger and keeps the trigger on delete', async () => {
    const page = await flowPage();
    await page.getByRole('button', { name: '+ New Flow' }).click();
    await node(page, 'v').waitFor();
    await drag(page, await centre(handle(page, 'a', 'out')), await centre(node(page, 't')));
    expect(await page.locator('.react-flow__edge').count()).toBe(2);
    // The drop missed every legal handle, so the picker offers a node after "a".
    await page.getByRole('dialog', { name: 'Add node after a' }).waitFor();
    await page.keyboard.press('Escape');
    expect(await handle(page, 'v', 'out').count()).toBe(0);

    // A removable sentinel deleted afterwards proves the trigger's delete was handled.
    await page.getByRole('button', { name: 'Add node', exact: true }).click();
    await page.getByRole('dialog', { name: 'Add node' }).waitFor();
    await page.keyboard.press('Enter');
    await node(page, 'ai-1').waitFor();
    await node(page, 't').click();
    await page.keyboard.press('Backspace');
    await node(page, 'ai-1').click();
    await page.keyboard.press('Backspace');
    await node(page, 'ai-1').waitFor({ state: 'detached' });
    expect(await node(page, 't').count()).toBe(1);
    expect(await page.locator('.react-flow__edge[data-id="t->a"]').count()).toBe(1);
    expect(await page.getByRole('button', { name: 'Publish v1' }).isEnabled()).toBe(true);
    await page.close();
  });
});
