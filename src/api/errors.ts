// Error model of the bridge client. A request that never reached the bridge is
// a TransportError only where callers must tell it apart (saving settings and
// detecting the smart-card module); elsewhere the web view's own error passes.

export const TRANSPORT_ERROR_MESSAGE =
  'Could not reach the local Brask service (transport error). The request did not reach the backend.';

export class TransportError extends Error {
  readonly kind = 'transport' as const;

  /** `cause` keeps the web view's own failure for diagnosis. */
  constructor(message: string = TRANSPORT_ERROR_MESSAGE, cause?: unknown) {
    super(message, cause === undefined ? undefined : { cause });
    this.name = 'TransportError';
  }
}

/** True for a TransportError, also one from another copy of this module. */
export function isTransportError(err: unknown): err is TransportError {
  return (
    err instanceof TransportError ||
    (typeof err === 'object' && err !== null && (err as { kind?: unknown }).kind === 'transport')
  );
}

/** A non-2xx answer of the bridge: the message and the HTTP status. */
export class BridgeHttpError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'BridgeHttpError';
    this.status = status;
  }
}

export class KBError extends BridgeHttpError {
  constructor(message: string, status: number) {
    super(message, status);
    this.name = 'KBError';
  }
}

export class MindError extends BridgeHttpError {
  constructor(message: string, status: number) {
    super(message, status);
    this.name = 'MindError';
  }
}

export class ConnectorsError extends BridgeHttpError {
  constructor(message: string, status: number) {
    super(message, status);
    this.name = 'ConnectorsError';
  }
}

export class ProjectError extends BridgeHttpError {
  constructor(message: string, status: number) {
    super(message, status);
    this.name = 'ProjectError';
  }
}

export class DashboardError extends BridgeHttpError {
  constructor(message: string, status: number) {
    super(message, status);
    this.name = 'DashboardError';
  }
}

export class FlowError extends BridgeHttpError {
  constructor(message: string, status: number) {
    super(message, status);
    this.name = 'FlowError';
  }
}

export class BriefError extends BridgeHttpError {
  constructor(message: string, status: number) {
    super(message, status);
    this.name = 'BriefError';
  }
}

/** True for an abort of a fetch or stream by its signal. */
export function isAbortError(err: unknown): boolean {
  return (
    typeof err === 'object' && err !== null && (err as { name?: unknown }).name === 'AbortError'
  );
}
