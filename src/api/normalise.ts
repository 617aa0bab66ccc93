// Shapes of bridge answers at the client boundary. The bridge is outside this
// program: whatever it sends, views only ever see the declared types. A field of
// the wrong type reads as its default; a record that cannot be made whole is
// dropped; an answer that is not the operation's shape at all is an error.
import type {
  Agent,
  AgentsResponse,
  ChatEvent,
  ChatToolInteraction,
  EngineState,
  EngineStateView,
  InviteProposal,
  JsonObject,
  PersonaSummary,
  ReadinessCheck,
  ReadinessResponse,
  Skill,
  SkillsResponse,
  StateResponse,
  ToolAttempt,
  ToolAttemptPhase,
  WorkspaceView,
} from './types';

type Rec = Record<string, unknown>;

export const isRec = (v: unknown): v is Rec =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
export const str = (v: unknown, dflt = ''): string => (typeof v === 'string' ? v : dflt);
export const optStr = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);
export const num = (v: unknown, dflt = 0): number =>
  typeof v === 'number' && Number.isFinite(v) ? v : dflt;
export const optNum = (v: unknown): number | undefined =>
  typeof v === 'number' && Number.isFinite(v) ? v : undefined;
export const optBool = (v: unknown): boolean | undefined =>
  typeof v === 'boolean' ? v : undefined;
export const strList = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
export const optStrList = (v: unknown): string[] | undefined =>
  Array.isArray(v) ? strList(v) : undefined;
export const recList = (v: unknown): Rec[] => (Array.isArray(v) ? v.filter(isRec) : []);

/**
 * Text shown in place of a value that should have been text: strings as they
 * are, numbers and booleans spelled out, objects as JSON (an error object's
 * `message` first), nothing as empty.
 */
export function asText(v: unknown): string {
  if (typeof v === 'string') return v;
  if (v === null || v === undefined) return '';
  if (typeof v === 'number' || typeof v === 'boolean') return String(v);
  if (isRec(v) && typeof v.message === 'string') return v.message;
  try {
    return JSON.stringify(v) ?? '';
  } catch {
    return String(v);
  }
}

/** Drops undefined fields, so optional fields stay absent rather than undefined. */
function compact<T extends object>(o: T): T {
  for (const k of Object.keys(o) as (keyof T)[]) if (o[k] === undefined) delete o[k];
  return o;
}

const ATTEMPT_PHASES = new Set<ToolAttemptPhase>(['clean_error', 'rewritten', 'retried']);

export function normaliseInviteProposal(v: unknown): InviteProposal | undefined {
  if (!isRec(v)) return undefined;
  const id = str(v.id);
  if (id === '' || (v.kind !== 'skill' && v.kind !== 'agent')) return undefined;
  return compact<InviteProposal>({
    kind: v.kind,
    id,
    title: str(v.title) || id,
    icon: str(v.icon),
    reason: optStr(v.reason),
    confidence: optNum(v.confidence),
  });
}

export function normaliseToolAttempt(v: unknown): ToolAttempt | undefined {
  if (!isRec(v) || !ATTEMPT_PHASES.has(v.phase as ToolAttemptPhase)) return undefined;
  return compact({
    phase: v.phase as ToolAttemptPhase,
    attempt: num(v.attempt),
    cleanError: v.cleanError === undefined ? undefined : asText(v.cleanError),
    rewritten: isRec(v.rewritten) ? v.rewritten : undefined,
    ok: optBool(v.ok),
    result: v.result === undefined ? undefined : asText(v.result),
  });
}

/** A stored tool call; one without a usable id is dropped. */
export function normaliseToolInteraction(v: unknown): ChatToolInteraction | undefined {
  if (!isRec(v)) return undefined;
  const toolCallId = asText(v.toolCallId);
  if (toolCallId === '') return undefined;
  const attempts = Array.isArray(v.attempts)
    ? v.attempts.map(normaliseToolAttempt).filter((a): a is ToolAttempt => a !== undefined)
    : undefined;
  return compact({
    ...v,
    toolCallId,
    toolName: asText(v.toolName),
    args: isRec(v.args) ? v.args : undefined,
    result: v.result === undefined || v.result === null ? undefined : asText(v.result),
    isError: optBool(v.isError),
    denied: optBool(v.denied),
    systemId: optStr(v.systemId),
    attempts,
  });
}

const args = (v: unknown): JsonObject => (isRec(v) ? v : {});

/**
 * One reply frame as a declared event, or undefined for a kind this client does
 * not know (or one that cannot be made whole): such frames change nothing.
 */
export function normaliseChatEvent(kind: string, d: Rec): ChatEvent | undefined {
  switch (kind) {
    case 'meta':
      return compact({
        kind,
        personaId: str(d.personaId),
        scope: str(d.scope),
        model: str(d.model),
        skillIds: optStrList(d.skillIds),
        agentIds: optStrList(d.agentIds),
        systemIds: optStrList(d.systemIds),
        autoActivatedSkill:
          isRec(d.autoActivatedSkill) && str(d.autoActivatedSkill.id) !== ''
            ? compact({
                id: str(d.autoActivatedSkill.id),
                title: str(d.autoActivatedSkill.title) || str(d.autoActivatedSkill.id),
                icon: str(d.autoActivatedSkill.icon),
                reason: optStr(d.autoActivatedSkill.reason),
                confidence: optNum(d.autoActivatedSkill.confidence),
              })
            : undefined,
        autoSkillSkip:
          isRec(d.autoSkillSkip) && typeof d.autoSkillSkip.source === 'string'
            ? compact({
                source: d.autoSkillSkip.source,
                confidence: optNum(d.autoSkillSkip.confidence),
                reason: optStr(d.autoSkillSkip.reason),
              })
            : undefined,
      });
    case 'assistant':
      return { kind, text: asText(d.text), step: num(d.step) };
    case 'tool_call': {
      const toolCallId = asText(d.toolCallId);
      if (toolCallId === '') return undefined;
      return compact({
        kind,
        toolCallId,
        toolName: asText(d.toolName),
        arguments: args(d.arguments),
        step: num(d.step),
        systemId: optStr(d.systemId),
      });
    }
    case 'tool_result':
      return compact({
        kind,
        toolCallId: asText(d.toolCallId),
        toolName: asText(d.toolName),
        result: asText(d.result),
        isError: d.isError === true,
        denied: d.denied === true,
        step: num(d.step),
        systemId: optStr(d.systemId),
      });
    case 'tool_attempt': {
      const attempt = normaliseToolAttempt(d);
      if (!attempt) return undefined;
      return compact({
        kind,
        toolCallId: asText(d.toolCallId),
        ...attempt,
        systemId: optStr(d.systemId),
      });
    }
    case 'done':
      return { kind, text: asText(d.text), steps: num(d.steps) };
    case 'plan_proposed':
      return { kind, text: asText(d.text), step: num(d.step) };
    case 'invite_proposed': {
      const proposal = normaliseInviteProposal(d.proposal);
      if (!proposal) return undefined;
      return compact({ kind, proposal, step: optNum(d.step) });
    }
    case 'compacted':
      return {
        kind,
        phase: str(d.phase),
        beforeTokens: num(d.beforeTokens),
        afterTokens: num(d.afterTokens),
        budget: num(d.budget),
        recovered: d.recovered === true,
      };
    case 'usage':
      return compact({
        kind,
        promptTokens: num(d.promptTokens),
        completionTokens: num(d.completionTokens),
        totalTokens: num(d.totalTokens),
        step: optNum(d.step),
      });
    case 'prompt_estimate':
      return {
        kind,
        tokens: num(d.tokens),
        contextWindow: num(d.contextWindow),
        model: str(d.model),
      };
    case 'error':
      return { kind, err: asText(d.err) || 'The reply failed.' };
    default:
      return undefined;
  }
}

const ENGINE_STATES = new Set<EngineState>([
  'ready',
  'unavailable',
  'restarting',
  'stopped',
  'cold',
]);

export function normaliseEngine(v: unknown): EngineStateView | undefined {
  if (!isRec(v) || !ENGINE_STATES.has(v.state as EngineState)) return undefined;
  return compact({
    state: v.state as EngineState,
    personaId: str(v.personaId),
    workspaceId: str(v.workspaceId),
    startupError: optStr(v.startupError),
    sidecarBinary: optStr(v.sidecarBinary),
  });
}

export function normalisePersonas(v: unknown): PersonaSummary[] {
  return recList(v)
    .filter((p) => str(p.id) !== '')
    .map((p) => ({
      ...p,
      id: str(p.id),
      displayName: str(p.displayName) || str(p.id),
      description: str(p.description),
      panels: strList(p.panels),
      scopes: strList(p.scopes),
      safetyLabel: str(p.safetyLabel),
      readOnly: p.readOnly === true,
      guardedWrite: p.guardedWrite === true,
    }));
}

/** The engine state answer; without a readable engine it is no answer at all (undefined). */
export function normaliseState(body: unknown): StateResponse | undefined {
  const engine = isRec(body) ? normaliseEngine(body.engine) : undefined;
  if (!isRec(body) || !engine) return undefined;
  const ws = isRec(body.workspace) ? body.workspace : {};
  const workspace: WorkspaceView = compact({
    ...ws,
    id: str(ws.id),
    name: optStr(ws.name),
    root: optStr(ws.root),
    systems: Array.isArray(ws.systems)
      ? recList(ws.systems).map((s) =>
          compact({
            sid: str(s.sid),
            client: str(s.client),
            alias: optStr(s.alias),
            folder: str(s.folder),
            credential: str(s.credential),
            env: optStr(s.env),
          }),
        )
      : undefined,
  });
  return { engine, workspace, personas: normalisePersonas(body.personas) };
}

const READINESS_ACTIONS = new Set(['retry', 'select-system', 'open-settings']);

/** A readiness answer; undefined when it is not an object. */
export function normaliseReadiness(body: unknown): ReadinessResponse | undefined {
  if (!isRec(body)) return undefined;
  const checks: ReadinessCheck[] = recList(body.checks).map((c) =>
    compact({
      id: str(c.id),
      label: str(c.label) || str(c.id),
      status: str(c.status),
      message: asText(c.message),
      action: READINESS_ACTIONS.has(c.action as string)
        ? (c.action as ReadinessCheck['action'])
        : undefined,
    }),
  );
  return { overall: str(body.overall), message: asText(body.message), checks };
}

function catalogueEntries(v: unknown): Rec[] {
  return recList(v).filter((e) => str(e.id) !== '');
}

function skill(e: Rec): Skill {
  const id = str(e.id);
  return {
    ...e,
    id,
    title: str(e.title) || id,
    description: str(e.description),
    icon: str(e.icon),
    domain: str(e.domain),
  };
}

function agent(e: Rec): Agent {
  const id = str(e.id);
  return compact({
    ...e,
    id,
    title: str(e.title) || id,
    description: str(e.description),
    icon: str(e.icon),
    category: str(e.category),
    persona: optStr(e.persona),
  });
}

function grouped<T>(v: unknown, make: (e: Rec) => T): Record<string, T[]> {
  const out: Record<string, T[]> = {};
  if (!isRec(v)) return out;
  for (const [k, items] of Object.entries(v)) out[k] = catalogueEntries(items).map(make);
  return out;
}

/** A catalogue sent as null reads as empty; entries without an id are dropped. */
export function normaliseSkills(body: unknown): SkillsResponse {
  const b = isRec(body) ? body : {};
  return {
    skills: catalogueEntries(b.skills).map(skill),
    domains: strList(b.domains),
    byDomain: grouped(b.byDomain, skill),
  };
}

export function normaliseAgents(body: unknown): AgentsResponse {
  const b = isRec(body) ? body : {};
  return {
    agents: catalogueEntries(b.agents).map(agent),
    categories: strList(b.categories),
    byCategory: grouped(b.byCategory, agent),
  };
}

/**
 * Whether a chat-tree answer is a tree at all. Anything else (an error object,
 * null, a tree whose workspaces are not a list) is a failed load and must never
 * be taken for a first run, or the seed tree would be saved over the history.
 */
export function isChatTreeAnswer(body: unknown): boolean {
  return isRec(body) && Array.isArray(body.workspaces);
}
