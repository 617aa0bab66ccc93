import type { ProcessTriageClient } from '../client';
import type { ProcessTriageResult } from '../types';
import { type Core, requestJSON } from './core';

export function triageSurface(core: Core): ProcessTriageClient {
  return {
    processtriage: (req) =>
      requestJSON<ProcessTriageResult>(
        core,
        'POST',
        '/api/processtriage',
        { label: 'process triage', bridgeText: true },
        { json: req },
      ),
  };
}
