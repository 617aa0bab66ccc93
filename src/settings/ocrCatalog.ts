import type {
  FileSettings,
  InstalledModel,
  ModelRegistryEntry,
  ModelType,
  OCRProgress,
} from '../api';
import { newModelID } from './ids';

// The model hub's hosts; the bridge applies its own, authoritative normalisation on save.
export const HUB_WEB_HOST = 'huggingface.co';
export const HUB_SHORT_HOST = 'hf.co';

/** A model name without the default ":latest" tag; any other tag stays. */
export function ocrRefBase(name: string): string {
  const t = name.trim();
  return t.endsWith(':latest') ? t.slice(0, -':latest'.length) : t;
}

export function isModelInstalled(
  ref: string,
  installed: readonly InstalledModel[] | undefined | null,
): boolean {
  if (!installed) return false;
  const base = ocrRefBase(ref);
  return installed.some((m) => typeof m?.name === 'string' && ocrRefBase(m.name) === base);
}

const SAFE_REF = /^[A-Za-z0-9._\-/:]+$/;

/** The pull reference of what the user typed (a hub address, org/repo[:tag] or a name), or none. */
export function normalizeModelRef(input: string): string | undefined {
  let t = input.trim();
  if (!t) return undefined;
  const scheme = t.indexOf('://');
  if (scheme >= 0) t = t.slice(scheme + 3);
  const cut = t.search(/[?#]/);
  if (cut >= 0) t = t.slice(0, cut);
  t = t.replace(/^\/+/, '');
  const lower = t.toLowerCase();
  for (const prefix of [`www.${HUB_WEB_HOST}/`, `${HUB_WEB_HOST}/`, `${HUB_SHORT_HOST}/`]) {
    if (lower.startsWith(prefix)) {
      t = t.slice(prefix.length);
      break;
    }
  }
  t = t.trim().replace(/\/+$/, '');
  if (!t) return undefined;
  const hosts = [`www.${HUB_WEB_HOST}`, HUB_WEB_HOST, HUB_SHORT_HOST];
  if (hosts.includes(t.toLowerCase())) return undefined;
  if (t.includes('//') || !SAFE_REF.test(t)) return undefined;
  return t.includes('/') ? `${HUB_SHORT_HOST}/${t}` : t;
}

/** The active ref of a type: the OCR model, or the local LLM chat routes through. */
export function activeRef(d: FileSettings, type: ModelType): string {
  return (type === 'ocr' ? d.ocr?.model : d.localLlm?.activeModelRef) ?? '';
}

export function selectActiveModel(d: FileSettings, type: ModelType, ref: string): FileSettings {
  return type === 'ocr'
    ? { ...d, ocr: { ...d.ocr, model: ref } }
    : { ...d, localLlm: { activeModelRef: ref } };
}

/** Empties the active ref of a type when it is this ref. */
function clearActive(d: FileSettings, type: ModelType, ref: string): FileSettings {
  return activeRef(d, type) === ref ? selectActiveModel(d, type, '') : d;
}

export type AddModelOutcome =
  { ok: true; doc: FileSettings; message: string } | { ok: false; message: string };

export function addModel(
  d: FileSettings,
  form: { name: string; url: string; type: ModelType },
): AddModelOutcome {
  const name = form.name.trim();
  const ref = normalizeModelRef(form.url);
  if (!name) return { ok: false, message: 'Enter a model name.' };
  if (!ref) return { ok: false, message: 'Enter a valid Hugging Face URL or model name.' };
  const models = d.models ?? [];
  if (models.some((m) => m.ref === ref))
    return { ok: false, message: `${ref} is already in the list.` };
  const entry: ModelRegistryEntry = {
    id: newModelID(),
    name,
    url: form.url.trim(),
    ref,
    type: form.type,
    engine: 'ollama',
  };
  return {
    ok: true,
    doc: { ...d, models: [...models, entry] },
    message: `Added ${name}. Save to keep.`,
  };
}

/** A new type; an entry that was the active model of its old type stops being it. */
export function retypeModel(d: FileSettings, id: string, type: ModelType): FileSettings {
  const entry = (d.models ?? []).find((m) => m.id === id);
  if (!entry || entry.type === type) return d;
  const next = { ...d, models: (d.models ?? []).map((m) => (m.id === id ? { ...m, type } : m)) };
  return clearActive(next, entry.type, entry.ref);
}

/** Drops an entry after its model left the runtime, and any active choice of its ref. */
export function removeModel(d: FileSettings, id: string): FileSettings {
  const entry = (d.models ?? []).find((m) => m.id === id);
  if (!entry) return d;
  const next = { ...d, models: (d.models ?? []).filter((m) => m.id !== id) };
  return clearActive(clearActive(next, 'ocr', entry.ref), 'llm', entry.ref);
}

export type ModelStatus =
  | { kind: 'downloading'; percent?: number }
  | { kind: 'installed'; active: boolean }
  | { kind: 'not-installed' };

export function modelStatus(
  entry: ModelRegistryEntry,
  ctx: {
    downloading?: string;
    progress?: OCRProgress;
    installed?: readonly InstalledModel[];
    activeRef: string;
  },
): ModelStatus {
  if (ctx.downloading === entry.ref) {
    const p = ctx.progress?.percent;
    return typeof p === 'number' && Number.isFinite(p)
      ? { kind: 'downloading', percent: Math.max(0, Math.min(100, p)) }
      : { kind: 'downloading' };
  }
  if (isModelInstalled(entry.ref, ctx.installed)) {
    return { kind: 'installed', active: ctx.activeRef === entry.ref };
  }
  return { kind: 'not-installed' };
}

export function statusText(s: ModelStatus): string {
  switch (s.kind) {
    case 'downloading':
      return s.percent === undefined ? '…' : `${Math.round(s.percent)}%`;
    case 'installed':
      return s.active ? 'Installed · active' : 'Installed';
    case 'not-installed':
      return 'Not installed';
    default: {
      const never: never = s;
      return never;
    }
  }
}
