import { useCallback, useEffect, useId, useState, type FormEvent } from 'react';
import type { Client, CodingRunView, Project } from '../api';
import { BriefPanel, SpecPanel } from '../chat';
import { Icon } from '../kit';
import { ActionError, asList, errorText, ViewHead } from './viewKit';
import './knowledge.css';

export interface ProjectsViewProps {
  client: Client;
  /** A hand-off that started a run: the root opens the run-log drawer on it. */
  onCodingRunActive?: (view: CodingRunView) => void;
}

/** Projects, with the selected one's build brief and specification. */
export function ProjectsView({ client, onCodingRunActive }: ProjectsViewProps) {
  const [projects, setProjects] = useState<Project[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [refreshKey, setRefreshKey] = useState(0);
  const [name, setName] = useState('');
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const [advancing, setAdvancing] = useState(false);
  const [advanceError, setAdvanceError] = useState<string | null>(null);
  const [advanced, setAdvanced] = useState<string | null>(null);
  const nameId = useId();

  const load = useCallback(() => {
    setLoadError(null);
    client.listProjects().then(
      (r) => {
        const list = asList<Project>(r?.projects);
        setProjects(list);
        setSelectedId((cur) =>
          cur && list.some((p) => p.id === cur) ? cur : (list[0]?.id ?? null),
        );
      },
      (e: unknown) => setLoadError(errorText(e)),
    );
  }, [client]);
  useEffect(load, [load]);

  const refresh = () => {
    load();
    setRefreshKey((k) => k + 1);
  };

  const create = async (e: FormEvent) => {
    e.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) return;
    setCreating(true);
    setCreateError(null);
    try {
      const p = await client.createProject({ name: trimmed });
      setProjects((list) => (list?.some((x) => x.id === p.id) ? list : [...(list ?? []), p]));
      setSelectedId(p.id);
      setName('');
    } catch (err) {
      setCreateError(errorText(err));
    } finally {
      setCreating(false);
    }
  };

  const advance = async () => {
    if (!selectedId) return;
    setAdvancing(true);
    setAdvanceError(null);
    setAdvanced(null);
    try {
      const b = await client.advanceBriefPhase(selectedId);
      setAdvanced(`Brief moved to the phase ${b.phase}.`);
      setRefreshKey((k) => k + 1);
    } catch (err) {
      setAdvanceError(errorText(err));
    } finally {
      setAdvancing(false);
    }
  };

  const select = (id: string) => {
    setSelectedId(id);
    setAdvanceError(null);
    setAdvanced(null);
  };

  const selected = projects?.find((p) => p.id === selectedId) ?? null;

  return (
    <section className="view kv kv--projects" aria-labelledby="projects-title">
      <ViewHead id="projects-title" title="Projects">
        <button type="button" className="btn btn--ghost" onClick={refresh}>
          <Icon name="regenerate" size={14} /> Refresh
        </button>
      </ViewHead>
      {loadError && (
        <p className="kv-error" role="alert">
          Projects could not be loaded: {loadError}
        </p>
      )}
      <div className="kv-split kv-split--open">
        <div className="kv-split__list">
          <form className="kv-inline-form" onSubmit={(e) => void create(e)}>
            <label htmlFor={nameId} className="field-label">
              New project
            </label>
            <input
              id={nameId}
              className="kv-input"
              value={name}
              placeholder="Project name"
              onChange={(e) => setName(e.target.value)}
            />
            <button type="submit" className="btn" disabled={creating || !name.trim()}>
              <Icon name="plus" size={14} /> Create
            </button>
          </form>
          <ActionError message={createError} />
          {projects === null && !loadError && <p className="view__note">Loading projects…</p>}
          {projects?.length === 0 && <p className="view__note">No projects yet.</p>}
          {projects && projects.length > 0 && (
            <ul className="kv-list" aria-label="Projects">
              {projects.map((p) => (
                <li key={p.id} className={p.id === selectedId ? 'kv-row is-selected' : 'kv-row'}>
                  <button
                    type="button"
                    className="kv-row__main"
                    aria-pressed={p.id === selectedId}
                    onClick={() => select(p.id)}
                  >
                    <Icon name="projects" size={16} />
                    <span className="kv-row__text">
                      <span className="kv-row__name">{p.name}</span>
                      <span className="kv-row__sub kv-mono">{p.path}</span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        <div className="kv-split__detail">
          {selected ? (
            <>
              <div className="kv-bar">
                <h3 className="kv-subtitle">{selected.name}</h3>
                <button
                  type="button"
                  className="btn"
                  disabled={advancing}
                  onClick={() => void advance()}
                >
                  {advancing ? 'Advancing…' : 'Advance phase'}
                </button>
              </div>
              <ActionError message={advanceError} />
              {advanced && (
                <p className="view__note" role="status">
                  {advanced}
                </p>
              )}
              <BriefPanel
                key={`brief-${selected.id}`}
                client={client}
                projectId={selected.id}
                refreshKey={String(refreshKey)}
                onCodingRunActive={onCodingRunActive}
              />
              <SpecPanel
                key={`spec-${selected.id}`}
                client={client}
                projectId={selected.id}
                lastAssistantText=""
                refreshKey={String(refreshKey)}
              />
            </>
          ) : (
            projects &&
            projects.length > 0 && <p className="view__note">Choose a project to see its brief.</p>
          )}
        </div>
      </div>
    </section>
  );
}
