// The client's token estimate of a chat request and the context window of a
// model, used by the context gauge before the bridge reports its own count.

/** The window assumed for an empty or unknown model id. */
export const DEFAULT_CONTEXT_BUDGET = 100000;

export interface TokenMessage {
  role: 'user' | 'assistant' | 'system';
  content: string;
}

/** Priming tokens of every request. */
const REQUEST_OVERHEAD = 3;
/** Role and separator tokens of every message. */
const MESSAGE_OVERHEAD = 4;

const NON_ASCII = /[\u0080-\uffff]/;

/** UTF-8 byte length without allocating an encoded copy. */
export function utf8Length(text: string): number {
  // Most text is ASCII, one byte a character: told by one native scan.
  if (!NON_ASCII.test(text)) return text.length;
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      const n = text.charCodeAt(i + 1);
      if (n >= 0xdc00 && n <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}

/** 3, plus per message 4 and its UTF-8 byte length divided by 4, rounded up. */
export function estimateTokens(messages: readonly TokenMessage[]): number {
  let total = REQUEST_OVERHEAD;
  for (const m of messages) total += messageTokens(typeof m.content === 'string' ? m.content : '');
  return total;
}

/** One message's share of `estimateTokens`. */
export function messageTokens(content: string): number {
  return MESSAGE_OVERHEAD + Math.ceil(utf8Length(content) / 4);
}

/**
 * Context windows (tokens) by model-id prefix, from the vendors' published
 * sizes for the families the provider presets offer, plus common local models.
 * Checked in order, so a more specific prefix stands before a shorter one.
 */
export const CONTEXT_WINDOWS: readonly (readonly [prefix: string, tokens: number])[] = [
  // OpenAI
  ['gpt-5', 400000],
  ['gpt-4.1', 1047576],
  ['gpt-4o-mini', 128000],
  ['gpt-4o', 128000],
  ['gpt-4-turbo', 128000],
  ['gpt-4-32k', 32768],
  ['gpt-4', 8192],
  ['gpt-3.5-turbo', 16385],
  ['o4-mini', 200000],
  ['o3', 200000],
  ['o1-mini', 128000],
  ['o1', 200000],
  // Anthropic
  ['claude-3-5', 200000],
  ['claude-3', 200000],
  ['claude', 200000],
  // Google
  ['gemini-1.5-pro', 2097152],
  ['gemini-1.5-flash', 1048576],
  ['gemini-1.0', 32760],
  ['gemini', 1048576],
  // Local runtimes
  ['llama3.1', 131072],
  ['llama3.2', 131072],
  ['llama3', 8192],
  ['qwen2.5', 32768],
  ['mistral', 32768],
];

/** Prefix of the model value that routes chat through a local model. */
const LOCAL_PREFIX = 'local::';

/** The window of the first matching prefix, after trimming and lower-casing. */
export function contextWindow(modelId: string): number {
  let id = typeof modelId === 'string' ? modelId.trim().toLowerCase() : '';
  if (id.startsWith(LOCAL_PREFIX)) id = id.slice(LOCAL_PREFIX.length).trim();
  if (id === '') return DEFAULT_CONTEXT_BUDGET;
  for (const [prefix, tokens] of CONTEXT_WINDOWS) {
    if (id.startsWith(prefix)) return tokens;
  }
  return DEFAULT_CONTEXT_BUDGET;
}

const positive = (n: number): boolean => Number.isFinite(n) && n > 0;

/** real / estimate held within 0.25 and 4; 1 when either is not a finite number above 0. */
export function calibrateRatio(real: number, estimate: number): number {
  if (!positive(real) || !positive(estimate)) return 1;
  return Math.min(4, Math.max(0.25, real / estimate));
}

/** raw × ratio rounded, never negative; 0 for a raw that is not above 0 or a non-finite ratio. */
export function calibratedEstimate(raw: number, ratio: number): number {
  if (!positive(raw) || !Number.isFinite(ratio)) return 0;
  return Math.max(0, Math.round(raw * ratio));
}

/** The gauge label: the ratio as a whole percentage; "0%" for a negative or non-finite ratio. */
export function formatContextLabel(ratio: number): string {
  if (!Number.isFinite(ratio) || ratio < 0) return '0%';
  return `${Math.round(ratio * 100)}%`;
}
