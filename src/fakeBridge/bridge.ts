import type {
  CallRequest,
  CallResponse,
  ConnectOptions,
  ConnectResult,
  EffectiveToolsView,
  EngineState,
  EngineStateView,
  FileSettings,
  ReadinessResponse,
  StateResponse,
  StreamEvent,
  SystemsResponse,
  SystemStatus,
} from '../api';
import { maskSettings, reconcileSettings } from './masking';
import type { FakeState } from './state';
import { clone } from './util';

export const NO_SYSTEMS_NOTICE =
  'No SAP systems found. Install SAP GUI, or place a landscape file (SAPGUILandscape.xml on macOS SAP GUI for Java) where tovi reads it, then reopen the system picker.';

const engineOf = (s: FakeState): EngineState => s.opts.engineState ?? 'ready';

function engineView(s: FakeState): EngineStateView {
  return { state: engineOf(s), personaId: 'developer', workspaceId: 'ws-test' };
}

export function getState(s: FakeState): StateResponse {
  const engine: EngineStateView = engineView(s);
  if (s.opts.startupError !== undefined) engine.startupError = s.opts.startupError;
  if (s.opts.sidecarBinary !== undefined) engine.sidecarBinary = s.opts.sidecarBinary;
  return {
    engine,
    workspace: clone(s.opts.workspace) as StateResponse['workspace'],
    personas: clone(s.opts.personas ?? []),
  };
}

export function getTools(scope: string): EffectiveToolsView {
  return {
    personaId: 'developer',
    scope,
    whitelist: ['get-class', 'edit-source'],
    safetyLabel: 'guarded-write',
    readOnly: false,
  };
}

export function call(s: FakeState, req: CallRequest): CallResponse {
  s.calls.push(clone(req));
  if (s.opts.callError) throw s.opts.callError;
  if (s.opts.callResponse) return clone(s.opts.callResponse);
  return {
    ok: true,
    result: {
      RequestID: req.requestId,
      Tool: req.tool,
      Content: 'ZCL_DEMO_CLASS definition',
      IsError: false,
      Events: [],
    },
  };
}

export function emit(s: FakeState, event: StreamEvent): void {
  for (const listener of [...s.subscribers]) listener(clone(event));
}

export function setState(s: FakeState, state: EngineState): void {
  s.opts.engineState = state;
  emit(s, { kind: 'state', state: { state, personaId: 'developer', workspaceId: 'ws-test' } });
}

export function subscribe(s: FakeState, listener: (event: StreamEvent) => void): () => void {
  s.subscribers.push(listener);
  return () => {
    s.subscribers = s.subscribers.filter((l) => l !== listener);
  };
}

/** Only a caller's explicit empty list is empty: the baseline always discovers two systems. */
export function getSystems(s: FakeState): SystemsResponse {
  const systems = clone(s.opts.systems ?? []);
  return systems.length === 0 ? { systems, notice: NO_SYSTEMS_NOTICE } : { systems };
}

export function connectSystem(s: FakeState, options?: ConnectOptions): ConnectResult {
  s.lastConnectOptions = clone(options);
  if (s.opts.connectError) return { ok: false, error: s.opts.connectError };
  return { ok: true, engine: engineView(s) };
}

export function getSystemsStatus(s: FakeState): SystemStatus[] {
  const statuses = s.opts.systemStatuses;
  return (s.savedSettings.sap?.systems ?? []).map((sys) => ({
    systemId: sys.id,
    connected: statuses?.[sys.id] !== false,
  }));
}

const READY = {
  id: 'llm',
  label: 'LLM provider',
  status: 'ready',
  message: 'LLM provider is ready.',
};

export function probeReadiness(s: FakeState): ReadinessResponse {
  if (s.opts.readiness) return clone(s.opts.readiness);
  const state = engineOf(s);
  if (state !== 'ready' && state !== 'cold') {
    const down = `Brask is ${state}.`;
    return {
      overall: 'error',
      message: down,
      checks: [
        { id: 'qbr', label: 'Brask', status: 'error', message: down, action: 'retry' },
        {
          id: 'sap',
          label: 'SAP system',
          status: 'error',
          message: 'SAP check skipped because Brask is unavailable.',
          action: 'retry',
        },
        { ...READY },
      ],
    };
  }
  return {
    overall: 'ready',
    message: 'Engine ready',
    checks: [
      { id: 'qbr', label: 'Brask', status: 'ready', message: 'Brask is running.' },
      { id: 'sap', label: 'SAP system', status: 'ready', message: 'SAP system is reachable.' },
      { ...READY },
    ],
  };
}

/** The readiness answer of the unconfigured state: no SAP system chosen yet. */
export function unconfiguredSapReadiness(): ReadinessResponse {
  return {
    overall: 'error',
    message: 'No SAP system connected.',
    checks: [
      {
        id: 'qbr',
        label: 'Brask',
        status: 'error',
        message: 'No SAP system connected. Select a system to start Brask.',
        action: 'select-system',
      },
      {
        id: 'sap',
        label: 'SAP system',
        status: 'error',
        message: 'No SAP system connected.',
        action: 'select-system',
      },
      { ...READY },
    ],
  };
}

export function getSettings(s: FakeState): FileSettings {
  return maskSettings(s.savedSettings);
}

export function saveSettings(s: FakeState, incoming: FileSettings): FileSettings {
  s.savedSettings = reconcileSettings(s.savedSettings, incoming);
  return maskSettings(s.savedSettings);
}
