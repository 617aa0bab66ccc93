import { useEffect, useState, type FormEvent } from 'react';
import type { Client, Project } from '../api';

export interface ProjectPickerProps {
  client: Pick<Client, 'listProjects' | 'createProject' | 'setActiveProject'>;
  chatId: string;
  onSelected: (project: Project) => void;
}

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Lists, creates and links the build projects of a chat. */
export function ProjectPicker({ client, chatId, onSelected }: ProjectPickerProps) {
  const [projects, setProjects] = useState<Project[] | null>(null);
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    client.listProjects().then(
      (r) => live && setProjects(r.projects ?? []),
      (e: unknown) => {
        if (!live) return;
        setProjects([]);
        setError(message(e));
      },
    );
    return () => {
      live = false;
    };
  }, [client]);

  const link = async (project: Project) => {
    await client.setActiveProject({ chatId, projectId: project.id });
    onSelected(project);
  };

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (e) {
      setError(message(e));
    } finally {
      setBusy(false);
    }
  };

  const create = (e: FormEvent) => {
    e.preventDefault();
    const trimmed = name.trim();
    if (!trimmed || busy) return;
    void run(async () => link(await client.createProject({ name: trimmed })));
  };

  return (
    <div className="project-picker">
      <h3 className="project-picker__title">Build project</h3>
      {error && (
        <p className="project-picker__error" role="alert">
          {error}
        </p>
      )}
      {projects === null ? (
        <p className="muted">Loading projects…</p>
      ) : projects.length === 0 ? (
        <p className="muted">No projects yet.</p>
      ) : (
        <ul className="project-picker__list" aria-label="Projects">
          {projects.map((p) => (
            <li key={p.id}>
              <button
                type="button"
                className="btn btn--ghost"
                disabled={busy}
                onClick={() => void run(() => link(p))}
              >
                {p.name}
              </button>
            </li>
          ))}
        </ul>
      )}
      <form className="project-picker__create" onSubmit={create}>
        <label className="field-label" htmlFor={`new-project-${chatId}`}>
          New project name
        </label>
        <input
          id={`new-project-${chatId}`}
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <button type="submit" className="btn btn--primary" disabled={busy || name.trim() === ''}>
          Create project
        </button>
      </form>
    </div>
  );
}
