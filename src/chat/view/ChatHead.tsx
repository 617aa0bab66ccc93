import type { RefObject } from 'react';

export interface MindStatus {
  kind: 'ok' | 'error';
  text: string;
}

export interface ChatHeadProps {
  buildMode: boolean;
  onBuildMode: (on: boolean) => void;
  showPreviewButton: boolean;
  onReopenPreview: () => void;
  previewButtonRef?: RefObject<HTMLButtonElement | null>;
  canSaveToMind: boolean;
  savingMind: boolean;
  mindStatus: MindStatus | null;
  onSaveToMind: () => void;
}

export function ChatHead(p: ChatHeadProps) {
  return (
    <div className="chat-head">
      <div className="chat-head__mode" role="group" aria-label="Mode">
        <button
          type="button"
          className={`seg${!p.buildMode ? ' is-on' : ''}`}
          aria-pressed={!p.buildMode}
          title="Chat mode"
          onClick={() => p.onBuildMode(false)}
        >
          Chat
        </button>
        <button
          type="button"
          className={`seg${p.buildMode ? ' is-on' : ''}`}
          aria-pressed={p.buildMode}
          title="Build mode — spec-driven development"
          onClick={() => p.onBuildMode(true)}
        >
          Build
        </button>
      </div>
      {p.showPreviewButton && (
        <button
          ref={p.previewButtonRef}
          type="button"
          className="btn btn--ghost"
          aria-label="Re-open HTML preview"
          title="Re-open HTML preview"
          onClick={p.onReopenPreview}
        >
          Preview
        </button>
      )}
      <span className="chat-head__spacer" />
      <button
        type="button"
        className="btn btn--ghost"
        title="Summarize this chat into a Mind memory you can recall later"
        disabled={!p.canSaveToMind || p.savingMind}
        onClick={p.onSaveToMind}
      >
        {p.savingMind ? 'Saving…' : 'Save to My Mind'}
      </button>
      <span
        className={`chat-head__status${p.mindStatus ? ` is-${p.mindStatus.kind}` : ''}`}
        role="status"
      >
        {p.mindStatus?.text ?? ''}
      </span>
    </div>
  );
}
