import { useCallback, useEffect, useRef, useState } from 'react';
import type { Client, Dashboard } from '../api';
import { HTMLPreviewPanel, injectThemeTokens } from '../chat';
import { Icon } from '../kit';
import { ActionError, asList, errorText, ViewHead, when } from './viewKit';
import './knowledge.css';

export interface DashboardsViewProps {
  client: Pick<Client, 'listDashboards' | 'getDashboardHTML' | 'deleteDashboard'>;
  /** The active theme id, injected into every report page. */
  theme?: string;
}

/** Saved reports: the list, and the selected one reopened in the report preview. */
export function DashboardsView({ client, theme }: DashboardsViewProps) {
  const [dashboards, setDashboards] = useState<Dashboard[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [selected, setSelected] = useState<Dashboard | null>(null);
  const [html, setHtml] = useState('');
  const generation = useRef(0);

  const load = useCallback(() => {
    setLoadError(null);
    client.listDashboards().then(
      (r) => setDashboards(asList<Dashboard>(r?.dashboards)),
      (e: unknown) => setLoadError(errorText(e)),
    );
  }, [client]);
  useEffect(load, [load]);

  const open = (d: Dashboard) => {
    const gen = ++generation.current;
    setSelected(d);
    setHtml('');
    setActionError(null);
    client.getDashboardHTML(d.id).then(
      (r) => gen === generation.current && setHtml(typeof r?.html === 'string' ? r.html : ''),
      (e: unknown) => {
        if (gen !== generation.current) return;
        setActionError(`Could not open ${d.name}: ${errorText(e)}`);
        setSelected(null);
      },
    );
  };

  const close = () => {
    generation.current++;
    setSelected(null);
    setHtml('');
  };

  // Deleting a dashboard asks nothing: it is one saved copy of a report the chat still holds.
  const remove = async (d: Dashboard) => {
    setActionError(null);
    try {
      await client.deleteDashboard(d.id);
      setDashboards((list) => (list ? list.filter((x) => x.id !== d.id) : list));
      if (selected?.id === d.id) close();
    } catch (e) {
      setActionError(`Could not delete ${d.name}: ${errorText(e)}`);
    }
  };

  return (
    <section className="view kv kv--dashboards" aria-labelledby="dashboards-title">
      <ViewHead id="dashboards-title" title="Dashboards">
        <button type="button" className="btn btn--ghost" onClick={load}>
          Refresh
        </button>
      </ViewHead>
      {loadError && (
        <p className="kv-error" role="alert">
          Dashboards could not be loaded: {loadError}
        </p>
      )}
      <ActionError message={actionError} />
      <div className={selected ? 'kv-split kv-split--open' : 'kv-split'}>
        <div className="kv-split__list">
          {dashboards === null && !loadError && <p className="view__note">Loading dashboards…</p>}
          {dashboards?.length === 0 && (
            <p className="view__note">
              No dashboards yet. Save a report from the chat with “Save to Dashboards”.
            </p>
          )}
          {dashboards && dashboards.length > 0 && (
            <ul className="kv-list" aria-label="Saved dashboards">
              {dashboards.map((d) => (
                <li key={d.id} className={selected?.id === d.id ? 'kv-row is-selected' : 'kv-row'}>
                  <button
                    type="button"
                    className="kv-row__main"
                    aria-pressed={selected?.id === d.id}
                    onClick={() => open(d)}
                  >
                    <Icon name="dashboard" size={16} />
                    <span className="kv-row__text">
                      <span className="kv-row__name">{d.name}</span>
                      {d.description && <span className="kv-row__sub">{d.description}</span>}
                    </span>
                    <span className="kv-row__aside">{when(d.updatedAt ?? d.createdAt)}</span>
                  </button>
                  <button
                    type="button"
                    className="btn btn--ghost btn--icon"
                    aria-label={`Delete ${d.name}`}
                    title="Delete"
                    onClick={() => void remove(d)}
                  >
                    <Icon name="trash" size={16} />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        {selected && (
          <div className="kv-split__preview">
            <HTMLPreviewPanel
              html={html ? injectThemeTokens(html, theme ?? '') : ''}
              title={selected.name}
              onClose={close}
            />
          </div>
        )}
      </div>
    </section>
  );
}
