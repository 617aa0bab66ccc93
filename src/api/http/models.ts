import type { ProductClient } from '../client';
import type {
  InstalledModel,
  OCRProgress,
  OllamaRuntimeProgress,
  OllamaRuntimeState,
} from '../types';
import { frameJSON, readSSE } from '../sse';
import {
  bodyJSON,
  type Core,
  errorText,
  failure,
  isObject,
  list,
  requestJSON,
  requestVoid,
  send,
} from './core';

type ModelOps = Pick<
  ProductClient,
  | 'modelsInstalled'
  | 'modelDownload'
  | 'modelDelete'
  | 'ollamaRuntimeState'
  | 'installOllamaRuntime'
  | 'uninstallOllamaRuntime'
  | 'setActiveLocalLlm'
>;

export const isEventStream = (res: Response): boolean =>
  (res.headers.get('content-type') ?? '').toLowerCase().startsWith('text/event-stream');

const errFrameText = (data: Record<string, unknown> | undefined): string | undefined => {
  const e = data?.err;
  return typeof e === 'string' && e !== '' ? e : undefined;
};

export function modelSurface(core: Core): ModelOps {
  return {
    async modelsInstalled() {
      const body = await requestJSON<unknown>(core, 'GET', '/api/models/installed', {
        label: 'models installed',
      });
      const obj = isObject(body) ? body : {};
      return {
        ok: obj.ok === true,
        available: obj.available === true,
        models: list<InstalledModel>(obj.models),
      };
    },

    async modelDownload(ref, onProgress, signal) {
      const res = await send(core, 'POST', '/api/models/download', { json: { ref }, signal });
      if (!isEventStream(res)) {
        throw new Error(errorText(await bodyJSON(res, signal)) ?? `model download: ${res.status}`);
      }
      if (!res.body) throw new Error('model download: no response stream');
      let done = false;
      let failed: Error | undefined;
      await readSSE(
        res.body,
        (frame) => {
          const data = frameJSON(frame);
          if (frame.event === 'error') {
            failed = new Error(errFrameText(data) ?? 'model download failed');
            return true;
          }
          if (frame.event === 'done') {
            done = true;
            return true;
          }
          if (data && frame.event === 'progress') onProgress(data as OCRProgress);
          return false;
        },
        signal,
      );
      if (failed) throw failed;
      // A stream cut before "done" is not a finished download.
      if (!done) throw new Error('model download failed');
    },

    modelDelete: (ref) =>
      requestVoid(
        core,
        'POST',
        '/api/models/delete',
        { label: 'model delete', bridgeText: true },
        {
          json: { ref },
        },
      ),

    ollamaRuntimeState: () =>
      requestJSON<OllamaRuntimeState>(core, 'GET', '/api/ollama-runtime/state', {
        label: 'runtime state',
      }),

    async installOllamaRuntime(onProgress, signal) {
      const res = await send(core, 'POST', '/api/ollama-runtime/install', { signal });
      if (!res.ok) throw await failure(res, { label: 'runtime install', bridgeText: true }, signal);
      if (!res.body) throw new Error('runtime install: no response stream');
      let done = false;
      let failed: Error | undefined;
      await readSSE(
        res.body,
        (frame) => {
          const data = frameJSON(frame);
          if (frame.event === 'error') {
            failed = new Error(errFrameText(data) ?? 'runtime install failed');
            return true;
          }
          if (frame.event === 'done') {
            done = true;
            return true;
          }
          if (data) onProgress(data as OllamaRuntimeProgress);
          return false;
        },
        signal,
      );
      if (failed) throw failed;
      // A stream cut before "done" is not a finished install.
      if (!done) throw new Error('runtime install failed');
    },

    uninstallOllamaRuntime: () =>
      requestVoid(core, 'POST', '/api/ollama-runtime/uninstall', {
        label: 'runtime uninstall',
        bridgeText: true,
      }),

    setActiveLocalLlm: (ref) =>
      requestVoid(
        core,
        'PUT',
        '/api/local-llm',
        { label: 'set local llm', bridgeText: true },
        {
          json: { activeModelRef: ref },
        },
      ),
  };
}
