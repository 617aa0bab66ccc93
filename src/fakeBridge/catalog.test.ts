import { describe, expect, it } from 'vitest';
import type { Agent } from '../api';
import { FakeBridgeClient } from './FakeBridgeClient';
import { INVITED_SKILL } from './chat';

describe('catalogues', () => {
  it('groups skills by domain in order of first appearance and holds the invited skill', async () => {
    const { skills, domains, byDomain } = await new FakeBridgeClient().getSkills();
    expect(skills.map((s) => s.id)).toContain(INVITED_SKILL.id);
    const invited = skills.find((s) => s.id === INVITED_SKILL.id);
    expect(invited).toMatchObject({ title: INVITED_SKILL.title, icon: INVITED_SKILL.icon });
    expect(domains).toEqual([...new Set(skills.map((s) => s.domain))]);
    expect(Object.values(byDomain).flat()).toHaveLength(skills.length);
  });

  it('lists a shared category once, at its first agent', async () => {
    const agent = (id: string, category: string): Agent => ({
      id,
      category,
      title: id,
      description: '',
      icon: '',
    });
    const client = new FakeBridgeClient({
      agents: [agent('a', 'Ops'), agent('b', 'Dev'), agent('c', 'Ops')],
    });
    const res = await client.getAgents();
    expect(res.categories).toEqual(['Ops', 'Dev']);
    expect(res.byCategory.Ops?.map((a) => a.id)).toEqual(['a', 'c']);
    const baseline = await new FakeBridgeClient().getAgents();
    expect(baseline.agents).toHaveLength(6);
  });

  it('groups facets that share a name with built-in object keys like any other', async () => {
    const client = new FakeBridgeClient({
      agents: [
        { id: 'a', category: 'constructor', title: 'a', description: '', icon: '' },
        { id: 'b', category: '__proto__', title: 'b', description: '', icon: '' },
        { id: 'c', category: 'toString', title: 'c', description: '', icon: '' },
        { id: 'd', category: 'constructor', title: 'd', description: '', icon: '' },
      ],
    });
    const res = await client.getAgents();
    expect(res.categories).toEqual(['constructor', '__proto__', 'toString']);
    expect(Object.entries(res.byCategory).map(([k, list]) => [k, list.map((a) => a.id)])).toEqual([
      ['constructor', ['a', 'd']],
      ['__proto__', ['b']],
      ['toString', ['c']],
    ]);
  });
});

describe('analyses and smart cards', () => {
  it.each([
    ['\n   \n', 'requirement'],
    ['\n  Price check on order save  \nsecond', 'Price check on order save'],
  ])('fit-gap takes the first non-blank requirement line of %j', async (requirementsRaw, text) => {
    const res = await new FakeBridgeClient().agentFitGap({ requirementsRaw });
    expect(res.report.requirements[0]?.text).toBe(text);
    expect(res.report.scope).toBe('default');
    expect(res.report.fitGapMatrix[0]?.classification).toBe('Unclear');
  });

  it.each([
    [{ problemText: '<b>Wrong price</b>' }, '<b>Wrong price</b>'],
    [{ module: 'SD', documentNumber: '4711' }, 'SD · 4711'],
    [{}, 'Business process triage'],
  ])('triage of %j names the subject and escapes it in the page', async (req, subject) => {
    const res = await new FakeBridgeClient().processtriage(req);
    expect(res.report.subject).toBe(subject);
    expect(res.html).not.toContain('<b>Wrong');
    expect(res.html).toContain('Business Process Configuration Triage');
  });

  it.each([
    [
      '   ',
      { pkcs11Error: 'reader busy' },
      { ok: false, error: 'PKCS#11 module path is required', tokens: [] },
    ],
    ['/m.so', { pkcs11Error: 'reader busy' }, { ok: false, error: 'reader busy', tokens: [] }],
    [
      '/m.so',
      {},
      { ok: true, tokens: [{ slot: 1, label: 'ZDEMO Token', serial: 'SERIAL-EXAMPLE' }] },
    ],
  ])('token listing of %j', async (module, opts, expected) => {
    expect(await new FakeBridgeClient(opts).listPKCS11Tokens(module)).toEqual(expected);
  });

  it('detects no module unless one is configured', async () => {
    expect(await new FakeBridgeClient().detectPKCS11Module()).toEqual({
      found: false,
      module: '',
      source: '',
    });
    expect(await new FakeBridgeClient({ pkcs11Module: '/x.so' }).detectPKCS11Module()).toEqual({
      found: true,
      module: '/x.so',
      source: 'opensc',
    });
  });
});
