import type { Attachment, ChatTurn } from '../../api';
import { calibratedEstimate, contextWindow, estimateTokens } from '../../contextTokens';
import { historyFrom } from './request';

export interface GaugeInput {
  turns: readonly ChatTurn[];
  draft: string;
  attachments: readonly Attachment[];
  /** The valid per-chat override; ignored while a local model is chosen. */
  override: string;
  localRef: string;
  providerModel: string;
  ratio: number;
}

export interface GaugeFigures {
  modelId: string;
  window: number;
  calibrated: boolean;
  tokens: number;
  usage?: { prompt: number; completion: number; total: number };
}

/** The context gauge's figures as the conversation would stand if the draft were sent now. */
export function gaugeInputs(i: GaugeInput): GaugeFigures {
  const modelId = i.override && !i.localRef ? i.override : i.providerModel || '';
  let last: ChatTurn['promptEstimate'];
  let usage: GaugeFigures['usage'];
  for (const t of i.turns) {
    if (t.promptEstimate) last = t.promptEstimate;
    if (t.usage) {
      usage ??= { prompt: 0, completion: 0, total: 0 };
      usage.prompt += t.usage.promptTokens || 0;
      usage.completion += t.usage.completionTokens || 0;
      usage.total += t.usage.totalTokens || 0;
    }
  }
  const window = last && last.contextWindow > 0 ? last.contextWindow : contextWindow(modelId);
  let tokens = 0;
  if (window > 0) {
    const draft = [
      i.draft,
      ...i.attachments.filter((a) => a.text).map((a) => a.text as string),
    ].join('\n');
    const raw = estimateTokens([...historyFrom(i.turns), { role: 'user', content: draft }]);
    tokens = calibratedEstimate(raw, i.ratio);
  }
  const out: GaugeFigures = { modelId, window, calibrated: last !== undefined, tokens };
  if (usage) out.usage = usage;
  return out;
}
