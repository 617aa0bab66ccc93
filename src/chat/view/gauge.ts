import type { Attachment, ChatTurn } from '../../api';
import {
  calibratedEstimate,
  contextWindow,
  estimateTokens,
  messageTokens,
  utf8Length,
} from '../../contextTokens';
import { prefixFold } from '../../kit';
import { inHistory } from './request';

export interface GaugeInput {
  turns: readonly ChatTurn[];
  draft: string;
  attachments: readonly Attachment[];
  /** The valid per-chat override; ignored while a local model is chosen. */
  override: string;
  localRef: string;
  providerModel: string;
  ratio: number;
  /** `turnFigures(turns)`, when the caller keeps it between keystrokes. */
  figures?: TurnFigures;
}

export interface GaugeFigures {
  modelId: string;
  window: number;
  calibrated: boolean;
  tokens: number;
  usage?: { prompt: number; completion: number; total: number };
}

/** What the gauge needs of the turns; it changes only when the turns do. */
export interface TurnFigures {
  historyTokens: number;
  lastEstimate?: ChatTurn['promptEstimate'];
  usage?: { prompt: number; completion: number; total: number };
}

// A turn's share of the history estimate, kept per turn object.
const turnTokenCache = new WeakMap<ChatTurn, number>();

function turnTokens(t: ChatTurn): number {
  let n = turnTokenCache.get(t);
  if (n === undefined) {
    n = inHistory(t) ? messageTokens(t.content) : 0;
    turnTokenCache.set(t, n);
  }
  return n;
}

const REQUEST_TOKENS = estimateTokens([]);

interface FiguresFold {
  historyTokens: number;
  lastEstimate?: ChatTurn['promptEstimate'];
  usage?: TurnFigures['usage'];
}

// Folded turn by turn and kept per prefix: a streaming reply replaces only the last turn, so
// the rest of a long chat is neither measured nor even visited again.
const foldFigures = prefixFold<ChatTurn, FiguresFold>(
  (acc, t) => {
    let usage = acc.usage;
    if (t.usage) {
      const u = usage ?? { prompt: 0, completion: 0, total: 0 };
      usage = {
        prompt: u.prompt + (t.usage.promptTokens || 0),
        completion: u.completion + (t.usage.completionTokens || 0),
        total: u.total + (t.usage.totalTokens || 0),
      };
    }
    return {
      historyTokens: acc.historyTokens + turnTokens(t),
      lastEstimate: t.promptEstimate ?? acc.lastEstimate,
      usage,
    };
  },
  { historyTokens: 0, lastEstimate: undefined, usage: undefined },
);

export function turnFigures(turns: readonly ChatTurn[]): TurnFigures {
  const f = foldFigures(turns);
  return {
    historyTokens: REQUEST_TOKENS + f.historyTokens,
    lastEstimate: f.lastEstimate,
    usage: f.usage,
  };
}

/** UTF-8 bytes the attachments' text adds to the draft's message, each on a line of its own. */
export function attachmentBytes(attachments: readonly Attachment[]): number {
  let bytes = 0;
  for (const a of attachments) if (a.text) bytes += 1 + utf8Length(a.text);
  return bytes;
}

/**
 * All the gauge's figure takes from the draft, given `attachmentBytes`: the estimate counts
 * the bytes of draft and attachments by fours, so most keys do not change it.
 */
export function draftQuarters(draft: string, extraBytes: number): number {
  return Math.ceil((utf8Length(draft) + extraBytes) / 4);
}

/** The context gauge's figures as the conversation would stand if the draft were sent now. */
export function gaugeInputs(i: GaugeInput): GaugeFigures {
  const modelId = i.override && !i.localRef ? i.override : i.providerModel || '';
  const f = i.figures ?? turnFigures(i.turns);
  const last = f.lastEstimate;
  const window = last && last.contextWindow > 0 ? last.contextWindow : contextWindow(modelId);
  let tokens = 0;
  if (window > 0) {
    const draft = [
      i.draft,
      ...i.attachments.filter((a) => a.text).map((a) => a.text as string),
    ].join('\n');
    // The same sum as estimating history plus one user message of the draft.
    const raw = f.historyTokens + messageTokens(draft);
    tokens = calibratedEstimate(raw, i.ratio);
  }
  const out: GaugeFigures = { modelId, window, calibrated: last !== undefined, tokens };
  if (f.usage) out.usage = f.usage;
  return out;
}
