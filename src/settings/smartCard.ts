import type { PKCS11Token, PKCS11TokensResult } from '../api';

export const SAP_SLC_DEFAULT_TOKEN_LABEL = 'Secure Login';
const SLC_FILES = [
  'libsbuspkcs11.dylib',
  'libsbuspkcs11.so',
  'sbuspkcs11.dll',
  'libsbuspkcs11.dll',
];

/** Secure Login Client modules are recognised by file name only: they must not be enumerated. */
export function isSAPSLCModulePath(path: string | undefined): boolean {
  const p = (path ?? '').trim().replace(/\\/g, '/');
  const file = p.slice(p.lastIndexOf('/') + 1).toLowerCase();
  return SLC_FILES.includes(file);
}

export const NO_TOKENS_MSG =
  'No PKCS#11 tokens are visible. Open or unlock SAP Secure Login Client and try again.';
export const NO_LABELED_TOKENS_MSG =
  'No labeled PKCS#11 tokens are visible. Open or unlock SAP Secure Login Client and try again.';
export const DISCOVERY_FAILED_MSG = 'PKCS#11 token discovery failed.';
export const MODULE_REQUIRED_MSG = 'PKCS#11 module path is required.';
export const NO_MODULE_HINT =
  'No PKCS#11 module detected — open Advanced connection settings to enter the path manually.';

export function slcDetectedMessage(label: string): string {
  return `SAP Secure Login Client detected. Using token label "${label}"; pre-connect enumeration is skipped to keep the middleware stable.`;
}

export function slcTokenLabel(current: string | undefined): string {
  return (current ?? '').trim() || SAP_SLC_DEFAULT_TOKEN_LABEL;
}

export interface TokenDiscovery {
  ok: boolean;
  msg: string;
  tokens?: PKCS11Token[];
}

const labelled = (tokens: PKCS11Token[] | undefined) => (tokens ?? []).filter((t) => t.label);

/** What a token enumeration tells the user, and the label to fill when exactly one is visible. */
export function tokenDiscoveryOutcome(res: PKCS11TokensResult): TokenDiscovery & { fill?: string } {
  if (!res.ok) return { ok: false, msg: res.error || DISCOVERY_FAILED_MSG };
  const all = res.tokens ?? [];
  const named = labelled(all);
  if (all.length === 0) return { ok: false, msg: NO_TOKENS_MSG };
  if (named.length === 0) return { ok: false, msg: NO_LABELED_TOKENS_MSG };
  if (named.length === 1) {
    return {
      ok: true,
      msg: 'Found 1 token label. Token label filled.',
      tokens: named,
      fill: named[0]!.label,
    };
  }
  return {
    ok: true,
    msg: `Found ${named.length} token labels. Choose the matching token label below.`,
    tokens: named,
  };
}

/** Empty when the wanted label is visible (exact match), else the failure to show. */
export function preflightOutcome(res: PKCS11TokensResult, wanted: string): TokenDiscovery | null {
  if (!res.ok)
    return { ok: false, msg: res.error || DISCOVERY_FAILED_MSG, tokens: res.tokens ?? [] };
  const all = res.tokens ?? [];
  const named = labelled(all);
  if (named.some((t) => t.label === wanted)) return null;
  const msg =
    all.length === 0
      ? NO_TOKENS_MSG
      : named.length === 0
        ? NO_LABELED_TOKENS_MSG
        : `PKCS#11 token label "${wanted}" is not visible. Use Discover token labels and select one of the visible labels.`;
  return { ok: false, msg, tokens: named };
}

export function tokenButtonText(t: PKCS11Token): string {
  return t.serial ? `${t.label} (${t.serial})` : t.label;
}
