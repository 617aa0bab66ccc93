import type { Client, CodingRunView, Project } from '../../api';
import { ProjectPicker } from '../../knowledge';
import { Icon } from '../../kit';
import { BriefPanel, SpecPanel } from '../brief';
import { HTMLPreviewPanel, type ColumnResize } from '../report';

export interface ReportPaneProps {
  html: string;
  title: string;
  resize: ColumnResize;
  onClose: () => void;
  onSave: () => void;
}

export function ReportPane({ html, title, resize, onClose, onSave }: ReportPaneProps) {
  return (
    <aside className="chat-pane chat-pane--preview" aria-label="HTML preview">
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

export function BuildPane(p: BuildPaneProps) {
  return (
    <aside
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
                onClick={p.onBackToProjects}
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
