// Masked secrets arrive from the bridge with "•" in them; sending such a value back keeps
// the stored secret. A stored secret belongs to the host it was saved for, so when the
// address changes the masked value is dropped and the user re-types it for the new host.
export const MASK_CHAR = '•';
export const SAVED_SUFFIX = '(saved — re-type to replace)';
export const RETYPE_SUFFIX = '(re-type for the new address)';

export function isMasked(v: string | undefined | null): boolean {
  return typeof v === 'string' && v.includes(MASK_CHAR);
}

/** Host and port of an address, lower-cased; the trimmed text when it does not parse. */
export function hostOf(url: string | undefined | null): string {
  const t = (url ?? '').trim().toLowerCase();
  if (!t) return '';
  try {
    const u = new URL(t.includes('://') ? t : `https://${t}`);
    return u.host;
  } catch {
    return t;
  }
}

export function hostChanged(before: string | undefined, after: string | undefined): boolean {
  return hostOf(before) !== hostOf(after);
}

/**
 * The forms in which a bridge may echo a secret: as typed, percent-encoded (as
 * a URL component, as a URL, as a form value with "+" for blanks) in either
 * case of hex digits. Longest first, so no shorter form leaves a remainder.
 */
function echoForms(secret: string): string[] {
  const forms = new Set<string>([secret]);
  for (const enc of [encodeURIComponent(secret), encodeURI(secret)]) {
    forms.add(enc);
    forms.add(enc.replace(/%[0-9A-F]{2}/g, (m) => m.toLowerCase()));
    forms.add(enc.replace(/%20/g, '+'));
  }
  return [...forms].sort((a, b) => b.length - a.length);
}

/** Replace any of the given plain secrets found in a message, so error texts never echo them. */
export function redactSecrets(msg: string, secrets: (string | undefined | null)[]): string {
  let out = msg;
  for (const s of secrets) {
    const t = (s ?? '').trim();
    if (t.length < 4 || isMasked(t)) continue;
    for (const form of echoForms(t)) out = out.split(form).join('••••');
  }
  return out;
}

/** The note after a secret field's label: saved and masked, or dropped for a new host. */
export function secretSuffix(value: string | undefined, retype: boolean): string {
  if (isMasked(value)) return ` ${SAVED_SUFFIX}`;
  if (retype && !value) return ` ${RETYPE_SUFFIX}`;
  return '';
}

/** A masked secret is kept only while the address stays on the host it was saved for. */
export function secretForAddress(
  before: string | undefined,
  after: string | undefined,
  secret: string | undefined,
): string | undefined {
  return isMasked(secret) && hostChanged(before, after) ? '' : secret;
}
