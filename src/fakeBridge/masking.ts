import type { FileSettings } from '../api';
import { clone } from './util';

export const MASK = '••••';

/**
 * Masks a stored secret for display. Short values are hidden whole: keeping four trailing
 * characters of a 5- to 7-character secret would show nearly all of it.
 */
export function maskSecret(value: string | undefined): string {
  const v = value ?? '';
  if (v === '') return '';
  if (v.length < 12) return MASK;
  return `${v.slice(0, Math.min(3, v.length - 4))}${MASK}${v.slice(-4)}`;
}

export function isMasked(value: string | undefined): boolean {
  return (value ?? '').includes('•');
}

/** A masked copy of a stored document: provider keys, connector tokens, header values, SAP passwords. */
export function maskSettings(stored: FileSettings): FileSettings {
  const out = clone(stored);
  out.providers = (out.providers ?? []).map((p) => ({
    ...p,
    apiKey: maskSecret(p.apiKey),
    customHeaders: p.customHeaders
      ? p.customHeaders.map((h) => ({ ...h, value: maskSecret(h.value) }))
      : p.customHeaders,
  }));
  if (out.connectors) {
    out.connectors = out.connectors.map((c) => ({
      ...c,
      token: c.token === undefined ? undefined : maskSecret(c.token),
      headers: c.headers ? c.headers.map((h) => ({ ...h, value: maskSecret(h.value) })) : c.headers,
    }));
  }
  if (out.sap) {
    out.sap = {
      ...out.sap,
      systems: (out.sap.systems ?? []).map((s) => ({ ...s, password: maskSecret(s.password) })),
    };
  }
  return out;
}

const headerKey = (h: { id?: string; name: string }) => (h.id ? h.id : h.name);

/**
 * The document to store for an incoming save: values that still carry the mask keep what was
 * stored for the same row; any other value, a new plain one included, is taken as sent.
 */
export function reconcileSettings(stored: FileSettings, incoming: FileSettings): FileSettings {
  const keys = new Map<string, string>();
  const headers = new Map<string, Map<string, string>>();
  for (const p of stored.providers ?? []) {
    keys.set(p.id, p.apiKey ?? '');
    const m = new Map<string, string>();
    for (const h of p.customHeaders ?? []) m.set(headerKey(h), h.value ?? '');
    headers.set(p.id, m);
  }
  const passwords = new Map<string, string>();
  for (const s of stored.sap?.systems ?? []) passwords.set(s.id, s.password ?? '');

  const next = clone(incoming);
  next.providers = (next.providers ?? []).map((p) => {
    const row = { ...p };
    if (row.customHeaders) {
      row.customHeaders = row.customHeaders.map((h) =>
        isMasked(h.value) ? { ...h, value: headers.get(p.id)?.get(headerKey(h)) ?? '' } : h,
      );
    }
    if (isMasked(row.apiKey)) row.apiKey = keys.get(p.id) ?? '';
    return row;
  });
  if (next.connectors) {
    const rows = new Map((stored.connectors ?? []).map((c) => [c.id, c]));
    next.connectors = next.connectors.map((c) => {
      const was = rows.get(c.id);
      const wasHeaders = new Map((was?.headers ?? []).map((h) => [headerKey(h), h.value ?? '']));
      return {
        ...c,
        token: isMasked(c.token) ? (was?.token ?? '') : c.token,
        headers: c.headers?.map((h) =>
          isMasked(h.value) ? { ...h, value: wasHeaders.get(headerKey(h)) ?? '' } : h,
        ),
      };
    });
  }
  const sap = next.sap ?? { systems: [] };
  next.sap = {
    ...sap,
    systems: (sap.systems ?? []).map((s) =>
      isMasked(s.password) ? { ...s, password: passwords.get(s.id) ?? '' } : s,
    ),
  };
  return next;
}
