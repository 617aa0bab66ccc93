import { describe, expect, it } from 'vitest';
import { FakeBridgeClient } from './FakeBridgeClient';

describe('session notes', () => {
  it('deletes in place, and the body of a deleted note can still be read', async () => {
    const client = new FakeBridgeClient();
    await client.deleteSessionNote('chat-a', 'rca');
    await client.deleteSessionNote('chat-a', 'missing');
    expect((await client.sessionNotes('chat-b')).map((n) => n.name)).toEqual(['decisions']);
    expect((await client.sessionNote('chat-b', 'rca')).content).toMatch(
      /^# Root cause: ZDEMO_JOB step 2/,
    );
  });

  it('keeps the list to its instance and answers copies', async () => {
    const first = new FakeBridgeClient();
    await first.deleteSessionNote('c', 'rca');
    const notes = await first.sessionNotes('c');
    notes.length = 0;
    expect(await first.sessionNotes('c')).toHaveLength(1);
    expect(await new FakeBridgeClient().sessionNotes('c')).toHaveLength(2);

    const summaries = [{ name: 'n', category: 'c', summary: 's' }];
    const own = new FakeBridgeClient({ notes: { summaries } });
    await own.deleteSessionNote('c', 'n');
    expect(await own.sessionNotes('c')).toEqual([]);
    expect(summaries).toHaveLength(1);
    expect(await new FakeBridgeClient({ notes: { summaries } }).sessionNotes('c')).toHaveLength(1);
  });

  it.each([
    [{}, 'decisions', 'decision', /^# Decision: validate input on ZCL_DEMO/],
    [{}, 'other', undefined, /^# other\n\nDemo session note\.$/],
    [{}, 'constructor', undefined, /^# constructor\n\nDemo session note\.$/],
    [{ notes: { content: 'forced' } }, 'rca', 'finding', /^forced$/],
    [{ notes: { summaries: [{ name: 'n', category: 'c', summary: 's' }] } }, 'n', 'c', /^# n\n/],
  ])('reads a note (%j, %s)', async (opts, name, category, content) => {
    const note = await new FakeBridgeClient(opts).sessionNote('c', name);
    expect(note.category).toBe(category);
    expect(note.content).toMatch(content);
  });
});

describe('document library', () => {
  it('answers the two documents whatever is uploaded or deleted', async () => {
    const client = new FakeBridgeClient();
    const up = await client.doclibUpload(new File(['hello'], 'notes.txt', { type: 'text/plain' }));
    expect(up).toMatchObject({ id: 'doc_new', name: 'notes.txt', bytes: 5, status: 'ready' });
    await client.doclibDelete('doc_demo1');
    expect((await client.doclibList()).map((d) => d.name)).toEqual([
      'glossary.md',
      'architecture-review.pdf',
    ]);
    expect((await client.doclibGet('unknown')).name).toBe('glossary.md');
    expect((await client.doclibGet('doc_demo2')).ingestedAt).toBe(client.loadedAt - 1000);
  });

  it('search echoes the query in one hit', async () => {
    const hits = await new FakeBridgeClient().doclibSearch('pricing', 3);
    expect(hits).toHaveLength(1);
    expect(hits[0]?.body).toBe('…pricing…');
  });
});
