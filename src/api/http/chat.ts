import type { ProductClient } from '../client';
import type {
  Attachment,
  BugReportBundle,
  ChatCompactView,
  FitGapAnalyzeResult,
  OCRTextResult,
} from '../types';
import { frameJSON, readSSE } from '../sse';
import { normaliseChatEvent } from '../normalise';
import {
  answerJSON,
  bodyJSON,
  type Core,
  errorText,
  failure,
  invalidAnswer,
  isObject,
  requestJSON,
  send,
} from './core';
import { isEventStream } from './models';

type ChatOps = Pick<
  ProductClient,
  'agentFitGap' | 'uploadFile' | 'ocrAttachmentText' | 'chat' | 'compactChat' | 'createBugReport'
>;

const BUG_REPORT_REQUIRED = ['reportId', 'generatedAt', 'logs', 'stats'] as const;

/** Validates and normalises a bug-report answer; lists the bridge sent as null read as empty. */
export function normaliseBugReport(body: unknown): BugReportBundle {
  if (!isObject(body)) throw new Error('bug report: invalid response');
  for (const field of BUG_REPORT_REQUIRED) {
    // A null list reads as empty; any other null field is as good as missing.
    const v = body[field];
    if (v === undefined || (v === null && field !== 'logs')) {
      throw new Error(`bug report: missing ${field}`);
    }
  }
  return {
    ...(body as unknown as BugReportBundle),
    logs: Array.isArray(body.logs) ? (body.logs as BugReportBundle['logs']) : [],
    redactions: Array.isArray(body.redactions) ? (body.redactions as unknown[]) : [],
  };
}

export function chatSurface(core: Core): ChatOps {
  return {
    agentFitGap: (req) =>
      requestJSON<FitGapAnalyzeResult>(
        core,
        'POST',
        '/api/agent/fit-gap',
        { label: 'agent fit-gap', bridgeText: true },
        { json: req },
      ),

    async uploadFile(file) {
      const form = new FormData();
      form.append('file', file, file.name);
      const res = await send(core, 'POST', '/api/upload', { body: form });
      const fail = { label: 'upload' };
      if (!res.ok) throw await failure(res, fail);
      const body = await answerJSON(res, fail);
      const att = isObject(body) ? body.attachment : undefined;
      // A 2xx without a named attachment is no upload: a nameless chip would be sent as {}.
      if (!isObject(att) || typeof att.name !== 'string' || att.name === '')
        throw invalidAnswer(fail, res.status);
      return att as unknown as Attachment;
    },

    ocrAttachmentText: (id) =>
      requestJSON<OCRTextResult>(
        core,
        'GET',
        '/api/attachment/text',
        { label: 'attachment text' },
        {
          query: { id },
        },
      ),

    async chat(req, onEvent, signal) {
      const res = await send(core, 'POST', '/api/chat', { json: req, signal });
      if (isEventStream(res)) {
        if (!res.body) throw new Error('chat: no response stream');
        let answer = '';
        await readSSE(
          res.body,
          (frame) => {
            const data = frameJSON(frame);
            if (!data) return;
            // Unknown kinds (and frames without an event line) change nothing.
            const event = normaliseChatEvent(frame.event, data);
            if (!event) return;
            if (event.kind === 'done') answer = event.text;
            onEvent(event);
          },
          signal,
        );
        return answer;
      }
      const type = res.headers.get('content-type') ?? '';
      const body = await bodyJSON(res, signal);
      if (isObject(body) && body.ok === false) {
        onEvent({ kind: 'error', err: errorText(body) ?? 'chat unavailable' });
        return '';
      }
      throw new Error(`chat: unexpected content-type ${type}`);
    },

    compactChat: (req) =>
      requestJSON<ChatCompactView>(
        core,
        'POST',
        '/api/chat/compact',
        {
          label: 'compact',
          bridgeText: true,
        },
        { json: req },
      ),

    async createBugReport(req, signal) {
      const res = await send(core, 'POST', '/api/bug-report', { json: req, signal });
      if (!res.ok) throw await failure(res, { label: 'bug report' }, signal);
      return normaliseBugReport(await bodyJSON(res, signal));
    },
  };
}
