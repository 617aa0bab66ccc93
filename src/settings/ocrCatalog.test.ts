import { describe, expect, it } from 'vitest';
import type { FileSettings, ModelRegistryEntry } from '../api';
import {
  addModel,
  isModelInstalled,
  modelStatus,
  normalizeModelRef,
  ocrRefBase,
  removeModel,
  retypeModel,
  statusText,
} from './ocrCatalog';

describe('model references', () => {
  it.each([
    [
      'https://huggingface.co/ggml-org/LightOnOCR-2-1B-GGUF?show=files#top',
      'hf.co/ggml-org/LightOnOCR-2-1B-GGUF',
    ],
    ['https://www.HuggingFace.co/org/repo/', 'hf.co/org/repo'],
    ['hf.co/org/repo:Q8_0', 'hf.co/org/repo:Q8_0'],
    ['  org/repo:Q4_K_M  ', 'hf.co/org/repo:Q4_K_M'],
    ['///org/repo', 'hf.co/org/repo'],
    ['glm-ocr', 'glm-ocr'],
    ['llama3.2:1b', 'llama3.2:1b'],
    ['', undefined],
    ['   ', undefined],
    ['https://huggingface.co/', undefined],
    ['hf.co', undefined],
    ['org/repo name', undefined],
    ['org//repo', undefined],
    ['user@host/repo', undefined],
    ['ftp://x/y://z', undefined],
    ['org/repo;rm -rf', undefined],
  ])('%j gives %j', (input, ref) => {
    expect(normalizeModelRef(input)).toBe(ref);
  });

  it.each([
    ['glm-ocr', [{ name: 'glm-ocr:latest' }], true],
    ['glm-ocr:latest', [{ name: 'glm-ocr' }], true],
    ['glm-ocr:q8', [{ name: 'glm-ocr:latest' }], false],
    ['org/m:Q8_0', [{ name: 'org/m:Q8_0' }], true],
    ['glm-ocr', undefined, false],
  ])('%s installed among %j: %s', (ref, list, yes) => {
    expect(isModelInstalled(ref, list)).toBe(yes);
  });

  it('drops only the default tag', () => {
    expect(ocrRefBase(' a:latest ')).toBe('a');
    expect(ocrRefBase('a:latest:x')).toBe('a:latest:x');
  });
});

const entry = (id: string, ref: string, type: 'ocr' | 'llm'): ModelRegistryEntry => ({
  id,
  name: id.toUpperCase(),
  url: ref,
  ref,
  type,
  engine: 'ollama',
});
const doc = (): FileSettings => ({
  providers: [],
  ocr: { enabled: true, engine: 'ollama', model: 'ocr-a' },
  localLlm: { activeModelRef: 'llm-b' },
  models: [entry('a', 'ocr-a', 'ocr'), entry('b', 'llm-b', 'llm')],
});

describe('model registry drafts', () => {
  it.each([
    [{ name: ' ', url: 'x' }, 'Enter a model name.'],
    [{ name: 'X', url: 'a b' }, 'Enter a valid Hugging Face URL or model name.'],
    [{ name: 'X', url: 'ocr-a' }, 'ocr-a is already in the list.'],
  ])('refuses %j', (form, message) => {
    expect(addModel(doc(), { ...form, type: 'ocr' })).toEqual({ ok: false, message });
  });

  it('adds a normalised entry', () => {
    const out = addModel(doc(), { name: ' Qwen ', url: ' org/qwen:Q4 ', type: 'llm' });
    expect(out.ok && out.message).toBe('Added Qwen. Save to keep.');
    const added = out.ok ? out.doc.models![2] : undefined;
    expect(added).toMatchObject({
      name: 'Qwen',
      url: 'org/qwen:Q4',
      ref: 'hf.co/org/qwen:Q4',
      type: 'llm',
      engine: 'ollama',
    });
    expect(added?.id).toMatch(/^mdl-/);
  });

  it('a retyped active entry stops being active in its old type and is not active in the new one', () => {
    const d = retypeModel(doc(), 'a', 'llm');
    expect(d.models![0]!.type).toBe('llm');
    expect(d.ocr).toEqual({ enabled: true, engine: 'ollama', model: '' });
    expect(d.localLlm).toEqual({ activeModelRef: 'llm-b' });
    const same = doc();
    expect(retypeModel(same, 'a', 'ocr')).toBe(same);
  });

  it('removing an entry empties its active choice and keeps the others', () => {
    const d = removeModel(doc(), 'b');
    expect(d.models!.map((m) => m.id)).toEqual(['a']);
    expect(d.localLlm).toEqual({ activeModelRef: '' });
    expect(d.ocr?.model).toBe('ocr-a');
  });
});

describe('model status', () => {
  const e = entry('a', 'glm-ocr', 'ocr');
  it.each([
    [{ downloading: 'glm-ocr', activeRef: '' }, 'downloading', '…'],
    [{ downloading: 'glm-ocr', progress: { percent: 74.6 }, activeRef: '' }, 'downloading', '75%'],
    [{ downloading: 'glm-ocr', progress: { percent: 250 }, activeRef: '' }, 'downloading', '100%'],
    [
      { downloading: 'other', installed: [{ name: 'glm-ocr:latest' }], activeRef: 'glm-ocr' },
      'installed',
      'Installed · active',
    ],
    [{ installed: [{ name: 'glm-ocr' }], activeRef: 'x' }, 'installed', 'Installed'],
    [{ installed: [], activeRef: 'glm-ocr' }, 'not-installed', 'Not installed'],
    [{ activeRef: '' }, 'not-installed', 'Not installed'],
  ])('%j', (ctx, kind, text) => {
    const s = modelStatus(e, ctx);
    expect([s.kind, statusText(s)]).toEqual([kind, text]);
  });
});
