import { useState } from 'react';
import { Icon } from '../../kit';
import { MessageText } from './MessageText';

export interface PlanApprovalCardProps {
  text: string;
  busy: boolean;
  onApprove: (approvedText: string) => void;
  onCancel: () => void;
}

export function planRows(draft: string): number {
  return Math.min(12, Math.max(4, draft.split('\n').length + 1));
}

export function PlanApprovalCard({ text, busy, onApprove, onCancel }: PlanApprovalCardProps) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(text);
  return (
    <div className="plan-card" role="group" aria-label="Proposed plan — awaiting approval">
      <div className="plan-card__head">
        <Icon name="plan" size={16} /> Proposed plan — review before action
      </div>
      {editing ? (
        <textarea
          // The Edit button that had the focus is gone; the editor takes it.
          autoFocus
          className="plan-card__editor"
          aria-label="Edit the proposed plan"
          rows={planRows(draft)}
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
        />
      ) : (
        <MessageText text={text} />
      )}
      <div className="plan-card__actions">
        <button
          type="button"
          className="btn btn--primary"
          disabled={busy}
          onClick={() => onApprove(editing ? draft : text)}
        >
          <Icon name="check" size={14} /> Approve &amp; run
        </button>
        {!editing && (
          <button
            type="button"
            className="btn"
            disabled={busy}
            onClick={() => {
              setDraft(text);
              setEditing(true);
            }}
          >
            <Icon name="edit" size={14} /> Edit
          </button>
        )}
        <button
          type="button"
          className="btn btn--ghost"
          disabled={busy}
          onClick={() => {
            setEditing(false);
            setDraft(text);
            onCancel();
          }}
        >
          <Icon name="close" size={14} /> Cancel
        </button>
      </div>
    </div>
  );
}
