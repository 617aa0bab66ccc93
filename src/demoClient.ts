import type { Client, EngineState } from './api';
import { buildDemoOverrides } from './demoShowcase';
import { FakeBridgeClient, preloadDemoReplies, unconfiguredSapReadiness } from './fakeBridge';
import { whenIdle } from './kit/lazyPart';
import type { FakeBridgeOptions } from './fakeBridge';

// Not "cold": the demo bridge sends no state frames of its own, so a cold engine would
// never warm up.
const CHOOSABLE_ENGINE_STATES: readonly EngineState[] = [
  'ready',
  'unavailable',
  'restarting',
  'stopped',
];

// Slow enough to watch a model download's progress and cancel it.
export const DEMO_MODEL_PACE_MS = 700;

export const DEMO_PKCS11_MODULE = '/Library/OpenSC/lib/opensc-pkcs11.so';

function engineFrom(value: string | null): EngineState {
  return CHOOSABLE_ENGINE_STATES.find((s) => s === value) ?? 'ready';
}

/**
 * The demo bridge as the page parameters choose it: the showcase, paced replies, the engine
 * state of `engine`, an invitation with `invite=1` and the unconfigured SAP state with `sap=empty`.
 */
export function createDemoClient(params: URLSearchParams): Client {
  const sapEmpty = params.get('sap') === 'empty';
  const options: FakeBridgeOptions = {
    ...buildDemoOverrides(),
    chatPaced: true,
    modelPaceMs: DEMO_MODEL_PACE_MS,
    engineState: engineFrom(params.get('engine')),
    pkcs11Module: DEMO_PKCS11_MODULE,
    pkcs11ModuleSource: 'opensc',
  };
  if (params.get('invite') === '1') options.chatInvite = true;
  if (sapEmpty) options.readiness = unconfiguredSapReadiness();

  const client = new FakeBridgeClient(options);
  whenIdle(() => void preloadDemoReplies());
  // The discovered landscape stays, so the picker still offers systems to import.
  if (sapEmpty)
    client.savedSettings = { ...client.savedSettings, sap: { systems: [], activeId: '' } };
  return client;
}
