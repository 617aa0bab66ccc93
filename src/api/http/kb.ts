import type { DocLibClient, KBClient, NotesClient } from '../client';
import type {
  DocLibDocument,
  DocLibSearchHit,
  DocLibStatus,
  KBAgents,
  KBDoc,
  KBDocSummary,
  KBQueryResponse,
  KBState,
  Note,
  NoteSummary,
} from '../types';
import { KBError } from '../errors';
import { type Core, type Failure, isObject, list, requestJSON, requestVoid, seg } from './core';

const kb = (label: string, bridgeText = false): Failure => ({ label, bridgeText, as: KBError });

export function kbSurface(core: Core): KBClient {
  return {
    kbState: (scope) =>
      requestJSON<KBState>(core, 'GET', '/api/kb/state', kb('kb state', true), {
        query: { scope },
      }),
    kbSync: (req) =>
      requestJSON<KBState>(core, 'POST', '/api/kb/sync', kb('kb sync', true), { json: req }),
    kbQuery: (req) =>
      requestJSON<KBQueryResponse>(core, 'POST', '/api/kb/query', kb('kb query', true), {
        json: req,
      }),
    async kbDocs(scope) {
      const body = await requestJSON<unknown>(core, 'GET', '/api/kb/docs', kb('kb docs'), {
        query: { scope },
      });
      return list<KBDocSummary>(body);
    },
    kbDoc: (scope, name) =>
      requestJSON<KBDoc>(core, 'GET', '/api/kb/doc', kb('kb doc'), { query: { scope, name } }),
    kbAgents: (scope) =>
      requestJSON<KBAgents>(core, 'GET', '/api/kb/agents', kb('kb agents'), { query: { scope } }),
  };
}

export function doclibSurface(core: Core): DocLibClient {
  return {
    async doclibList() {
      return list<DocLibDocument>(
        await requestJSON<unknown>(core, 'GET', '/api/doclib', kb('doclib list')),
      );
    },
    doclibUpload(file) {
      const form = new FormData();
      form.append('file', file, file.name);
      return requestJSON<DocLibDocument>(core, 'POST', '/api/doclib', kb('doclib upload'), {
        body: form,
      });
    },
    doclibGet: (id, preview) =>
      requestJSON<DocLibDocument>(core, 'GET', `/api/doclib/item/${seg(id)}`, kb('doclib get'), {
        query: { preview: preview ? 1 : undefined },
      }),
    doclibDelete: (id) =>
      requestVoid(core, 'DELETE', `/api/doclib/item/${seg(id)}`, kb('doclib delete')),
    async doclibSearch(query, limit) {
      const body = await requestJSON<unknown>(
        core,
        'POST',
        '/api/doclib/search',
        kb('doclib search'),
        { json: { query, limit } },
      );
      return list<DocLibSearchHit>(isObject(body) ? body.hits : undefined);
    },
    doclibStatus: () =>
      requestJSON<DocLibStatus>(core, 'GET', '/api/doclib/status', kb('doclib status')),
  };
}

export function notesSurface(core: Core): NotesClient {
  return {
    async sessionNotes(chatId) {
      const body = await requestJSON<unknown>(
        core,
        'GET',
        '/api/session-notes',
        kb('session notes'),
        { query: { chatId } },
      );
      return list<NoteSummary>(isObject(body) ? body.notes : undefined);
    },
    sessionNote: (chatId, name) =>
      requestJSON<Note>(core, 'GET', '/api/session-note', kb('session note'), {
        query: { chatId, name },
      }),
    deleteSessionNote: (chatId, name) =>
      requestVoid(core, 'DELETE', '/api/session-note', kb('delete session note'), {
        query: { chatId, name },
      }),
  };
}
