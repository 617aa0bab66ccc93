import type { Client } from '../client';
import { resolveBridgeBase } from '../base';
import type { Core, WebSocketFactory } from './core';
import { bridgeSurface } from './bridge';
import { chatSurface } from './chat';
import { codingSurface } from './coding';
import { connectorsSurface } from './connectors';
import { dashboardSurface } from './dashboard';
import { debugSurface } from './debug';
import { doclibSurface, kbSurface, notesSurface } from './kb';
import { mindSurface } from './mind';
import { modelSurface } from './models';
import { settingsSurface } from './product';
import { briefSurface, projectSurface } from './project';
import { triageSurface } from './triage';

export interface HttpBridgeClientOptions {
  /** Base URL of the bridge; resolveBridgeBase() when absent. */
  base?: string;
  /** The fetch to use; the page's own by default. */
  fetch?: typeof fetch;
  /** The WebSocket constructor; the page's own by default. */
  WebSocket?: WebSocketFactory;
  /** Timers of the stream back-off; the page's own by default. */
  setTimeout?: (fn: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
}

// The class gets its operations from the surface modules; `surfaces` below is
// typed as Client, so a missing operation fails to compile.
// eslint-disable-next-line @typescript-eslint/no-empty-object-type, @typescript-eslint/no-unsafe-declaration-merging
export interface HttpBridgeClient extends Client {}

/** The bridge client over HTTP, server-sent events and one WebSocket. */
// eslint-disable-next-line @typescript-eslint/no-unsafe-declaration-merging
export class HttpBridgeClient implements Client {
  readonly base: string;

  constructor(opts: HttpBridgeClientOptions = {}) {
    this.base = (opts.base ?? resolveBridgeBase()).replace(/\/+$/, '');
    const fetchImpl = opts.fetch ?? ((input, init) => globalThis.fetch(input, init));
    const core: Core = {
      base: this.base,
      fetch: fetchImpl,
      WebSocket: opts.WebSocket,
      setTimeout: opts.setTimeout ?? ((fn, ms) => globalThis.setTimeout(fn, ms)),
      clearTimeout:
        opts.clearTimeout ??
        ((h) => globalThis.clearTimeout(h as ReturnType<typeof globalThis.setTimeout>)),
    };
    const surfaces: Client = {
      ...bridgeSurface(core),
      ...settingsSurface(core),
      ...modelSurface(core),
      ...chatSurface(core),
      ...kbSurface(core),
      ...doclibSurface(core),
      ...notesSurface(core),
      ...connectorsSurface(core),
      ...mindSurface(core),
      ...debugSurface(core),
      ...projectSurface(core),
      ...briefSurface(core),
      ...dashboardSurface(core),
      ...codingSurface(core),
      ...triageSurface(core),
    };
    Object.assign(this, surfaces);
  }
}
