import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Client } from '../../api';
import { Markdown } from '../markdown';
import { focusLost } from '../view/focus';
import { parseCodeBlocks, parseSpecBlock, unsafeProjectPath } from './buildSpec';

export interface SpecPanelProps {
  client: Pick<Client, 'getProjectSpec' | 'saveProjectSpec' | 'saveProjectFile' | 'revealProject'>;
  projectId: string;
  lastAssistantText: string;
  refreshKey?: string;
}

const EMPTY_SPEC = '_No spec yet. Use chat to start drafting it._';
const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The project's specification file, with editing and the assistant's proposals. */
export function SpecPanel({ client, projectId, lastAssistantText, refreshKey }: SpecPanelProps) {
  const [content, setContent] = useState('');
  const [editing, setEditing] = useState(false);
  const editingRef = useRef(false);
  const editorRef = useRef<HTMLTextAreaElement>(null);
  const editButtonRef = useRef<HTMLButtonElement>(null);
  const wasEditing = useRef(false);
  // Edit swaps the bar's buttons: the focus goes to the editor it opened, and back to Edit
  // when Save or Cancel (now removed) closes it, before the browser paints, so it never rests
  // on the page for a frame.
  useLayoutEffect(() => {
    if (editing) editorRef.current?.focus();
    else if (wasEditing.current && focusLost()) editButtonRef.current?.focus();
    wasEditing.current = editing;
  }, [editing]);
  const [editText, setEditText] = useState('');
  const [status, setStatus] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The newest read or save wins; older replies are dropped.
  const generation = useRef(0);

  const proposedSpec = parseSpecBlock(lastAssistantText);
  const proposedFiles = parseCodeBlocks(lastAssistantText);

  const setEditor = (on: boolean) => {
    editingRef.current = on;
    setEditing(on);
  };

  useEffect(() => {
    if (editingRef.current) return;
    const gen = ++generation.current;
    setError(null);
    client.getProjectSpec(projectId).then(
      (spec) => {
        if (gen === generation.current) setContent(spec.content ?? '');
      },
      (e: unknown) => {
        if (gen === generation.current) setError(message(e));
      },
    );
  }, [client, projectId, refreshKey]);

  const save = async (text: string) => {
    const gen = ++generation.current;
    setError(null);
    try {
      await client.saveProjectSpec({ projectId, content: text });
      if (gen !== generation.current) return;
      setContent(text);
      setEditor(false);
      setStatus('Saved');
    } catch (e) {
      if (gen === generation.current) setError(message(e));
    }
  };

  const saveFile = async (path: string, body: string) => {
    setError(null);
    const unsafe = unsafeProjectPath(path);
    if (unsafe) {
      setError(
        `Refused to save "${path}": ${unsafe}. Proposed files must use a relative path inside the project.`,
      );
      return;
    }
    try {
      await client.saveProjectFile({ projectId, path, content: body });
      setStatus(`Saved ${path}`);
    } catch (e) {
      setError(message(e));
    }
  };

  const reveal = async () => {
    try {
      await client.revealProject(projectId);
    } catch (e) {
      setError(message(e));
    }
  };

  return (
    <section className="spec-panel" aria-label="Project specification">
      <div className="spec-panel__bar">
        <button type="button" className="btn btn--ghost" onClick={() => void reveal()}>
          Reveal folder
        </button>
        {editing ? (
          <>
            <button
              type="button"
              className="btn btn--ghost"
              onClick={() => {
                setEditor(false);
                setEditText(content);
              }}
            >
              Cancel
            </button>
            <button type="button" className="btn btn--primary" onClick={() => void save(editText)}>
              Save
            </button>
          </>
        ) : (
          <button
            ref={editButtonRef}
            type="button"
            className="btn btn--ghost"
            onClick={() => {
              setEditText(content);
              setEditor(true);
            }}
          >
            Edit
          </button>
        )}
      </div>
      {error && (
        <p className="spec-panel__error" role="alert">
          {error}
        </p>
      )}
      <p className="spec-panel__status" role="status">
        {status ?? ''}
      </p>
      {proposedSpec !== null && !editing && (
        <div className="spec-panel__proposal">
          <span>The assistant proposed a spec update.</span>
          <button
            type="button"
            className="btn btn--primary"
            onClick={() => void save(proposedSpec)}
          >
            Apply to spec
          </button>
        </div>
      )}
      <div className="spec-panel__body">
        {editing ? (
          <textarea
            ref={editorRef}
            className="spec-panel__editor"
            aria-label="specification editor"
            value={editText}
            onChange={(e) => setEditText(e.target.value)}
          />
        ) : (
          <Markdown text={content || EMPTY_SPEC} />
        )}
      </div>
      {proposedFiles.length > 0 && (
        <div className="spec-panel__files">
          <h4>Proposed files</h4>
          <ul>
            {proposedFiles.map((f, i) => (
              <li key={`${f.file}-${i}`}>
                <code>{f.file}</code>
                <button
                  type="button"
                  className="btn btn--ghost"
                  aria-label={`Save ${f.file}`}
                  onClick={() => void saveFile(f.file, f.content)}
                >
                  Save
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
