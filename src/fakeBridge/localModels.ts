import { OLLAMA_RUNTIME_VERSION } from '../api';
import type {
  LLMModelsResult,
  LLMProbeRequest,
  ModelsInstalledResult,
  OCRProgress,
  OllamaRuntimeProgress,
  OllamaRuntimeState,
} from '../api';
import type { FakeState } from './state';
import { abortError, wait, yieldTurn } from './util';

export function listModels(req: LLMProbeRequest): LLMModelsResult {
  const base = (req.baseUrl ?? '').toLowerCase();
  if (base.trim() === '') return { ok: false, error: 'base URL is required' };
  if (base.includes('api.openai.com')) {
    return { ok: true, models: ['gpt-4o-mini', 'gpt-4o', 'gpt-4.1-mini', 'o4-mini'] };
  }
  if (base.includes('localhost') || base.includes('127.0.0.1')) {
    return { ok: true, models: ['mistral:7b', 'mistral-nemo:12b', 'codestral:22b'] };
  }
  return { ok: true, models: ['demo-model-a', 'demo-model-b'] };
}

export function modelsInstalled(s: FakeState): ModelsInstalledResult {
  return {
    ok: true,
    available: s.opts.modelsAvailable ?? true,
    models: [...s.installedModels].map((name) => ({ name })),
  };
}

/**
 * Delivers progress frames a turn apart (or `paceMs` apart, so a person can watch and cancel);
 * an abort at any point, after the last frame included, leaves the state untouched.
 */
async function progress<T>(
  frames: T[],
  onProgress: (p: T) => void,
  signal?: AbortSignal,
  paceMs = 0,
) {
  for (const frame of frames) {
    if (signal?.aborted) throw abortError('aborted');
    onProgress({ ...frame });
    await (paceMs > 0 ? wait(paceMs, signal) : yieldTurn());
  }
  if (signal?.aborted) throw abortError('aborted');
}

export async function modelDownload(
  s: FakeState,
  ref: string,
  onProgress: (p: OCRProgress) => void,
  signal?: AbortSignal,
): Promise<void> {
  if (s.opts.modelDownloadError) throw new Error(s.opts.modelDownloadError);
  await progress<OCRProgress>(
    [
      { status: 'downloading', completed: 25, total: 100, percent: 25 },
      { status: 'downloading', completed: 75, total: 100, percent: 75 },
      { status: 'success', completed: 100, total: 100, percent: 100 },
    ],
    onProgress,
    signal,
    s.opts.modelPaceMs,
  );
  s.installedModels.add(ref);
}

export function modelDelete(s: FakeState, ref: string): void {
  if (s.opts.modelDeleteError) throw new Error(s.opts.modelDeleteError);
  s.installedModels.delete(ref);
}

export function ollamaRuntimeState(s: FakeState): OllamaRuntimeState {
  const installed = s.runtimeInstalled ?? s.opts.runtimeInstalled ?? false;
  const state: OllamaRuntimeState = { ok: true, available: true, installed };
  if (installed) state.version = OLLAMA_RUNTIME_VERSION;
  return state;
}

export async function installOllamaRuntime(
  s: FakeState,
  onProgress: (p: OllamaRuntimeProgress) => void,
  signal?: AbortSignal,
): Promise<void> {
  if (s.opts.runtimeInstallError) throw new Error(s.opts.runtimeInstallError);
  await progress<OllamaRuntimeProgress>(
    [
      { stage: 'download', completed: 50, total: 100, percent: 50 },
      { stage: 'verify' },
      { stage: 'extract' },
      { stage: 'done', message: OLLAMA_RUNTIME_VERSION },
    ],
    onProgress,
    signal,
  );
  s.runtimeInstalled = true;
}

export function setActiveLocalLlm(s: FakeState, ref: string): void {
  if (s.opts.setActiveLocalLlmError) throw new Error(s.opts.setActiveLocalLlmError);
  s.activeLocalLlmRef = ref;
}
