import { useEffect, useRef, type RefObject } from 'react';
import type { Client, CodingRunView, Project } from '../../api';
import { ProjectPicker } from '../../knowledge';
import { Icon } from '../../kit';
import { BriefPanel, SpecPanel } from '../brief';
import { HTMLPreviewPanel, type ColumnResize } from '../report';
import { focusLost } from '../view/focus';

export interface ReportPaneProps {
  html: string;
  title: string;
  resize: ColumnResize;
  onClose: () => void;
  onSave: () => void;
  /** The pane itself, focused when the head's "Preview" button (then removed) re-opens it. */
  paneRef?: RefObject<HTMLElement | null>;
}

export function ReportPane({ html, title, resize, onClose, onSave, paneRef }: ReportPaneProps) {
  return (
    <aside
      ref={paneRef}
      className="chat-pane chat-pane--preview"
      aria-label="HTML preview"
      tabIndex={-1}
    >
      <div className="chat-pane__handle" {...resize.handleProps} />
      <HTMLPreviewPanel html={html} title={title} onClose={onClose} onSave={onSave} />
    </aside>
  );
}

export interface BuildPaneProps {
  client: Client;
  chatId: string;
  projectId: string;
  lastAssistantText: string;
  leaving: boolean;
  /** Hidden while a report preview is open; it keeps its state meanwhile. */
  hidden?: boolean;
  resize: ColumnResize;
  onBackToProjects: () => void;
  onSelected: (project: Project) => void;
  onCodingRunActive?: (view: CodingRunView) => void;
}

const FIRST_PROJECT = '[aria-label="Projects"] button:not([disabled])';

/**
 * After "Projects" removes the focused button, the pane holds the focus until the picker's
 * list arrives, then its first project takes it.
 */
function useFocusPickerAfterBack(pane: RefObject<HTMLElement | null>, projectId: string) {
  const pending = useRef(false);
  useEffect(() => {
    const el = pane.current;
    if (!pending.current || projectId || !el) return;
    pending.current = false;
    if (!focusLost()) return;
    el.focus();
    const settle = () => {
      const first = el.querySelector<HTMLElement>(FIRST_PROJECT);
      if (!first) return false;
      if (document.activeElement === el) first.focus();
      return true;
    };
    if (settle()) return;
    const mo = new MutationObserver(() => {
      if (settle() || document.activeElement !== el) mo.disconnect();
    });
    mo.observe(el, { childList: true, subtree: true, attributes: true });
    return () => mo.disconnect();
  }, [pane, projectId]);
  return () => {
    pending.current = true;
  };
}

export function BuildPane(p: BuildPaneProps) {
  const ref = useRef<HTMLElement>(null);
  const markBack = useFocusPickerAfterBack(ref, p.projectId);
  return (
    <aside
      ref={ref}
      tabIndex={-1}
      className={`chat-pane chat-pane--spec${p.leaving ? ' is-leaving' : ''}`}
      aria-label="specification"
      hidden={p.hidden}
      aria-hidden={p.leaving ? true : undefined}
      inert={p.leaving}
    >
      <div className="chat-pane__handle" {...p.resize.handleProps} />
      <div className="chat-pane__body">
        {p.projectId ? (
          <>
            <div className="chat-pane__head">
              <button
                type="button"
                className="btn btn--ghost"
                aria-label="Back to project list"
                onClick={() => {
                  markBack();
                  p.onBackToProjects();
                }}
              >
                <Icon name="arrow-left" size={14} /> Projects
              </button>
            </div>
            <BriefPanel
              client={p.client}
              projectId={p.projectId}
              refreshKey={p.lastAssistantText}
              onCodingRunActive={p.onCodingRunActive}
            />
            <SpecPanel
              client={p.client}
              projectId={p.projectId}
              lastAssistantText={p.lastAssistantText}
              refreshKey={p.lastAssistantText}
            />
          </>
        ) : (
          <ProjectPicker client={p.client} chatId={p.chatId} onSelected={p.onSelected} />
        )}
      </div>
    </aside>
  );
}
