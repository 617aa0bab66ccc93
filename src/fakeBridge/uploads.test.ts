import { describe, expect, it } from 'vitest';
import { buildDemoOverrides } from '../demoShowcase';
import { FakeBridgeClient } from './FakeBridgeClient';

const showcase = () => new FakeBridgeClient(buildDemoOverrides());
const file = (name: string, type: string, body = '') => new File([body], name, { type });

describe('uploads', () => {
  it.each([
    ['a PNG screenshot', file('screenshot.png', 'image/png', '\x89PNG'), undefined, true],
    ['a PDF by extension only', file('Spec.PDF', '', '%PDF'), undefined, true],
    [
      'a text file',
      file('notes.txt', 'text/plain', 'SELECT * FROM mara'),
      'SELECT * FROM mara',
      false,
    ],
    ['an empty text file', file('empty.csv', 'text/csv'), undefined, false],
  ])('%s: text %j, pending %s with recognition on', async (_, f, text, pending) => {
    const att = await showcase().uploadFile(f);
    expect(att).toMatchObject({ name: f.name, size: f.size, mime: f.type, ocrPending: pending });
    expect(att.text).toBe(text);
  });

  it('never marks recognition pending when the starting document has it off', async () => {
    const client = new FakeBridgeClient();
    expect((await client.uploadFile(file('a.png', 'image/png', 'x'))).ocrPending).toBe(false);
    // A later save does not switch it on.
    await client.saveSettings({ ...client.savedSettings, ocr: { enabled: true } });
    expect((await client.uploadFile(file('b.png', 'image/png', 'x'))).ocrPending).toBe(false);
  });

  it('keeps the first 4,096 characters of a long text', async () => {
    const body = 'abcdefghij'.repeat(1000);
    const att = await showcase().uploadFile(file('big.txt', 'text/plain', body));
    expect(att.text).toBe(body.slice(0, 4096));
  });

  it('gives every upload its own id', async () => {
    const client = showcase();
    const uploads = await Promise.all(
      Array.from({ length: 20 }, (_, i) => client.uploadFile(file(`f${i}.txt`, 'text/plain', 'x'))),
    );
    const ids = uploads.map((a) => a.id);
    expect(new Set(ids).size).toBe(20);
    expect(ids.every((id) => /^att-fake[0-9a-f]{8}$/.test(id ?? ''))).toBe(true);
  });

  it('answers the canned recognition text at once for any id', async () => {
    expect(await showcase().ocrAttachmentText('whatever')).toEqual({
      state: 'done',
      text: '(demo OCR) extracted text from the attached image',
      source: 'ocr-ollama',
    });
  });
});

describe('local models', () => {
  it('downloads with three progress frames, then lists the model', async () => {
    const client = showcase();
    const seen: (number | undefined)[] = [];
    await client.modelDownload('llama3.2:1b', (p) => seen.push(p.percent));
    expect(seen).toEqual([25, 75, 100]);
    const { models } = await client.modelsInstalled();
    expect(models.map((m) => m.name)).toEqual([
      'hf.co/ggml-org/LightOnOCR-2-1B-GGUF:Q8_0',
      'llama3.2:1b',
    ]);
    await client.modelDelete('llama3.2:1b');
    await client.modelDelete('never-installed');
    expect((await client.modelsInstalled()).models).toHaveLength(1);
  });

  it('an abort before the second frame installs nothing', async () => {
    const client = new FakeBridgeClient();
    const ctl = new AbortController();
    const err = await client
      .modelDownload('mistral:7b', () => ctl.abort(), ctl.signal)
      .catch((e: unknown) => e as Error);
    expect(err).toMatchObject({ name: 'AbortError', message: 'aborted' });
    expect((await client.modelsInstalled()).models).toEqual([]);
  });

  it('installs and uninstalls the runtime, reporting its version only while installed', async () => {
    const client = new FakeBridgeClient({ modelsAvailable: false });
    expect(await client.ollamaRuntimeState()).toEqual({
      ok: true,
      available: true,
      installed: false,
    });
    const stages: (string | undefined)[] = [];
    await client.installOllamaRuntime((p) => stages.push(p.stage));
    expect(stages).toEqual(['download', 'verify', 'extract', 'done']);
    expect((await client.ollamaRuntimeState()).version).toBeTruthy();
    await client.uninstallOllamaRuntime();
    expect((await client.ollamaRuntimeState()).installed).toBe(false);
    expect((await client.modelsInstalled()).available).toBe(false);
  });

  it.each([
    ['modelDownloadError', (c: FakeBridgeClient) => c.modelDownload('m', () => {})],
    ['modelDeleteError', (c: FakeBridgeClient) => c.modelDelete('m')],
    ['runtimeInstallError', (c: FakeBridgeClient) => c.installOllamaRuntime(() => {})],
    ['setActiveLocalLlmError', (c: FakeBridgeClient) => c.setActiveLocalLlm('m')],
  ] as const)('%s forces the failure', async (option, op) => {
    const client = new FakeBridgeClient({ [option]: 'forced failure' });
    await expect(op(client)).rejects.toThrow('forced failure');
    expect(client.getActiveLocalLlmRef()).toBe('');
  });

  it('records the active local model without touching the settings document', async () => {
    const client = showcase();
    await client.setActiveLocalLlm('mistral:7b');
    expect(client.getActiveLocalLlmRef()).toBe('mistral:7b');
    expect(client.savedSettings.localLlm?.activeModelRef).toBe('llama3.2:1b');
  });

  it.each([
    ['', false, undefined],
    ['https://api.openai.com/v1', true, 'gpt-4o'],
    ['http://LOCALHOST:11434/v1', true, 'codestral:22b'],
    ['http://127.0.0.1:1234', true, 'mistral:7b'],
    ['https://llm.example.com', true, 'demo-model-a'],
  ])('discovers models at %j', async (baseUrl, ok, includes) => {
    const res = await new FakeBridgeClient().listModels({ baseUrl, model: '' });
    expect(res.ok).toBe(ok);
    if (includes) expect(res.models).toContain(includes);
    else expect(res.error).toBe('base URL is required');
  });
});
