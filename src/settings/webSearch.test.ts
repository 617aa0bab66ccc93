import { describe, expect, it } from 'vitest';
import { addWebSearchProvider, removeWebSearchProvider } from './webSearch';
import { settingsDirty } from './sections';

describe('web-search providers', () => {
  it('the first added becomes active, a second keeps it; a Tavily key is trimmed', () => {
    const one = addWebSearchProvider({ providers: [] }, 'searxng', ' http://localhost:8080 ', '');
    const a = one.providers![0]!;
    expect(a).toEqual({ id: a.id, type: 'searxng', baseUrl: 'http://localhost:8080' });
    expect(a.id).toMatch(/^ws-new-[0-9a-z]{6}$/);
    expect(one.activeProviderId).toBe(a.id);
    const two = addWebSearchProvider(one, 'tavily', 'https://t.example', ' tv-key ');
    expect(two.activeProviderId).toBe(a.id);
    expect(two.providers![1]!.token).toBe('tv-key');
    expect(
      addWebSearchProvider(one, 'tavily', 'https://t', '  ').providers![1]!.token,
    ).toBeUndefined();
  });

  it('never stores a row without URL', () => {
    const cfg = { providers: [] };
    expect(addWebSearchProvider(cfg, 'searxng', '  ', '')).toBe(cfg);
    expect(addWebSearchProvider(cfg, 'tavily', '', 'k')).toBe(cfg);
  });

  it('removing the active or fallback row moves or drops the ids; keeps untouched fields', () => {
    const cfg = {
      enabled: true,
      maxResults: 5,
      activeProviderId: 'a',
      fallbackProviderId: 'b',
      providers: [
        { id: 'a', type: 'searxng' },
        { id: 'b', type: 'brave' },
      ],
    };
    const noA = removeWebSearchProvider(cfg, 'a');
    expect(noA).toMatchObject({ activeProviderId: 'b', fallbackProviderId: 'b', maxResults: 5 });
    const noB = removeWebSearchProvider(cfg, 'b');
    expect(noB.activeProviderId).toBe('a');
    expect('fallbackProviderId' in noB).toBe(false);
    const none = removeWebSearchProvider(removeWebSearchProvider(cfg, 'a'), 'b');
    expect(none.providers).toEqual([]);
    expect('activeProviderId' in none).toBe(false);
  });
});

describe('dirty rule', () => {
  const confirmed = { providers: [], ui: { theme: 'carbon' } };
  it.each([
    ['same content', { providers: [], ui: { theme: 'carbon' } }, false],
    [
      'undefined values are absent',
      { providers: [], ui: { theme: 'carbon', developerMode: undefined } },
      false,
    ],
    [
      'a present empty value differs from absence',
      { providers: [], ui: { theme: 'carbon', extra: '' } },
      true,
    ],
    ['key order counts', { ui: { theme: 'carbon' }, providers: [] }, true],
    ['changed value', { providers: [], ui: { theme: 'horizon' } }, true],
  ])('%s', (_n, working, want) => {
    expect(settingsDirty(working, confirmed)).toBe(want);
  });
  it('is false until both documents exist', () => {
    expect(settingsDirty(undefined, confirmed)).toBe(false);
  });
});
