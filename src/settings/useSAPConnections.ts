import { useCallback, useEffect, useRef, useState } from 'react';
import { isTransportError } from '../api';
import type { Client, ConnectOptions, FileSettings, SAPSystem } from '../api';
import { useOptionalToast } from '../kit';
import { newSystemID } from './ids';
import {
  SAP_CONNECT_TRANSPORT_GUIDANCE,
  authChangePatch,
  certSource,
  connectValidationError,
  emptySAPDraft,
  loadDraftFrom,
  mergeDiscoveredSystems,
  needsTokenPreflight,
  normalizeActiveSystem,
  patchDraft,
  preparedSAPSystem,
  sapBlock,
  signOnKind,
  systemFromSummary,
  upsertSystem,
} from './sapRules';
import { isMasked, redactSecrets } from './secrets';
import {
  MODULE_REQUIRED_MSG,
  type TokenDiscovery,
  isSAPSLCModulePath,
  preflightOutcome,
  slcDetectedMessage,
  slcTokenLabel,
  tokenDiscoveryOutcome,
} from './smartCard';

export interface ConnectResultView {
  ok: boolean;
  msg: string;
  systemId: string;
  transport?: boolean;
  diagClass?: string;
  iterations?: number;
}

/** What the settings frame lends the SAP half: its two documents and how to replace them. */
export interface DocAccess {
  doc: FileSettings | undefined;
  /** The working document as of now, also between renders. */
  current: () => FileSettings | undefined;
  /** An edit through the draft step. */
  stage: (fn: (doc: FileSettings) => FileSettings) => void;
  /** A document the bridge confirmed: becomes both the working and the confirmed document. */
  confirm: (doc: FileSettings) => void;
  /** Replaces only the working document (kept as unsaved edits). */
  replaceWorking: (doc: FileSettings) => void;
}

export interface SAPConnectionsArgs extends DocAccess {
  client: Client;
  onSaved: (doc: FileSettings) => void;
  onConnected?: () => void;
}

function errorMessage(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** A stored row with the draft over it; sign-on fields the draft left are left by the row too. */
function stagedRow(row: SAPSystem, draft: SAPSystem): SAPSystem {
  const out = { ...row, ...draft };
  if (draft.authMethod === undefined) delete out.authMethod;
  return out;
}

const withSystems = (d: FileSettings, systems: SAPSystem[], activeId: string): FileSettings => ({
  ...d,
  sap: { ...d.sap, systems, activeId },
});

/**
 * The SAP connections state of the settings page: table filters, the selected row, the
 * connect draft, the smart-card state, the discovery import and the connect flow. It lives
 * as long as the page, also while the page shows its loading or no-provider text.
 */
export function useSAPConnections(args: SAPConnectionsArgs) {
  const { client, doc } = args;
  const argsRef = useRef(args);
  argsRef.current = args;
  const toast = useOptionalToast();
  const toastRef = useRef(toast);
  toastRef.current = toast;

  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const [manualId] = useState(newSystemID);
  const [selectedId, setSelectedId] = useState('');
  const [draft, setDraftState] = useState<SAPSystem>(() => emptySAPDraft(manualId));
  const draftRef = useRef(draft);
  const loadedFor = useRef('');
  const [result, setResult] = useState<ConnectResultView | null>(null);
  const [connecting, setConnecting] = useState(false);
  const connectingRef = useRef(false);
  const [onlyActive, setOnlyActiveState] = useState(false);
  const [search, setSearchState] = useState('');
  const [page, setPage] = useState(1);
  const discoveryRan = useRef(false);

  // Smart card: the PIN never enters the draft or the document.
  const [pin, setPin] = useState('');
  const [tokenBusy, setTokenBusy] = useState(false);
  const [tokenResult, setTokenResult] = useState<TokenDiscovery | null>(null);
  const [detectedSource, setDetectedSource] = useState<string | null>(null);
  const [detecting, setDetecting] = useState(false);
  const [manualOverride, setManualOverride] = useState(false);
  const [gateShut, setGateShut] = useState(false);
  const gateRef = useRef(false);
  const [gateTick, setGateTick] = useState(0);
  const [advancedOpen, setAdvancedOpen] = useState(false);

  const setDraft = useCallback((d: SAPSystem) => {
    draftRef.current = d;
    setDraftState(d);
  }, []);
  const setGate = (shut: boolean) => {
    gateRef.current = shut;
    setGateShut(shut);
  };
  const openGate = () => {
    setGate(false);
    setGateTick((t) => t + 1);
  };
  const clearSmartCard = () => {
    setPin('');
    setTokenResult(null);
    setDetectedSource(null);
    setManualOverride(false);
    openGate();
  };

  // Rows whose masked password was dropped because their address moved to another host.
  const [retypeIds, setRetypeIds] = useState<ReadonlySet<string>>(() => new Set());

  const updateSAPDraft = useCallback(
    (patch: Partial<SAPSystem>) => {
      const before = draftRef.current;
      const next = patchDraft(before, patch);
      setDraft(next);
      setResult(null);
      if (isMasked(before.password) && !next.password && patch.password === undefined)
        setRetypeIds((s) => new Set(s).add(next.id));
      const cur = argsRef.current.current();
      if (cur && sapBlock(cur).systems.some((r) => r.id === next.id)) {
        argsRef.current.stage((d) => {
          const { systems, activeId } = sapBlock(d);
          return withSystems(
            d,
            systems.map((r) => (r.id === next.id ? stagedRow(r, next) : r)),
            activeId ?? '',
          );
        });
      }
    },
    [setDraft],
  );

  const rows = sapBlock(doc).systems;
  const activeId = sapBlock(doc).activeId ?? '';

  // Selection rules: keep the form on a row that exists, loading each selection once.
  useEffect(() => {
    if (!doc) return;
    if (rows.length === 0) {
      if (selectedId !== manualId) setSelectedId(manualId);
      if (draftRef.current.id !== manualId) setDraft(emptySAPDraft(manualId));
      loadedFor.current = manualId;
      return;
    }
    const row = rows.find((r) => r.id === selectedId);
    if (!row) {
      const id = normalizeActiveSystem(rows, activeId);
      const next = rows.find((r) => r.id === id);
      setSelectedId(id);
      if (next) {
        setDraft(loadDraftFrom(next));
        loadedFor.current = id;
      }
      return;
    }
    if (loadedFor.current !== selectedId) {
      setDraft(loadDraftFrom(row));
      loadedFor.current = selectedId;
    }
  }, [doc, rows, activeId, selectedId, manualId, setDraft]);

  // Import of the discovered landscape, once per visit of the page.
  useEffect(() => {
    if (!doc || discoveryRan.current) return;
    discoveryRan.current = true;
    const before = argsRef.current.current();
    const stale = () => !mounted.current || argsRef.current.current() !== before;
    client
      .getSystems()
      .then(async (res) => {
        if (stale()) return;
        const found = res.systems ?? [];
        if (found.length === 0) {
          if (res.notice) toastRef.current?.push({ variant: 'info', text: res.notice });
          return;
        }
        const cur = argsRef.current.current()!;
        const { systems, activeId: aid } = sapBlock(cur);
        const merged = mergeDiscoveredSystems(systems, found.map(systemFromSummary));
        if (merged === systems) return;
        const next = withSystems(cur, merged, normalizeActiveSystem(merged, aid));
        try {
          const saved = await client.saveSettings(next);
          if (stale()) return;
          argsRef.current.confirm(saved);
          argsRef.current.onSaved(saved);
        } catch {
          if (stale()) return;
          argsRef.current.replaceWorking(next);
        }
      })
      .catch(() => {
        /* discovery is best effort */
      });
  }, [doc, client]);

  const selectSystem = (id: string) => {
    const row = rows.find((r) => r.id === id);
    if (!row) return;
    setSelectedId(id);
    setDraft(loadDraftFrom(row));
    loadedFor.current = id;
    setResult(null);
    clearSmartCard();
    args.stage((d) => ({ ...d, sap: { ...d.sap, systems: sapBlock(d).systems, activeId: id } }));
  };

  const toggleActive = (id: string) => {
    args.stage((d) => {
      const { systems, activeId: aid } = sapBlock(d);
      return withSystems(
        d,
        systems.map((r) => (r.id === id ? { ...r, active: r.active === false } : r)),
        aid ?? '',
      );
    });
    if (draftRef.current.id === id) {
      setDraft({ ...draftRef.current, active: draftRef.current.active === false });
      setResult(null);
    }
  };

  const deleteSystem = (id: string) => {
    const rest = rows.filter((r) => r.id !== id);
    const nextActive = normalizeActiveSystem(rest, activeId);
    args.stage((d) => {
      const left = sapBlock(d).systems.filter((r) => r.id !== id);
      return withSystems(d, left, normalizeActiveSystem(left, sapBlock(d).activeId));
    });
    // Only the selected row's removal ends its "Connected" state.
    if (id === selectedId) {
      const row = rest.find((r) => r.id === nextActive);
      const sel = row ? nextActive : manualId;
      setSelectedId(sel);
      setDraft(row ? loadDraftFrom(row) : emptySAPDraft(manualId));
      loadedFor.current = sel;
      clearSmartCard();
      setResult(null);
    }
  };

  const setOnlyActive = (v: boolean) => {
    setOnlyActiveState(v);
    setPage(1);
  };
  const setSearch = (v: string) => {
    setSearchState(v);
    setPage(1);
  };

  const kind = signOnKind(draft);
  const source = certSource(draft);
  const module = draft.clientCertPKCS11Module ?? '';

  // A smart-card answer belongs to the row and source it was asked for; once the form shows
  // another row or leaves PKCS#11 it must not write into that draft.
  const staleFor = (id: string) => () =>
    draftRef.current.id !== id || certSource(draftRef.current) !== 'pkcs11';

  const discoverPKCS11TokensFor = async (modulePath?: string) => {
    const mod = (modulePath ?? draftRef.current.clientCertPKCS11Module ?? '').trim();
    if (!mod) {
      setTokenResult({ ok: false, msg: MODULE_REQUIRED_MSG });
      return;
    }
    if (isSAPSLCModulePath(mod)) {
      const label = slcTokenLabel(draftRef.current.clientCertPKCS11TokenLabel);
      updateSAPDraft({ clientCertPKCS11TokenLabel: label });
      setTokenResult({ ok: true, msg: slcDetectedMessage(label) });
      return;
    }
    setTokenBusy(true);
    setTokenResult(null);
    const stale = staleFor(draftRef.current.id);
    try {
      const out = tokenDiscoveryOutcome(await client.listPKCS11Tokens(mod));
      if (stale()) return;
      if (out.fill !== undefined) updateSAPDraft({ clientCertPKCS11TokenLabel: out.fill });
      setTokenResult({ ok: out.ok, msg: out.msg, tokens: out.tokens });
    } catch (err) {
      if (!stale()) setTokenResult({ ok: false, msg: errorMessage(err) });
    } finally {
      setTokenBusy(false);
    }
  };

  const detectPKCS11ModuleNow = async () => {
    setDetecting(true);
    const stale = staleFor(draftRef.current.id);
    try {
      const res = await client.detectPKCS11Module();
      if (stale()) return;
      const mod = (res.module ?? '').trim();
      if (res.found && mod) {
        setDetectedSource(res.source ?? '');
        if (res.source === 'sap-slc' || isSAPSLCModulePath(mod)) {
          const label = slcTokenLabel(draftRef.current.clientCertPKCS11TokenLabel);
          updateSAPDraft({ clientCertPKCS11Module: mod, clientCertPKCS11TokenLabel: label });
          setTokenResult({ ok: true, msg: slcDetectedMessage(label) });
        } else {
          updateSAPDraft({ clientCertPKCS11Module: mod });
          void discoverPKCS11TokensFor(mod);
        }
      } else {
        setDetectedSource(null);
      }
    } catch {
      if (!stale()) setDetectedSource(null);
    } finally {
      setDetecting(false);
    }
  };
  const detectRef = useRef(detectPKCS11ModuleNow);
  detectRef.current = detectPKCS11ModuleNow;

  // Module detection: one probe per stretch of an empty module on a PKCS#11 source.
  useEffect(() => {
    if (kind !== 'clientcert' || source !== 'pkcs11') {
      if (gateRef.current) setGate(false);
      return;
    }
    if (module.trim()) return;
    if (gateRef.current) return;
    setGate(true);
    void detectRef.current();
  }, [kind, source, module, gateTick]);

  const changeAuth = (value: string) => {
    const patch = authChangePatch(draftRef.current, value);
    if (patch.authMethod !== 'clientcert') setPin('');
    updateSAPDraft(patch);
  };

  const changeSource = (value: string) => {
    const src = value === 'pkcs11' ? 'pkcs11' : 'winstore';
    const keep = src === 'pkcs11';
    updateSAPDraft({
      clientCertSource: src,
      clientCertPKCS11Module: keep ? draftRef.current.clientCertPKCS11Module : undefined,
      clientCertPKCS11TokenLabel: keep ? draftRef.current.clientCertPKCS11TokenLabel : undefined,
    });
    setTokenResult(null);
    setDetectedSource(null);
    setManualOverride(false);
    if (!keep) setPin('');
    openGate();
  };

  const editModule = (value: string) => {
    setTokenResult(null);
    setDetectedSource(null);
    updateSAPDraft({ clientCertPKCS11Module: value });
  };

  const connectSAP = async () => {
    if (connectingRef.current) return;
    const d = draftRef.current;
    const row = preparedSAPSystem(d, signOnKind(d));
    const invalid = connectValidationError(row);
    if (invalid) {
      setResult({ ok: false, msg: invalid, systemId: row.id });
      return;
    }
    connectingRef.current = true;
    setConnecting(true);
    setResult(null);
    const typedPin = pin.trim();
    const secrets = [d.password, typedPin];
    let reachedConnect = false;
    try {
      if (needsTokenPreflight(row)) {
        const label = row.clientCertPKCS11TokenLabel ?? '';
        const failed = preflightOutcome(
          await client.listPKCS11Tokens(row.clientCertPKCS11Module ?? ''),
          label,
        );
        if (failed) {
          setTokenResult(failed);
          setResult({ ok: false, msg: failed.msg, systemId: row.id });
          return;
        }
      }
      const cur = args.current()!;
      const systems = upsertSystem(sapBlock(cur).systems, row);
      const saved = await client.saveSettings(withSystems(cur, systems, row.id));
      args.confirm(saved);
      setSelectedId(row.id);
      loadedFor.current = row.id;
      const savedRow = sapBlock(saved).systems.find((r) => r.id === row.id) ?? row;
      setDraft(loadDraftFrom(savedRow));

      const opts: ConnectOptions | undefined =
        row.clientCertSource === 'pkcs11' && typedPin ? { clientCertPIN: typedPin } : undefined;
      reachedConnect = true;
      const res = await client.connectSystem(opts);
      if (res.ok) {
        setResult({ ok: true, msg: 'Connected', systemId: row.id });
        args.onSaved(saved);
        args.onConnected?.();
      } else if (res.transport) {
        setResult({
          ok: false,
          msg: SAP_CONNECT_TRANSPORT_GUIDANCE,
          systemId: row.id,
          transport: true,
        });
      } else {
        setResult({
          ok: false,
          msg: redactSecrets(res.error || 'connect failed', secrets),
          systemId: row.id,
          diagClass: res.diagClass,
          iterations: res.iterations,
        });
      }
    } catch (err) {
      if (isTransportError(err)) {
        setResult({
          ok: false,
          msg: SAP_CONNECT_TRANSPORT_GUIDANCE,
          systemId: row.id,
          transport: true,
        });
      } else {
        setResult({ ok: false, msg: redactSecrets(errorMessage(err), secrets), systemId: row.id });
      }
    } finally {
      if (reachedConnect) setPin('');
      connectingRef.current = false;
      setConnecting(false);
    }
  };

  const connected = !!result?.ok && result.systemId === draft.id;

  return {
    manualId,
    rows,
    activeId: normalizeActiveSystem(rows, activeId),
    selectedId,
    storedSelected: rows.find((r) => r.id === selectedId),
    needsRetype: retypeIds.has(draft.id),
    draft,
    kind,
    source,
    result,
    connecting,
    connected,
    onlyActive,
    setOnlyActive,
    search,
    setSearch,
    page,
    setPage,
    selectSystem,
    updateSAPDraft,
    toggleActive,
    deleteSystem,
    changeAuth,
    changeSource,
    editModule,
    connectSAP,
    pin,
    setPin,
    tokenBusy,
    tokenResult,
    discoverPKCS11Tokens: () => discoverPKCS11TokensFor(),
    pickToken: (label: string) => updateSAPDraft({ clientCertPKCS11TokenLabel: label }),
    detectedSource,
    detecting,
    gateShut,
    manualOverride,
    chooseManually: () => {
      setManualOverride(true);
      setAdvancedOpen(true);
    },
    advancedOpen,
    setAdvancedOpen,
  };
}

export type SAPConnections = ReturnType<typeof useSAPConnections>;
