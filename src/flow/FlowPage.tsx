import { Suspense, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { Client, FlowRunResult, FlowRunSummary, FlowWireDef } from '../api';
import { Icon, tabIndexForKey } from '../kit';
import { newFlowDraft } from './draft';
import { FlowCanvasEditor } from './FlowCanvasEditorLazy';
import { loadFlowCatalog } from './catalog';
import type { FlowNodeCatalog } from './FlowNodeDetails';
import { FlowRunResultPanel } from './FlowRunResultPanel';
import { RunTable } from './FlowRunTable';
import { validate, type Definition } from './model';
import { toWireDef, wireToDefinition } from './wire';
import { requestFlowNotificationPermission } from './notifications';
import './flow.css';

export interface FlowPageProps {
  client: Client;
  onOpenChat?: (chatId: string) => void;
  /** The active theme id, for report rendering. */
  theme?: string;
}

export type EditorTab = 'canvas' | 'runs' | 'settings';
export const EDITOR_TABS: { id: EditorTab; label: string }[] = [
  { id: 'canvas', label: 'Canvas' },
  { id: 'runs', label: 'Runs' },
  { id: 'settings', label: 'Settings' },
];

export const FIX_BEFORE_RUN = 'Fix validation errors before running.';
const SETTINGS_HINT =
  'Schedule overlap/missed-run policy, delivery mode, and watcher settings arrive in a later slice.';

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

function firstCron(flow: FlowWireDef): string | undefined {
  const trigger = (flow.nodes ?? []).find((n) => n.kind === 'schedule-trigger');
  const cron = trigger?.config?.cron;
  return typeof cron === 'string' && cron !== '' ? cron : undefined;
}

type Busy = null | 'publish' | 'run';

export function FlowPage({ client, onOpenChat, theme }: FlowPageProps) {
  const [flows, setFlows] = useState<FlowWireDef[]>([]);
  const [draft, setDraft] = useState<Definition | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [history, setHistory] = useState<FlowRunSummary[]>([]);
  // A Map, so a flow id such as "constructor" never reads an inherited property as "on".
  const [enabled, setEnabled] = useState<ReadonlyMap<string, boolean>>(() => new Map());
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<Busy>(null);
  const [editorTab, setEditorTab] = useState<EditorTab>('canvas');
  const [lastRun, setLastRun] = useState<FlowRunResult | null>(null);
  const [catalog, setCatalog] = useState<FlowNodeCatalog | undefined>(undefined);
  const draftIdRef = useRef<string | null>(null);

  useEffect(() => {
    let live = true;
    client.listFlows().then(
      (list) => {
        if (!live) return;
        setFlows(list);
        setError(null);
      },
      (err) => live && setError(messageOf(err)),
    );
    return () => {
      live = false;
    };
  }, [client]);

  useEffect(() => {
    let live = true;
    setCatalog(undefined);
    loadFlowCatalog(client).then(
      (c) => live && setCatalog(c),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client]);

  const draftOpen = draft !== null;
  // A history answer is dropped only when another flow (or client) was chosen meanwhile; opening
  // the flow's draft keeps it, since the draft's Runs tab shows that history.
  const historyFor = useRef({ client, selectedId });
  historyFor.current = { client, selectedId };
  useEffect(() => {
    if (!selectedId || draftOpen) return;
    const current = () =>
      historyFor.current.client === client && historyFor.current.selectedId === selectedId;
    client.flowHistory(selectedId).then(
      (h) => current() && setHistory(h),
      (err) => {
        if (!current()) return;
        setHistory([]);
        setError(messageOf(err));
      },
    );
  }, [client, selectedId, draftOpen]);

  const openDraft = (d: Definition) => {
    if (d.id !== draftIdRef.current) setEditorTab('canvas');
    draftIdRef.current = d.id;
    setDraft(d);
  };
  const closeDraft = () => {
    draftIdRef.current = null;
    setDraft(null);
  };

  const issues = useMemo(() => (draft ? validate(draft) : []), [draft]);
  const selected = flows.find((f) => f.id === selectedId);

  const newFlow = () => {
    setError(null);
    setSelectedId(null);
    setHistory([]);
    setLastRun(null);
    openDraft(newFlowDraft());
  };

  const selectFlow = (id: string) => {
    closeDraft();
    setSelectedId(id);
    setLastRun(null);
  };

  const edit = (flow: FlowWireDef) => {
    setLastRun(null);
    openDraft(wireToDefinition(flow));
  };

  const publish = async (d: Definition) => {
    setBusy('publish');
    try {
      await client.registerFlow(toWireDef(d));
      try {
        setFlows(await client.listFlows());
      } catch {
        // The old list stays; the flow was published.
      }
      setSelectedId(d.id);
      // Another draft opened while this one was publishing keeps its edits.
      if (draftIdRef.current === d.id) closeDraft();
      setError(null);
    } catch (err) {
      setError(messageOf(err));
    } finally {
      setBusy(null);
    }
  };

  const trialRun = async (d: Definition) => {
    if (validate(d).length > 0) {
      setError(FIX_BEFORE_RUN);
      return;
    }
    setBusy('run');
    setLastRun(null);
    try {
      const result = await client.runFlow('', undefined, toWireDef(d));
      setLastRun(result);
      setError(null);
    } catch (err) {
      setError(messageOf(err));
    } finally {
      setBusy(null);
    }
  };

  const runNow = async (id: string) => {
    setBusy('run');
    setLastRun(null);
    try {
      const result = await client.runFlow(id);
      setLastRun(result);
      try {
        setHistory(await client.flowHistory(id));
      } catch {
        setHistory([]);
      }
      setError(null);
    } catch (err) {
      setError(messageOf(err));
    } finally {
      setBusy(null);
    }
  };

  const toggle = (id: string) => {
    const on = !enabled.get(id);
    setEnabled((cur) => new Map(cur).set(id, on));
    if (on) void requestFlowNotificationPermission();
  };

  // Arrow keys, Home and End move between the tabs, as a tab list's keyboard users expect.
  const onTabKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = EDITOR_TABS.findIndex((t) => t.id === editorTab);
    const to = tabIndexForKey(e.key, at, EDITOR_TABS.length);
    const tab = EDITOR_TABS[to];
    if (!tab) return;
    e.preventDefault();
    setEditorTab(tab.id);
    document.getElementById(`flow-tab-${tab.id}`)?.focus();
  };

  const panel = (
    <FlowRunResultPanel
      result={lastRun}
      theme={theme}
      busy={busy === 'run' && lastRun === null}
      onOpenChat={onOpenChat}
      onClose={() => setLastRun(null)}
    />
  );

  const toggleButton = (id: string) => (
    <button
      type="button"
      className="btn"
      aria-pressed={!!enabled.get(id)}
      onClick={() => toggle(id)}
    >
      {enabled.get(id) ? 'Pause' : 'Enable'}
    </button>
  );

  let detail;
  if (draft) {
    const invalid = issues.length > 0;
    detail = (
      <>
        <header className="flow-page__head">
          <div>
            <h2>{draft.name || 'Untitled Flow'}</h2>
            <p className="flow-page__meta">
              {draft.id} · v{draft.version} · {enabled.get(draft.id) ? 'enabled' : 'paused'}
            </p>
          </div>
          <div className="flow-page__actions">
            <button
              type="button"
              className="btn btn--primary"
              disabled={invalid || busy !== null}
              onClick={() => void publish(draft)}
            >
              Publish v{draft.version}
            </button>
            <button
              type="button"
              className="btn"
              disabled={invalid || busy !== null}
              onClick={() => void trialRun(draft)}
            >
              Run
            </button>
            {toggleButton(draft.id)}
          </div>
        </header>
        <div className="flow-tabs" role="tablist" aria-label="Flow editor" onKeyDown={onTabKey}>
          {EDITOR_TABS.map((t) => (
            <button
              key={t.id}
              type="button"
              role="tab"
              id={`flow-tab-${t.id}`}
              aria-selected={editorTab === t.id}
              aria-controls={`flow-tabpanel-${t.id}`}
              tabIndex={editorTab === t.id ? 0 : -1}
              className={editorTab === t.id ? 'flow-tab is-active' : 'flow-tab'}
              onClick={() => setEditorTab(t.id)}
            >
              {t.label}
            </button>
          ))}
        </div>
        <div
          role="tabpanel"
          id={`flow-tabpanel-${editorTab}`}
          aria-labelledby={`flow-tab-${editorTab}`}
        >
          {editorTab === 'canvas' && (
            <Suspense fallback={<p className="flow-page__loading">Loading canvas…</p>}>
              {/* One editor per flow: its cues and view start afresh for another flow. */}
              <FlowCanvasEditor
                key={draft.id}
                definition={draft}
                onChange={setDraft}
                catalog={catalog}
              />
            </Suspense>
          )}
          {editorTab === 'runs' && (
            <>
              <h3>Runs</h3>
              <RunTable runs={history} />
            </>
          )}
          {editorTab === 'settings' && (
            <>
              <h3>Settings</h3>
              <p className="flow-page__hint">{SETTINGS_HINT}</p>
            </>
          )}
        </div>
        {panel}
      </>
    );
  } else if (selected) {
    const cron = firstCron(selected);
    detail = (
      <>
        <header className="flow-page__head">
          <div>
            <h2>{selected.name || selected.id}</h2>
            <p className="flow-page__meta">
              {selected.id} · v{selected.version}
            </p>
          </div>
          <div className="flow-page__actions">
            <button
              type="button"
              className="btn btn--primary"
              disabled={busy !== null}
              onClick={() => void runNow(selected.id)}
            >
              Run now
            </button>
            <button type="button" className="btn" onClick={() => edit(selected)}>
              Edit
            </button>
            {toggleButton(selected.id)}
          </div>
        </header>
        <p className="flow-page__status">
          Status: {enabled.get(selected.id) ? 'enabled' : 'paused'}
          {cron !== undefined && ` · cron ${cron}`}
        </p>
        <h3>Run history</h3>
        <RunTable runs={history} withSuppressed />
        {panel}
      </>
    );
  } else {
    detail = <p className="flow-page__empty">Select a flow, or create a new one to get started.</p>;
  }

  return (
    <div className="flow-page">
      <nav className="flow-page__list" aria-label="Published flows">
        <h2 className="flow-page__title">
          <Icon name="flow" size={18} /> Flow
        </h2>
        <button type="button" className="btn btn--primary" onClick={newFlow}>
          + New Flow
        </button>
        {flows.length === 0 ? (
          <p className="flow-page__none">No published flows yet.</p>
        ) : (
          <ul>
            {flows.map((f) => {
              const active = !draft && f.id === selectedId;
              return (
                <li key={f.id}>
                  <button
                    type="button"
                    className={active ? 'flow-page__item is-active' : 'flow-page__item'}
                    aria-pressed={active}
                    onClick={() => selectFlow(f.id)}
                  >
                    <span className="flow-page__item-name">{f.name || f.id}</span>
                    <span className="flow-page__item-meta">
                      {f.id} · v{f.version}
                    </span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </nav>
      <section className="flow-page__detail" aria-live="polite">
        {error && (
          <div className="flow-alert" role="alert">
            {error}
          </div>
        )}
        {detail}
      </section>
    </div>
  );
}
