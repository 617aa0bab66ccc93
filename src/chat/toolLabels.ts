/** The phrase a user reads for a tool call: "Reading class ZCL_FOO" instead of "GetClass". */
export interface ToolLabel {
  verb: string;
  detail?: string;
}

interface LabelRow {
  verb: string;
  key?: string;
}

/** Canonical engine tool names, in the engine catalogue's order. */
export const TOOL_LABELS: Readonly<Record<string, LabelRow>> = {
  SearchObject: { verb: 'Searching objects', key: 'query' },
  GrepObjects: { verb: 'Searching code', key: 'pattern' },
  GrepPackages: { verb: 'Searching packages', key: 'packages' },
  GetClass: { verb: 'Reading class', key: 'name' },
  GetProgram: { verb: 'Reading program', key: 'name' },
  GetFunction: { verb: 'Reading function', key: 'name' },
  GetTable: { verb: 'Reading table', key: 'table_name' },
  GetTableContents: { verb: 'Reading table rows', key: 'table_name' },
  GetPackage: { verb: 'Reading package', key: 'name' },
  GetMessages: { verb: 'Reading messages', key: 'name' },
  GetSource: { verb: 'Reading source', key: 'name' },
  GetStructure: { verb: 'Reading structure', key: 'name' },
  GetClassInfo: { verb: 'Reading class info', key: 'name' },
  RunQuery: { verb: 'Running query', key: 'sql_query' },
  FindReferences: { verb: 'Finding references', key: 'object_uri' },
  GetCallersOf: { verb: 'Finding callers', key: 'name' },
  GetCalleesOf: { verb: 'Finding callees', key: 'name' },
  GetContext: { verb: 'Reading context', key: 'name' },
  CheckBoundaries: { verb: 'Checking boundaries', key: 'name' },
  GetAPIReleaseState: { verb: 'Checking API release state', key: 'object_uri' },
  RunATCCheck: { verb: 'Running ATC check', key: 'name' },
  RunUnitTests: { verb: 'Running unit tests', key: 'name' },
  SyntaxCheck: { verb: 'Checking syntax', key: 'name' },
  ListTraces: { verb: 'Listing traces' },
  GetTrace: { verb: 'Reading trace', key: 'name' },
  ListSQLTraces: { verb: 'Listing SQL traces' },
  ListDumps: { verb: 'Listing dumps' },
  GetDump: { verb: 'Reading dump', key: 'name' },
  EditSource: { verb: 'Editing source', key: 'name' },
  WriteProgram: { verb: 'Writing program', key: 'name' },
  WriteClass: { verb: 'Writing class', key: 'name' },
  WriteSource: { verb: 'Writing source', key: 'name' },
  Activate: { verb: 'Activating', key: 'name' },
  CreateObject: { verb: 'Creating object', key: 'name' },
  DeleteObject: { verb: 'Deleting object', key: 'name' },
  ListTransports: { verb: 'Listing transports' },
  GetTransport: { verb: 'Reading transport', key: 'transport' },
  GetSystemInfo: { verb: 'Reading system info' },
  GetFeatures: { verb: 'Reading features' },
  GetInactiveObjects: { verb: 'Finding inactive objects' },
  InspectObject: { verb: 'Inspecting object', key: 'name' },
  AnalyzeChangeImpact: { verb: 'Analyzing change impact', key: 'name' },
  ImpactTestPlan: { verb: 'Planning impact tests', key: 'name' },
  FraudAssess: { verb: 'Assessing fraud', key: 'case_id' },
  SAPModuleMap: { verb: 'Mapping SAP modules' },
  ComposeInsightReport: { verb: 'Composing insight report' },
  FitGapAnalyze: { verb: 'Running fit-gap analysis' },
  RememberFact: { verb: 'Remembering', key: 'key' },
  mind_search: { verb: 'Searching memory', key: 'query' },
};

/** Argument keys that usually hold a call's target, most telling first. */
export const DETAIL_KEYS: readonly string[] = [
  'name',
  'object_name',
  'objname',
  'table_name',
  'table',
  'program',
  'class_name',
  'class',
  'function_name',
  'function_module',
  'interface_name',
  'query',
  'pattern',
  'sql_query',
  'transport',
  'uri',
  'object_uri',
  'target',
  'package',
  'case_id',
];

export const DETAIL_MAX = 96;

type Args = Record<string, unknown>;

const isText = (v: unknown): v is string => typeof v === 'string' && v !== '';
const isObject = (v: unknown): v is Args =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

function pickDetail(args: Args | undefined, rowKey: string | undefined): string | undefined {
  if (!args) return undefined;
  let found: string | undefined;
  const keys = rowKey ? [rowKey, ...DETAIL_KEYS] : DETAIL_KEYS;
  for (const k of keys) {
    const v = Object.prototype.hasOwnProperty.call(args, k) ? args[k] : undefined;
    if (isText(v)) {
      found = v;
      break;
    }
  }
  if (found === undefined) found = Object.values(args).find(isText);
  if (found === undefined) return undefined;
  return found.length > DETAIL_MAX ? `${found.slice(0, DETAIL_MAX - 1)}…` : found;
}

function labelPlain(name: string, args: Args | undefined): ToolLabel {
  const row = Object.prototype.hasOwnProperty.call(TOOL_LABELS, name)
    ? TOOL_LABELS[name]
    : undefined;
  const verb = row ? row.verb : humanizeToolName(name);
  const detail = pickDetail(args, row?.key);
  return detail === undefined ? { verb } : { verb, detail };
}

export function describeToolCall(
  toolName: string | undefined | null,
  args?: Args | null,
): ToolLabel {
  const name = (toolName ?? '').trim() || 'tool';
  const argObj = isObject(args) ? args : undefined;
  if (name === 'SAP' || name.startsWith('SAP.')) {
    // A blank action reads as a missing one: the verb never goes empty.
    const given = argObj && typeof argObj.action === 'string' ? argObj.action.trim() : '';
    const action = given || name.slice(4).trim();
    let scan: Args | undefined;
    if (argObj) {
      const target = argObj.target;
      scan = typeof target === 'string' ? { name: target } : isObject(target) ? { ...target } : {};
      if (isObject(argObj.params)) scan = { ...scan, ...argObj.params };
    }
    const inner = labelPlain(action, scan);
    if (action === '' || inner.verb === '') return { verb: humanizeToolName(action || name) };
    return inner;
  }
  return labelPlain(name, argObj);
}

export function humanizeToolName(name: string): string {
  const spaced = name
    .replace(/[_.-]+/g, ' ')
    .replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2')
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2');
  const words = spaced.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return name;
  return words
    .map((w, i) => {
      if (i === 0) return w;
      const acronym = w.length <= 4 && w === w.toUpperCase();
      return acronym ? w : w.toLowerCase();
    })
    .join(' ');
}
