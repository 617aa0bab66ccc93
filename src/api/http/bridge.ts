import type { BridgeClient } from '../client';
import type {
  CallResponse,
  ConnectResult,
  EffectiveToolsView,
  StateResponse,
  StreamEvent,
  SystemStatus,
  SystemSummary,
} from '../types';
import { toWebSocketUrl } from '../base';
import {
  bodyJSON,
  type Core,
  errorText,
  isObject,
  list,
  requestJSON,
  requestShaped,
  requestVoid,
  send,
} from './core';
import { normaliseEngine, normalisePersonas, normaliseState } from '../normalise';

export const CONNECT_TRANSPORT_MESSAGE =
  'Could not reach the local Brask service. The connect request did not reach the backend (often a blocked CORS preflight or the Brask process is not running).';

export function bridgeSurface(core: Core): BridgeClient {
  return {
    getState: () =>
      requestShaped<StateResponse>(core, 'GET', '/api/state', { label: 'state' }, normaliseState),

    async getPersonas() {
      const body = await requestJSON<unknown>(core, 'GET', '/api/personas', {
        label: 'personas',
      });
      return normalisePersonas(isObject(body) ? body.personas : undefined);
    },

    getTools: (scope) =>
      requestJSON<EffectiveToolsView>(
        core,
        'GET',
        '/api/tools',
        { label: 'tools' },
        {
          query: { scope },
        },
      ),

    async call(req) {
      const res = await send(core, 'POST', '/api/request', { json: req });
      const body = await bodyJSON(res);
      const out: CallResponse = isObject(body)
        ? { ...(body as Partial<CallResponse>), ok: body.ok === true }
        : { ok: false };
      if (res.status === 503 && !errorText(body)) out.error = 'engine unavailable';
      return out;
    },

    async shutdown() {
      const res = await send(core, 'POST', '/api/shutdown');
      await res.body?.cancel().catch(() => undefined);
    },

    subscribe(onEvent) {
      const WS = core.WebSocket ?? (globalThis.WebSocket as unknown as Core['WebSocket']);
      if (!WS) return () => undefined;
      let ws: InstanceType<NonNullable<Core['WebSocket']>>;
      try {
        ws = new WS(toWebSocketUrl(core.base, '/ws'));
      } catch {
        // An unusable address: no socket, nothing to close.
        return () => undefined;
      }
      let open = true;
      ws.onmessage = (ev) => {
        if (!open) return;
        const raw = typeof ev.data === 'string' ? ev.data : String(ev.data);
        let frame: unknown;
        try {
          frame = JSON.parse(raw);
        } catch {
          return;
        }
        if (!isObject(frame)) return;
        // A state frame drives the status chip; one with an unreadable engine carries no state.
        const out = { ...frame } as unknown as StreamEvent;
        if ('state' in frame) {
          const state = normaliseEngine(frame.state);
          if (state) out.state = state;
          else delete out.state;
        }
        onEvent(out);
      };
      ws.onerror = () => undefined;
      return () => {
        if (!open) return;
        open = false;
        ws.onmessage = null;
        ws.close();
      };
    },

    async getSystems() {
      const body = await requestJSON<unknown>(core, 'GET', '/api/systems', { label: 'systems' });
      const obj = isObject(body) ? body : {};
      const systems = list<SystemSummary>(obj.systems);
      return typeof obj.notice === 'string' && obj.notice !== ''
        ? { systems, notice: obj.notice }
        : { systems };
    },

    async connectSystem(options) {
      let res: Response;
      try {
        res = await send(core, 'POST', '/api/systems/connect', { json: options ?? {} });
      } catch {
        return { ok: false, transport: true, error: CONNECT_TRANSPORT_MESSAGE };
      }
      const body = await bodyJSON(res);
      if (!isObject(body)) return { ok: false };
      return { ...(body as Partial<ConnectResult>), ok: body.ok === true };
    },

    async getSystemsStatus() {
      const body = await requestJSON<unknown>(core, 'GET', '/api/systems/status', {
        label: 'systems status',
      });
      return list<SystemStatus>(body);
    },

    setPersona: (personaId) =>
      requestVoid(
        core,
        'POST',
        '/api/persona',
        { label: 'switch persona', bridgeText: true },
        {
          json: { personaId },
        },
      ),
  };
}
