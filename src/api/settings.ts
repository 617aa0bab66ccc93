// Pure lookups over the settings document.
import type { FileSettings, ProviderConfig, SAPConfig, SAPSystem } from './types';

/** The auto-selection threshold when `chat.autoSkillThreshold` is absent. */
export const DEFAULT_AUTO_SKILL_THRESHOLD = 0.6;

/** The pinned release of the local-model runtime the bridge installs. */
export const OLLAMA_RUNTIME_VERSION = 'v0.12.6';

/** The row named by `activeProviderId`, else the first row, else none. */
export function activeProvider(settings?: FileSettings | null): ProviderConfig | undefined {
  const rows = settings?.providers ?? [];
  if (rows.length === 0) return undefined;
  const id = settings?.activeProviderId;
  return (id ? rows.find((p) => p.id === id) : undefined) ?? rows[0];
}

/** The system named by `activeId`, else the first system, else none. */
export function activeSAPSystem(sap?: SAPConfig | null): SAPSystem | undefined {
  const systems = sap?.systems ?? [];
  if (systems.length === 0) return undefined;
  const id = sap?.activeId;
  return (id ? systems.find((s) => s.id === id) : undefined) ?? systems[0];
}

const filled = (v: string | undefined): boolean => typeof v === 'string' && v.trim() !== '';

/**
 * Whether the engine can connect to a system: a URL, a client, a user unless a
 * client certificate signs on, and a usable sign-on (single sign-on; a client
 * certificate, from a smart card only with module path and token label; else a
 * password or a stored credential reference).
 */
export function isQbrConnectable(sys: SAPSystem): boolean {
  if (!filled(sys.url) || !filled(sys.client)) return false;
  switch (sys.authMethod) {
    case 'spnego':
      return filled(sys.user);
    case 'clientcert':
      if (sys.clientCertSource === 'pkcs11') {
        return filled(sys.clientCertPKCS11Module) && filled(sys.clientCertPKCS11TokenLabel);
      }
      return true;
    default:
      return filled(sys.user) && (filled(sys.password) || filled(sys.credentialRef));
  }
}

/** The configured systems the engine can connect to, in their order. */
export function qbrConnectableSAPSystems(sap?: SAPConfig | null): SAPSystem[] {
  return (sap?.systems ?? []).filter(
    (s): s is SAPSystem => typeof s === 'object' && s !== null && isQbrConnectable(s),
  );
}

/** Automatic skill selection: on unless `chat.autoSkill` is exactly false. */
export function autoSkillEnabled(settings?: FileSettings | null): boolean {
  return settings?.chat?.autoSkill !== false;
}

/** Skill invitations: on unless `chat.autoSkillInvite` is exactly false. */
export function autoSkillInviteEnabled(settings?: FileSettings | null): boolean {
  return settings?.chat?.autoSkillInvite !== false;
}
