import { lazy, Suspense, useCallback, useEffect, useState, type KeyboardEvent } from 'react';
import type { Client, FileSettings, MindGraph } from '../api';
import { tabIndexForKey } from '../kit';
import { DocLibView } from './DocLibView';
import { KnowledgeBaseView } from './KnowledgeBaseView';
import { MemoryBrowser } from './MemoryBrowser';
import { asList, errorText, ViewHead } from './viewKit';
import './knowledge.css';

// The graph and its layout engine load only when the graph tab is first shown.
const MemoryGraph = lazy(() => import('./graph/MemoryGraph'));

export interface MindViewProps {
  client: Client;
  settings: FileSettings | null;
}

export const MIND_TABS = [
  { id: 'memories', label: 'Memories' },
  { id: 'graph', label: 'Graph' },
  { id: 'knowledge', label: 'Knowledge base' },
  { id: 'documents', label: 'Documents' },
] as const;
export type MindTab = (typeof MIND_TABS)[number]['id'];

function GraphTab({ client }: { client: Pick<Client, 'mindGraph'> }) {
  const [graph, setGraph] = useState<MindGraph | null>(null);
  const [error, setError] = useState<string | null>(null);
  const load = useCallback(() => {
    setError(null);
    client.mindGraph({}).then(
      (g) => setGraph({ ...g, nodes: asList(g?.nodes), links: asList(g?.links) }),
      (e: unknown) => setError(errorText(e)),
    );
  }, [client]);
  useEffect(load, [load]);
  if (error)
    return (
      <p className="kv-error" role="alert">
        The memory graph could not be loaded: {error}{' '}
        <button type="button" className="btn btn--ghost" onClick={load}>
          Try again
        </button>
      </p>
    );
  if (!graph) return <p className="view__note">Loading the memory graph…</p>;
  if (graph.nodes.length === 0)
    return (
      <p className="view__note">The memory graph is empty: nothing has been remembered yet.</p>
    );
  return (
    <Suspense fallback={<p className="view__note">Drawing the memory graph…</p>}>
      <MemoryGraph graph={graph} />
    </Suspense>
  );
}

/** My Mind: memories, the memory graph, the knowledge base and the document library. */
export function MindView({ client, settings }: MindViewProps) {
  const [tab, setTab] = useState<MindTab>('memories');
  // A tab once shown stays mounted, so switching back keeps what the user did there.
  const [seen, setSeen] = useState<ReadonlySet<MindTab>>(() => new Set(['memories']));
  const show = (id: MindTab) => {
    setTab(id);
    setSeen((s) => (s.has(id) ? s : new Set([...s, id])));
  };

  const onTabKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = MIND_TABS.findIndex((t) => t.id === tab);
    const to = tabIndexForKey(e.key, at, MIND_TABS.length);
    if (to < 0) return;
    e.preventDefault();
    const next = MIND_TABS[to]!.id;
    show(next);
    document.getElementById(`mind-tab-${next}`)?.focus();
  };

  const panel = (id: MindTab) => {
    switch (id) {
      case 'memories':
        return <MemoryBrowser client={client} />;
      case 'graph':
        return <GraphTab client={client} />;
      case 'knowledge':
        return <KnowledgeBaseView client={client} settings={settings} />;
      case 'documents':
        return <DocLibView client={client} />;
      default: {
        const never: never = id;
        return never;
      }
    }
  };

  return (
    <section className="view kv kv--mind" aria-labelledby="mind-title">
      <ViewHead id="mind-title" title="My Mind" />
      <div className="kv-tabs" role="tablist" aria-label="My Mind" onKeyDown={onTabKey}>
        {MIND_TABS.map((t) => (
          <button
            key={t.id}
            id={`mind-tab-${t.id}`}
            type="button"
            role="tab"
            className="kv-tab"
            aria-selected={tab === t.id}
            aria-controls={`mind-panel-${t.id}`}
            tabIndex={tab === t.id ? 0 : -1}
            onClick={() => show(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      {MIND_TABS.filter((t) => seen.has(t.id)).map((t) => (
        <div
          key={t.id}
          id={`mind-panel-${t.id}`}
          role="tabpanel"
          aria-labelledby={`mind-tab-${t.id}`}
          hidden={tab !== t.id}
          className="kv-tabpanel"
        >
          {panel(t.id)}
        </div>
      ))}
    </section>
  );
}
