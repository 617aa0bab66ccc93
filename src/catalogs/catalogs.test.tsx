import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { Agent, Skill } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { OverlayProvider } from '../kit';
import { AgentsView } from './AgentsView';
import { emptyNotice, groupByFacet, visibleItems } from './catalogModel';
import { SkillsView } from './SkillsView';

const skill = (id: string, domain: string, extra: Partial<Skill> = {}): Skill => ({
  id,
  domain,
  title: id.toUpperCase(),
  description: '',
  icon: '🔍',
  ...extra,
});

describe('catalogue matching and facets', () => {
  const fake = new FakeBridgeClient();
  it.each([
    [
      'a starter prompt’s words find the skill',
      'skill',
      'actually uses zcl_demo_price',
      ['runtime-usage-analysis'],
    ],
    ['a domain', 'skill', 'development', ['abap-code-review']],
    [
      'blanks are no query',
      'skill',
      '   ',
      [
        'abap-clean-core-readiness',
        'abap-code-review',
        'runtime-usage-analysis',
        'sap-module-landscape',
        'system-health-check',
      ],
    ],
    ['a skill id the agent brings', 'agent', 'job-batch-triage', ['operations-responder']],
    ['an agent’s persona', 'agent', 'BASIS', ['operations-responder']],
    ['nothing', 'agent', 'no such thing', []],
  ] as const)('%s', async (_, kind, query, ids) => {
    const items: (Skill | Agent)[] =
      kind === 'skill' ? (await fake.getSkills()).skills : (await fake.getAgents()).agents;
    expect(visibleItems(kind, items, query, []).map((i) => i.id)).toEqual(ids);
  });

  it('groups in the catalogue’s facet order, not the order of selection; unlisted facets only match searches', () => {
    const items = [skill('a', 'One'), skill('b', 'Two'), skill('c', 'Three'), skill('d', 'Stray')];
    const facets = ['One', 'Two', 'Three'];
    const picked = ['Three', 'One'];
    const visible = visibleItems('skill', items, '', picked);
    expect(groupByFacet('skill', visible, facets, picked).map((g) => g.facet)).toEqual([
      'One',
      'Three',
    ]);
    const all = groupByFacet('skill', visibleItems('skill', items, '', []), facets, []);
    expect(all.flatMap((g) => g.items.map((i) => i.id))).toEqual(['a', 'b', 'c']);
    expect(visibleItems('skill', items, 'stray', []).map((i) => i.id)).toEqual(['d']);
  });

  it.each([
    ['skill', ' zz ', [], 'No skills match "zz".'],
    ['agent', 'zz', ['Ops'], 'No agents match “zz”.'],
    ['skill', '', ['Ops'], 'No skills match the selected domains.'],
    ['agent', ' ', ['Ops'], 'No agents match the selected categories.'],
    ['agent', '', [], null],
  ] as const)('%s notice for %j with %j', (kind, query, selected, text) => {
    expect(emptyNotice(kind, query, selected)).toBe(text);
  });
});

function renderSkills(client = new FakeBridgeClient(), active: string[] = []) {
  const props = { onToggle: vi.fn(), onClear: vi.fn(), onOpenChat: vi.fn() };
  const user = userEvent.setup();
  const utils = render(
    <OverlayProvider>
      <SkillsView client={client} activeSkills={active} {...props} />
    </OverlayProvider>,
  );
  return { ...props, user, ...utils };
}

const count = () =>
  screen.getByRole('search', { name: 'search skills' }).querySelector('[aria-live]');
const headings = () => screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent);

describe('SkillsView', () => {
  it('browses by domain, searches flat with a live count, and clears only the query', async () => {
    const { user } = renderSkills();
    expect(screen.getByText('Loading…')).toBeVisible();
    await screen.findByRole('button', { name: 'ABAP Code Review — view details' });
    expect(headings()).toEqual([
      'Architecture',
      'Development',
      'Runtime Intelligence',
      'Data Intelligence',
      'Operations',
    ]);
    expect(count()).toHaveTextContent('5 / 5');

    const chips = screen.getByRole('group', { name: 'filter skills by domain' });
    await user.click(within(chips).getByRole('button', { name: 'Data Intelligence' }));
    await user.click(within(chips).getByRole('button', { name: 'Architecture' }));
    expect(headings()).toEqual(['Architecture', 'Data Intelligence']);
    expect(within(chips).getByRole('button', { name: 'All' })).toHaveAttribute(
      'aria-pressed',
      'false',
    );

    const search = screen.getByRole('searchbox', { name: 'search skills' });
    await user.type(search, 'review');
    expect(screen.getByText('No skills match "review".')).toBeVisible();
    expect(count()).toHaveTextContent('0 / 5');
    await user.click(screen.getByRole('button', { name: 'Clear' }));
    expect(search).toHaveValue('');
    expect(headings()).toEqual(['Architecture', 'Data Intelligence']);

    await user.click(within(chips).getByRole('button', { name: 'All' }));
    await user.type(search, 'abap');
    expect(screen.queryAllByRole('heading', { level: 3 })).toEqual([]);
    expect(count()).toHaveTextContent('2 / 5');
  });

  it('cards show at most two starters; the footer counts and gates its buttons', async () => {
    const client = new FakeBridgeClient({
      skills: [skill('s1', 'D', { starters: ['one', 'two', 'three'] }), skill('s2', 'D')],
    });
    const { unmount } = renderSkills(client, ['s1']);
    const card = await screen.findByRole('button', { name: 'S1 — view details' });
    expect(within(card).getByText('one')).toBeVisible();
    expect(within(card).queryByText('three')).toBeNull();
    expect(card).toHaveAccessibleDescription('Added');
    expect(screen.getByText('1 skill selected')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Open chat' })).toBeEnabled();
    unmount();

    renderSkills(client, []);
    await screen.findByText('0 skills selected');
    expect(screen.getByRole('button', { name: 'Open chat' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Clear all' })).toBeDisabled();
  });

  it('opens the inspector with the persona’s safety profile; its action toggles the skill', async () => {
    const { user, onToggle } = renderSkills();
    await user.click(
      await screen.findByRole('button', { name: 'ABAP Code Review — view details' }),
    );
    const drawer = screen.getByRole('dialog', { name: 'ABAP Code Review' });
    expect(within(drawer).getByText('Safety profile')).toBeVisible();
    await user.click(within(drawer).getByRole('button', { name: 'Add' }));
    expect(onToggle).toHaveBeenCalledWith('abap-code-review');
    await user.click(
      within(drawer).getByRole('button', { name: 'close ABAP Code Review details' }),
    );
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a failed load shows an empty catalogue without a message', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'getSkills').mockRejectedValue(new Error('skills: 500'));
    renderSkills(client);
    await screen.findByText('0 skills selected');
    expect(count()).toHaveTextContent('0 / 0');
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('AgentsView', () => {
  const renderAgents = (client: FakeBridgeClient, active: string[] = []) => {
    const onToggle = vi.fn();
    render(
      <OverlayProvider>
        <AgentsView client={client} activeAgents={active} onToggle={onToggle} />
      </OverlayProvider>,
    );
    return { onToggle, user: userEvent.setup() };
  };

  it('shows the persona and brought skills; an unknown persona thins the inspector', async () => {
    const agents: Agent[] = [
      {
        id: 'a1',
        title: 'Lone',
        description: 'd',
        icon: '🎯',
        category: 'C',
        persona: 'ghost',
        skills: ['x', 'y'],
      },
    ];
    const { user, onToggle } = renderAgents(new FakeBridgeClient({ agents }), ['a1']);
    const card = await screen.findByRole('button', { name: 'Lone — view details' });
    expect(within(card).getByTitle('persona: ghost')).toBeVisible();
    expect(within(card).getAllByText(/^[xy]$/)).toHaveLength(2);
    await user.click(card);
    const drawer = screen.getByRole('dialog', { name: 'Lone' });
    expect(within(drawer).getByText(/persona’s safety profile/)).toHaveTextContent(
      'Inherits the ghost persona’s safety profile.',
    );
    await user.click(within(drawer).getByRole('button', { name: 'Active → open chat' }));
    expect(onToggle).toHaveBeenCalledWith('a1');
  });

  it('an empty or failed catalogue says no agents are packaged, and nothing else', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'getAgents').mockRejectedValue(new Error('agents: 502'));
    renderAgents(client);
    expect(await screen.findByText('No agents packaged yet.')).toBeVisible();
    expect(screen.queryByRole('search')).toBeNull();
  });
});
